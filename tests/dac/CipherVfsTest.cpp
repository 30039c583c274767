#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/dac/CipherVfs.h"
#include "tests/dac/DacTestSupport.h"
#include "tools/Packer.h"

namespace {

using namespace dactest;

struct Db {
    sqlite3* handle = nullptr;
    ~Db() { sqlite3_close_v2(handle); }
};

// Opens `path` read-only through `vfs` and returns the first column of the first row of `sql`,
// or the engine's error message prefixed with "error: ".
std::string Probe(const std::string& path, const char* vfs, const std::string& sql) {
    Db db;
    if (sqlite3_open_v2(path.c_str(), &db.handle, SQLITE_OPEN_READONLY, vfs) != SQLITE_OK)
        return std::string("error: ") + sqlite3_errmsg(db.handle);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.handle, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return std::string("error: ") + sqlite3_errmsg(db.handle);
    std::string out;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    else if (rc != SQLITE_DONE) out = std::string("error: ") + sqlite3_errmsg(db.handle);
    sqlite3_finalize(stmt);
    return out;
}

const char* kSql = R"sql(
CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT);
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 800)
INSERT INTO t SELECT x, printf('%d-%.300c', x, 'v') FROM n;
)sql";
const char* kProbe = "SELECT count(*) || ':' || sum(length(v)) || ':' || max(v) FROM t";

// Both ways of reading: the whole file deciphered in memory, and page by page.
class CipherVfsTest : public ::testing::TestWithParam<std::int64_t> {};

TEST_P(CipherVfsTest, ReadsWhatThePlainFileHolds) {
    ScratchFolder folder;
    const auto plain = packer::BuildPlainDatabase(kSql);
    WriteBytes(folder.File("plain.db"), plain);
    WriteBytes(folder.File("enc.db"), packer::EncipherImage(plain, "key"));
    const std::string expected = Probe(folder.File("plain.db"), nullptr, kProbe);
    ASSERT_EQ(expected.rfind("800:", 0), 0u) << expected;

    dac::TCipherVfs vfs("key", GetParam());
    EXPECT_EQ(Probe(folder.File("enc.db"), vfs.Name(), kProbe), expected);
    // The plain file is no file of this VFS, and another key gives no content.
    EXPECT_EQ(Probe(folder.File("plain.db"), vfs.Name(), kProbe).rfind("error: file is not a database", 0), 0u);
    dac::TCipherVfs other("yek", GetParam());
    EXPECT_EQ(Probe(folder.File("enc.db"), other.Name(), kProbe).rfind("error: file is not a database", 0), 0u);
}

TEST_P(CipherVfsTest, SlicesAtAnyOffsetComeBackPlain) {
    ScratchFolder folder;
    const auto plain = packer::BuildPlainDatabase(kSql);
    WriteBytes(folder.File("enc.db"), packer::EncipherImage(plain, "key"));
    dac::TCipherVfs vfs("key", GetParam());
    sqlite3_vfs* v = sqlite3_vfs_find(vfs.Name());
    ASSERT_NE(v, nullptr);
    auto file = std::unique_ptr<sqlite3_file, void (*)(sqlite3_file*)>(
        static_cast<sqlite3_file*>(sqlite3_malloc(v->szOsFile)), [](sqlite3_file* f) {
            if (f->pMethods) f->pMethods->xClose(f);
            sqlite3_free(f);
        });
    std::memset(file.get(), 0, static_cast<std::size_t>(v->szOsFile));
    const std::string path = folder.File("enc.db");
    int outFlags = 0;
    ASSERT_EQ(v->xOpen(v, path.c_str(), file.get(), SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &outFlags), SQLITE_OK);
    struct Slice {
        std::int64_t offset;
        int amount;
    };
    for (const Slice s : {Slice{0, 100}, Slice{24, 16}, Slice{1000, 50}, Slice{1020, 2000}, Slice{5 * 1024, 1024},
                          Slice{7 * 1024 + 3, 1}}) {
        std::vector<unsigned char> got(static_cast<std::size_t>(s.amount));
        ASSERT_EQ(file->pMethods->xRead(file.get(), got.data(), s.amount, s.offset), SQLITE_OK) << s.offset;
        for (int i = 0; i < s.amount; ++i) {
            const auto at = static_cast<std::size_t>(s.offset + i);
            if (at % 1024 >= 1016) continue;  // the reserved bytes hold the check, not data
            ASSERT_EQ(got[static_cast<std::size_t>(i)], plain[at]) << "offset " << at;
        }
    }
    // Past the end: zeros and a short read, as the engine expects of any file.
    std::vector<unsigned char> tail(2048, 0xEE);
    EXPECT_EQ(file->pMethods->xRead(file.get(), tail.data(), 2048, static_cast<std::int64_t>(plain.size()) - 1024),
              SQLITE_IOERR_SHORT_READ);
    EXPECT_EQ(tail[2047], 0);
    unsigned char byte = 0;
    EXPECT_EQ(file->pMethods->xWrite(file.get(), &byte, 1, 0), SQLITE_READONLY);
}

INSTANTIATE_TEST_SUITE_P(Ways, CipherVfsTest, ::testing::Values(std::int64_t{64} << 20, std::int64_t{0}),
                         [](const auto& info) { return info.param ? std::string("InMemory") : std::string("PageByPage"); });

}  // namespace
