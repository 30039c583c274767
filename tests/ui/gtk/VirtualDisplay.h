#pragma once
// A virtual X display for the GUI tests (Xvfb on a free display number), and the running of
// the X tools the tests drive it with. Every command is started with its argument vector; no
// shell ever reads it.
#include <chrono>
#include <string>
#include <vector>

namespace uitest {

class TVirtualDisplay {
public:
    // The display of this test program, started at the first call and stopped at exit. It also
    // points DISPLAY at it and keeps the toolkit on X11 and its caches in a temporary folder.
    static TVirtualDisplay& Shared();

    bool Ok() const { return ok_; }
    // Why there is no display.
    const std::string& Reason() const { return reason_; }
    const std::string& Name() const { return name_; }

    ~TVirtualDisplay();
    TVirtualDisplay(const TVirtualDisplay&) = delete;
    TVirtualDisplay& operator=(const TVirtualDisplay&) = delete;

private:
    TVirtualDisplay();
    bool ok_ = false;
    std::string reason_;
    std::string name_;
    int pid_ = -1;
};

struct TToolResult {
    bool Started = false;
    bool TimedOut = false;
    int ExitCode = -1;
    std::string Output;  // standard output and standard error together
};

// Runs `argv` (argv[0] looked up in PATH) and waits for it at most `timeout`.
TToolResult RunTool(const std::vector<std::string>& argv, std::chrono::seconds timeout);

// Whether `program` is found in PATH.
bool ToolExists(const std::string& program);

}  // namespace uitest
