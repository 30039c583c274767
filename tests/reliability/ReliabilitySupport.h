#pragma once
// What the fault, bad-input and concurrency tests share: standard error caught in a file (the
// application's log goes there, from any thread), a watchdog that fails a test that hangs
// instead of letting it hang, and the database key to look for in what was logged.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/dac/BuildKey.h"

namespace reliability {

// The key the fixtures and the shipped database are enciphered under.
inline std::string DatabaseKey() { return dac::BuildDatabaseKey(); }

inline bool HoldsKey(const std::string& text) { return text.find(DatabaseKey()) != std::string::npos; }

// `text` with every occurrence of the key replaced, fit to be printed.
inline std::string Masked(std::string text) {
    const std::string key = DatabaseKey();
    for (auto at = text.find(key); !key.empty() && at != std::string::npos; at = text.find(key, at))
        text.replace(at, key.size(), "<key>");
    return text;
}

// Sends file descriptor 2 to a scratch file while it lives; Text() gives what was written so far.
class StderrCapture {
public:
    StderrCapture() {
        path_ = (std::filesystem::temp_directory_path() / ("nolvira-stderr-" + std::to_string(getpid()) + "-" +
                                                           std::to_string(counter_++)))
                    .string();
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (saved_ < 0 || fd < 0) throw std::runtime_error("cannot capture standard error");
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrCapture() {
        Stop();
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Gives standard error back; what was caught stays readable. The caught text is also written
    // to the real standard error, so that a failing test shows it, with the key masked should it
    // be there.
    void Stop() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
        const std::string text = Masked(Text());
        if (!text.empty()) std::fprintf(stderr, "[captured standard error]\n%s", text.c_str());
    }

    std::string Text() const {
        std::fflush(stderr);
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    static inline int counter_ = 0;
    std::string path_;
    int saved_ = -1;
};

// Ends the process with a message when it is not disarmed (destroyed) within `limit`: a test
// that deadlocks fails, it does not hang until the test driver's timeout.
class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds limit) : what_(std::move(what)) {
        thread_ = std::thread([this, limit] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, limit, [this] { return disarmed_; })) {
                std::fprintf(stderr, "DEADLOCK: %s did not finish within %lld s\n", what_.c_str(),
                             static_cast<long long>(limit.count()));
                std::fflush(stderr);
                std::_Exit(3);
            }
        });
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            disarmed_ = true;
        }
        done_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool disarmed_ = false;
    std::thread thread_;
};

}  // namespace reliability
