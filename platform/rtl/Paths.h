#pragma once
#include <string>
#include <string_view>

namespace rtl {

class TPath {
public:
    // $XDG_DATA_HOME/nolvira, else ~/.local/share/nolvira; created when missing.
    // NOLVIRA_DOCUMENTS overrides it (tests and sandboxed runs point it at a folder of their own).
    static std::string GetDocumentsPath();
    // Joins with one "/" between the parts.
    static std::string Combine(std::string_view a, std::string_view b);
};

class TFile {
public:
    static bool Exists(const std::string& path);  // false when it cannot be tested
    // Creates or replaces the file with `text`; throws EFileError with the path and reason.
    static void WriteAllText(const std::string& path, std::string_view text);
    static std::string ReadAllText(const std::string& path);  // throws EFileError
};

}  // namespace rtl
