#pragma once
// A VFS shim over the engine's default VFS that reads the main database file through the page
// cipher. One instance per connection, registered under a name of its own while it lives.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace dac {

class TPageCipher;

class TCipherVfs {
public:
    // Files up to `inMemoryLimit` bytes are deciphered whole into memory while they are open
    // (the shipped database is about 3 MB); larger ones page by page as the engine asks.
    explicit TCipherVfs(std::string_view databaseKey, std::int64_t inMemoryLimit = std::int64_t{64} << 20);
    ~TCipherVfs();  // unregisters; every connection using it must be closed first
    TCipherVfs(const TCipherVfs&) = delete;
    TCipherVfs& operator=(const TCipherVfs&) = delete;

    // The name to pass to sqlite3_open_v2.
    const char* Name() const { return name_.c_str(); }

    struct Impl;  // reached by the engine's callbacks

private:
    std::string name_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace dac
