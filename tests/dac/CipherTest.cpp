#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dac/PageCipher.h"
#include "tests/dac/DacTestSupport.h"
#include "tools/Packer.h"

namespace {

using namespace dactest;
using dac::cipher::kPageSize;
using dac::cipher::kPlainHeader;

const std::vector<unsigned char>& PlainImage() {
    static const auto image = packer::BuildPlainDatabase(kFixtureSql);
    return image;
}

std::vector<unsigned char> Page(const std::vector<unsigned char>& image, std::size_t index) {
    return {image.begin() + static_cast<long>(index * kPageSize), image.begin() + static_cast<long>((index + 1) * kPageSize)};
}

TEST(PageCipher, PlainImageHasTheLayoutTheCipherNeeds) {
    const auto& plain = PlainImage();
    ASSERT_GT(plain.size() / kPageSize, 40u);  // "big" spans many pages
    EXPECT_EQ(plain.size() % kPageSize, 0u);
    EXPECT_EQ((plain[16] << 8) | plain[17], 1024);
    EXPECT_EQ(plain[20], 8);   // reserved bytes per page
    EXPECT_EQ(plain[56 + 3], 1);  // text encoding UTF-8
}

TEST(PageCipher, RoundTripGivesThePlainImageBack) {
    const auto& plain = PlainImage();
    const auto image = dac::EncipherDatabase(plain, "k1");
    auto back = dac::DecipherDatabase(image, "k1");
    ASSERT_EQ(back.size(), plain.size());
    // The reserved bytes carry the MAC and read back as zeros; the engine never looks at them.
    for (std::size_t p = 0; p < plain.size() / kPageSize; ++p)
        for (std::size_t i = 0; i < dac::cipher::kUsable; ++i)
            ASSERT_EQ(back[p * kPageSize + i], plain[p * kPageSize + i]) << "page " << p + 1 << " byte " << i;
}

TEST(PageCipher, FileHeaderStaysPlainAndTheRestOfPageOneDoesNot) {
    const auto& plain = PlainImage();
    const auto image = dac::EncipherDatabase(plain, dac::BuildDatabaseKey());
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + kPlainHeader, image.begin()));
    EXPECT_EQ(std::memcmp(image.data(), "SQLite format 3", 16), 0);
    EXPECT_FALSE(std::equal(plain.begin() + kPlainHeader, plain.begin() + kPageSize, image.begin() + kPlainHeader));
}

TEST(PageCipher, NoEncipheredPageEqualsItsPlainPageNorAnyOtherPage) {
    const auto& plain = PlainImage();
    const auto image = dac::EncipherDatabase(plain, dac::BuildDatabaseKey());
    const std::size_t pages = plain.size() / kPageSize;
    for (std::size_t p = 0; p < pages; ++p) {
        const auto enciphered = Page(image, p);
        EXPECT_NE(enciphered, Page(plain, p)) << "page " << p + 1;
        // Never more than a chance match of bytes in the same place.
        std::size_t same = 0;
        for (std::size_t i = kPlainHeader; i < dac::cipher::kUsable; ++i) same += enciphered[i] == plain[p * kPageSize + i];
        EXPECT_LT(same, 30u) << "page " << p + 1;
    }
}

TEST(PageCipher, EqualPagesAtDifferentPlacesDiffer) {
    const dac::TPageCipher cipher("key");
    std::vector<unsigned char> a(kPageSize, 0x41), b(kPageSize, 0x41);
    cipher.EncipherPage(7, a);
    cipher.EncipherPage(8, b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(cipher.DecipherPage(7, a));
    EXPECT_FALSE(cipher.DecipherPage(7, b));  // a page moved elsewhere does not pass
}

TEST(PageCipher, AnyChangedByteOfAPageIsDetected) {
    const dac::TPageCipher cipher("key");
    std::vector<unsigned char> page(kPageSize, 0x11);
    cipher.EncipherPage(3, page);
    for (std::size_t at : {std::size_t{0}, std::size_t{99}, std::size_t{500}, std::size_t{1015}, std::size_t{1020}}) {
        auto damaged = page;
        damaged[at] ^= 0x01;
        EXPECT_FALSE(cipher.DecipherPage(3, damaged)) << "byte " << at;
    }
}

TEST(PageCipher, DecipherUnderAnotherKeyNamesThePage) {
    const auto image = dac::EncipherDatabase(PlainImage(), "right");
    try {
        dac::DecipherDatabase(image, "wrong");
        FAIL() << "deciphered under the wrong key";
    } catch (const dac::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Page 1"), std::string::npos) << e.what();
    }
}

TEST(PageCipher, RefusesImagesWithoutReservedBytes) {
    auto plain = PlainImage();
    plain[20] = 0;
    EXPECT_THROW(dac::EncipherDatabase(plain, "k"), dac::EDatabaseError);
    EXPECT_THROW(dac::EncipherDatabase(std::vector<unsigned char>(1000, 0), "k"), dac::EDatabaseError);
}

// Files that must fail at open with a message naming the file, never with a crash or an empty
// result, and never showing the key.
struct BadFile {
    const char* name;
    std::vector<unsigned char> (*make)(const std::vector<unsigned char>& good);
};

const BadFile kBadFiles[] = {
    {"WrongKey", [](const std::vector<unsigned char>&) { return packer::BuildFixtureImage(kFixtureSql, "Another?Key1234"); }},
    {"TruncatedInsidePage", [](const std::vector<unsigned char>& g) { return std::vector(g.begin(), g.end() - 100); }},
    {"TruncatedByPages", [](const std::vector<unsigned char>& g) { return std::vector(g.begin(), g.end() - 5 * 1024); }},
    {"OnlyTheHeader", [](const std::vector<unsigned char>& g) { return std::vector(g.begin(), g.begin() + 100); }},
    {"Empty", [](const std::vector<unsigned char>&) { return std::vector<unsigned char>(); }},
    {"NotADatabase", [](const std::vector<unsigned char>&) { return std::vector<unsigned char>(4096, 'z'); }},
    {"PlainDatabase", [](const std::vector<unsigned char>&) { return PlainImage(); }},
    {"DamagedPageOne", [](const std::vector<unsigned char>& g) { auto d = g; d[300] ^= 0xFF; return d; }},
};

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFileTest, OpenFailsWithAClearMessage) {
    ScratchFolder folder;
    const auto good = packer::InstallFixtureDatabase(kFixtureSql);
    rtl::Resources::Install("NVB_base", GetParam().make(good));
    AppConnection app(folder);
    TLiteQuery& q = app.NewQuery();
    q.SQL().Add("SELECT count(*) FROM birs");
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            q.Open();
            FAIL() << "opened: " << q.Fields(0).AsString();
        } catch (const dac::EDatabaseError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(app.Path()), std::string::npos) << message;
            EXPECT_NE(message.find("cannot be opened or deciphered"), std::string::npos) << message;
            EXPECT_EQ(message.find(dac::BuildDatabaseKey()), std::string::npos);
        }
        EXPECT_FALSE(app.connection.Connected());
        EXPECT_FALSE(q.Active());
    }
    EXPECT_EQ(app.beforeConnectCalls, 2);  // every use tries again
}

INSTANTIATE_TEST_SUITE_P(Files, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Big enough that the file is deciphered in many chunks, by helper threads and by the reader.
TEST(PageCipher, ALargeFileReadsTheSameEncipheredAsPlain) {
    const char* sql = R"sql(
CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, b TEXT);
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 6000)
INSERT INTO t SELECT x, hex(x * 2654435761 % 4294967296) || printf('%.150c', 'a'), 'строка ' || x FROM n;
CREATE INDEX tb ON t (b);
)sql";
    ScratchFolder folder;
    const auto plain = packer::BuildPlainDatabase(sql);
    ASSERT_GT(plain.size(), 1000u * 1024u);
    WriteBytes(folder.File("plain.db"), plain);
    WriteBytes(folder.File("enciphered.db"), packer::EncipherImage(plain, "k"));
    const std::string probe =
        "SELECT count(*) || ':' || sum(length(a)) || ':' || max(a) || ':' || min(b) || ':' || "
        "(SELECT group_concat(id) FROM (SELECT id FROM t WHERE b > 'строка 5990' ORDER BY b)) FROM t";
    auto read = [&](const std::string& file, const std::string& key) {
        TLiteConnection connection(nullptr);
        connection.Database(folder.File(file));
        connection.EncryptionKey(key);
        TLiteQuery q(nullptr);
        q.Connection(&connection);
        q.SQL().Add(probe);
        q.Open();
        return q.Fields(0).AsString();
    };
    const std::string expected = read("plain.db", "");
    ASSERT_FALSE(expected.empty());
    for (int run = 0; run < 5; ++run) EXPECT_EQ(read("enciphered.db", "k"), expected);
}

TEST(PageCipher, DamageBeyondPageOneFailsTheStatementThatReadsIt) {
    ScratchFolder folder;
    auto image = packer::InstallFixtureDatabase(kFixtureSql);
    image[image.size() - 600] ^= 0x5A;  // inside the last page of "big"
    rtl::Resources::Install("NVB_base", image);
    AppConnection app(folder);
    EXPECT_EQ(Column0(app, "SELECT count(*) FROM birs"), std::vector<std::string>{"3"});
    TLiteQuery& q = app.NewQuery();
    q.SQL().Add("SELECT sum(length(payload)) FROM big");
    EXPECT_THROW(q.Open(), dac::EDatabaseError);
    EXPECT_EQ(Column0(app, "SELECT name FROM birs_opisanie WHERE id = 2"), std::vector<std::string>{"Критерий 2"});
}

}  // namespace
