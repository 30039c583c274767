#include "platform/rtl/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rtl/Exceptions.h"

namespace rtl {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string DocumentsFolder() {
    if (auto own = Env("NOLVIRA_DOCUMENTS"); !own.empty()) return own;
    if (auto xdg = Env("XDG_DATA_HOME"); !xdg.empty()) return TPath::Combine(xdg, "nolvira");
    return TPath::Combine(TPath::Combine(Env("HOME"), ".local/share"), "nolvira");
}

}  // namespace

std::string TPath::GetDocumentsPath() {
    std::string path = DocumentsFolder();
    // A folder that cannot be made is not reported here: the first file written into it fails
    // with the path and the system's reason, which says more than a failure at lookup would.
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return path;
}

std::string TPath::Combine(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    while (a.size() > 1 && a.back() == '/') a.remove_suffix(1);
    while (!b.empty() && b.front() == '/') b.remove_prefix(1);
    std::string out(a);
    if (out != "/") out += '/';
    out += b;
    return out;
}

bool TFile::Exists(const std::string& path) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

void TFile::WriteAllText(const std::string& path, std::string_view text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw EFileError("Cannot create file '" + path + "': " + std::strerror(errno));
    std::size_t written = text.empty() ? 0 : std::fwrite(text.data(), 1, text.size(), f);
    int writeErr = written == text.size() ? 0 : (errno ? errno : EIO);
    int closeErr = std::fclose(f) == 0 ? 0 : errno;
    if (writeErr || closeErr)
        throw EFileError("Cannot write file '" + path + "': " + std::strerror(writeErr ? writeErr : closeErr));
}

std::string TFile::ReadAllText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EFileError("Cannot open file '" + path + "': " + std::strerror(errno));
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) throw EFileError("Cannot read file '" + path + "'");
    return out.str();
}

}  // namespace rtl
