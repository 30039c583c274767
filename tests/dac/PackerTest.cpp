#include <gtest/gtest.h>

#include <sqlite3.h>

#include <optional>
#include <string>

#include "tests/dac/DacTestSupport.h"
#include "tools/Packer.h"

namespace {

using namespace dactest;
using Row = std::vector<std::optional<std::string>>;

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

TEST(Tsv, FieldsNullsEscapesAndComments) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.File("text"));
    WriteText(folder.File("text/about.html"), "<p>О\tпрограмме</p>\n");
    const std::string text =
        "# comment\r\n"
        "id\tname\tnote\r\n"
        "\n"
        "1\tАМИОДАРОН\t\\N\n"
        "2\ta\\tb\\nc\\\\d\\re\t\n"
        "3\t<<text/about.html\t\\\\N\n";
    const auto table = packer::ParseTsv(text, folder.Path(), "t.tsv");
    EXPECT_EQ(table.columns, (std::vector<std::string>{"id", "name", "note"}));
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[0], (Row{"1", "АМИОДАРОН", std::nullopt}));
    EXPECT_EQ(table.rows[1], (Row{"2", "a\tb\nc\\d\re", ""}));
    EXPECT_EQ(table.rows[2], (Row{"3", "<p>О\tпрограмме</p>\n", "\\N"}));
}

TEST(Tsv, FaultsNameTheFileAndLine) {
    ScratchFolder folder;
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"a\tb\n1\n", "t.tsv:2"},
        {"a\n\\x\n", "t.tsv:2"},
        {"a\nend\\\n", "t.tsv:2"},
        {"a\n<<missing.html\n", "t.tsv:2"},
        {"a\n<<../outside\n", "t.tsv:2"},
        {"a\n<</etc/passwd\n", "t.tsv:2"},
        {"# only a comment\n", "t.tsv"},
    };
    for (const Case& c : cases) {
        try {
            packer::ParseTsv(c.text, folder.Path(), "t.tsv");
            ADD_FAILURE() << c.text;
        } catch (const packer::EPackError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
        }
    }
}

TEST(Packer, BuildsTheDatabaseFromItsTextSource) {
    ScratchFolder folder;
    WriteText(folder.File("schema.sql"),
              "CREATE TABLE info (id TEXT PRIMARY KEY, html TEXT);\n"
              "CREATE TABLE birs (id INTEGER PRIMARY KEY, tip_criteriya INTEGER, mnn1 TEXT, num1 NUMERIC);\n");
    WriteText(folder.File("info.tsv"), "id\thtml\n5\t<<about.html\n");
    WriteText(folder.File("about.html"), "<h1>Nolvira</h1>");
    WriteText(folder.File("birs.tsv"), "mnn1\tid\ttip_criteriya\tnum1\nВАРФАРИН\t2\t0\t30\nА\t1\t2\t\\N\n");
    const auto plain = packer::BuildPlainDatabaseFromSource(folder.Path());
    EXPECT_EQ((plain[16] << 8) | plain[17], 1024);
    EXPECT_EQ(plain[20], 8);

    WriteBytes(folder.File("plain.db"), plain);
    TLiteConnection connection(nullptr);
    connection.Database(folder.File("plain.db"));
    TLiteQuery q(nullptr);
    q.Connection(&connection);
    q.SQL().Add("SELECT typeof(id), typeof(tip_criteriya), mnn1, typeof(num1), num1 FROM birs ORDER BY id");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "integer");
    EXPECT_EQ(q.Fields(1).AsString(), "integer");  // text bound, converted by the column type
    EXPECT_EQ(q.Fields(3).AsString(), "null");
    q.Next();
    EXPECT_EQ(q.Fields(2).AsString(), "ВАРФАРИН");
    EXPECT_EQ(q.Fields(4).AsInteger(), 30);
    q.Close();
    q.SQL().Clear();
    q.SQL().Add("SELECT html FROM info WHERE id = \"5\"");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsString(), "<h1>Nolvira</h1>");
}

TEST(Packer, SourceFaultsStopTheBuild) {
    ScratchFolder folder;
    EXPECT_THROW(packer::BuildPlainDatabaseFromSource(folder.Path()), packer::EPackError);  // no schema
    WriteText(folder.File("schema.sql"), "CREATE TABLE t (a TEXT NOT NULL);");
    WriteText(folder.File("t.tsv"), "a\n\\N\n");
    EXPECT_THROW(packer::BuildPlainDatabaseFromSource(folder.Path()), packer::EPackError);
    WriteText(folder.File("t.tsv"), "b\nx\n");
    EXPECT_THROW(packer::BuildPlainDatabaseFromSource(folder.Path()), packer::EPackError);
    WriteText(folder.File("u.tsv"), "a\nx\n");  // no such table
    WriteText(folder.File("t.tsv"), "a\nx\n");
    EXPECT_THROW(packer::BuildPlainDatabaseFromSource(folder.Path()), packer::EPackError);
}

TEST(Packer, TheSameSourceGivesTheSameImage) {
    const auto a = packer::BuildFixtureImage(kFixtureSql, "k");
    const auto b = packer::BuildFixtureImage(kFixtureSql, "k");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, packer::BuildFixtureImage(kFixtureSql, "other"));
}

}  // namespace
