// Reads of an enciphered database file through the page cipher's file layer, at any offset and
// length, on an intact file and on one with damaged bytes, both ways the layer reads: the file
// deciphered whole in memory (by helper threads for a larger file) and page by page. Every read gives exactly the plain
// bytes of the database (the reserved tail of each page zeroed, zeros past the end with a short
// read), or, when it touches a damaged page, the engine's "not a database" (page 1) or
// "corrupt" code for the first damaged page it reaches; a damaged header fails the open.
#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/dac/CipherVfs.h"
#include "platform/dac/PageCipher.h"
#include "tools/Packer.h"

namespace {

using dac::cipher::kPageSize;
using dac::cipher::kReserve;
using dac::cipher::kUsable;

constexpr const char* kKey = "Fuzz?Cipher4242";

// A database of `rows` rows: 100 give about 14 pages, read by the opener alone; 300 give about
// 40, enough for the helper threads that decipher ahead of the reads.
std::string Database(int rows) {
    return "CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b TEXT);"
           "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " + std::to_string(rows) + ")"
           "INSERT INTO t SELECT x, 'строка ' || x || printf('%.40c', 'ж'), hex(x * 2654435761) FROM n;";
}

struct Fixture {
    explicit Fixture(int rows) : inMemory(kKey), paged(kKey, 0) {
        plain = packer::BuildPlainDatabase(Database(rows));
        enciphered = packer::EncipherImage(plain, kKey);
        // What a read hands the engine: the plain page with its reserved tail zeroed.
        expected = plain;
        for (std::size_t p = 0; p < expected.size() / kPageSize; ++p)
            std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(p * kPageSize + kUsable), kReserve, 0);
        std::string pattern = (std::filesystem::temp_directory_path() / "nolvira-fuzz-XXXXXX").string();
        fd = mkstemp(pattern.data());
        FUZZ_CHECK(fd >= 0, "no scratch file");
        path = pattern;
        Put(0, enciphered.data(), enciphered.size());
        // The engine's file names end with two NULs (room for URI parameters it may look for).
        name = path + std::string(4, '\0');
        engines[0] = sqlite3_vfs_find(inMemory.Name());
        engines[1] = sqlite3_vfs_find(paged.Name());
        FUZZ_CHECK(engines[0] && engines[1], "the cipher's file layer is not registered");
    }
    ~Fixture() {
        close(fd);
        std::filesystem::remove(path);
    }

    void Put(std::size_t at, const unsigned char* bytes, std::size_t count) const {
        FUZZ_CHECK(pwrite(fd, bytes, count, static_cast<off_t>(at)) == static_cast<ssize_t>(count),
                   "cannot write the scratch file");
    }

    dac::TCipherVfs inMemory;
    dac::TCipherVfs paged;
    sqlite3_vfs* engines[2] = {nullptr, nullptr};
    std::vector<unsigned char> plain, enciphered, expected;
    std::string path, name;
    int fd = -1;
};

// Threads cost much under the sanitizers, so one input in sixteen takes the larger file.
Fixture& TheFixture(bool large) {
    static Fixture small(100);
    static Fixture big(300);
    return large ? big : small;
}

// Bytes 16-17 (page size), 20 (reserve), 28-31 (page count) and the magic decide whether the
// file is taken as one of ours at all.
bool HeaderDamaged(const std::set<std::size_t>& damaged) {
    for (std::size_t at : damaged)
        if (at < 16 || (at >= 16 && at <= 17) || at == 20 || (at >= 28 && at <= 31)) return true;
    return false;
}

int ExpectedRead(const Fixture& f, const std::set<std::size_t>& damagedPages, std::int64_t offset, int amount,
                 std::vector<unsigned char>& out) {
    const auto size = static_cast<std::int64_t>(f.expected.size());
    const std::int64_t end = offset + amount;
    for (std::int64_t at = offset; at < std::min(end, size); at = (at / kPageSize + 1) * kPageSize) {
        const auto page = static_cast<std::size_t>(at / static_cast<std::int64_t>(kPageSize));
        if (damagedPages.count(page)) return page == 0 ? SQLITE_NOTADB : SQLITE_CORRUPT;
    }
    out.assign(static_cast<std::size_t>(amount), 0);
    if (offset < size)
        std::copy(f.expected.begin() + offset, f.expected.begin() + std::min(end, size), out.begin());
    return end <= size ? SQLITE_OK : SQLITE_IOERR_SHORT_READ;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Fixture& f = TheFixture(in.ConsumeIntegralInRange(0, 15) == 0);

    std::vector<unsigned char> file = f.enciphered;
    std::set<std::size_t> damaged, damagedPages;
    const int flips = in.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < flips; ++i) {
        const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, file.size() - 1);
        const auto mask = static_cast<unsigned char>(in.ConsumeIntegralInRange(1, 255));
        file[at] ^= mask;
        if (damaged.count(at)) {
            if (file[at] == f.enciphered[at]) damaged.erase(at);  // flipped back
        } else {
            damaged.insert(at);
        }
    }
    for (std::size_t at : damaged) {
        damagedPages.insert(at / kPageSize);
        f.Put(at, &file[at], 1);
    }
    // The next input starts from the intact file again.
    struct Restore {
        const Fixture& f;
        const std::set<std::size_t>& damaged;
        ~Restore() {
            for (std::size_t at : damaged) f.Put(at, &f.enciphered[at], 1);
        }
    } restore{f, damaged};

    // Both ways of reading, each through a file handle of its own.
    sqlite3_file* handles[2] = {nullptr, nullptr};
    std::vector<unsigned char> storage[2];
    for (int way = 0; way < 2; ++way) {
        sqlite3_vfs* engine = f.engines[way];
        storage[way].assign(static_cast<std::size_t>(engine->szOsFile), 0);
        auto* handle = reinterpret_cast<sqlite3_file*>(storage[way].data());
        int outFlags = 0;
        const int rc = engine->xOpen(engine, f.name.c_str(), handle, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY, &outFlags);
        if (HeaderDamaged(damaged)) {
            FUZZ_CHECK(rc != SQLITE_OK, "a file with a damaged header opened");
            FUZZ_CHECK(handle->pMethods == nullptr, "a failed open left methods to call");
            continue;
        }
        FUZZ_CHECK(rc == SQLITE_OK, "a file with an intact header did not open");
        handles[way] = handle;
    }
    if (HeaderDamaged(damaged)) return 0;

    const auto fileSize = static_cast<std::int64_t>(file.size());
    while (in.remaining_bytes() > 0) {
        const std::int64_t offset = in.ConsumeIntegralInRange<std::int64_t>(0, fileSize + 2 * kPageSize);
        const int amount = in.ConsumeIntegralInRange<int>(1, 3 * kPageSize);
        std::vector<unsigned char> want;
        const int wantRc = ExpectedRead(f, damagedPages, offset, amount, want);
        for (sqlite3_file* handle : handles) {
            std::vector<unsigned char> got(static_cast<std::size_t>(amount), 0xA5);
            const int readRc = handle->pMethods->xRead(handle, got.data(), amount, offset);
            FUZZ_CHECK(readRc == wantRc, "the read's result code is not the expected one");
            if (readRc == SQLITE_OK || readRc == SQLITE_IOERR_SHORT_READ)
                FUZZ_CHECK(got == want, "the read gave other bytes than the plain database");
        }
    }
    for (sqlite3_file* handle : handles) handle->pMethods->xClose(handle);
    return 0;
}
