#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/dac/DacTestSupport.h"

namespace {

using namespace dactest;
using Statements = std::vector<std::string>;

TEST(SplitStatements, SemicolonsEndStatementsOnlyOutsideQuotesAndComments) {
    struct Case {
        const char* text;
        Statements expected;
    };
    const Case cases[] = {
        {"", {}},
        {" ; ;\n;", {}},
        {"SELECT 1", {"SELECT 1"}},
        {"SELECT 1;SELECT 2;", {"SELECT 1", "SELECT 2"}},
        {"  SELECT 1 ;\n\n  ;; SELECT 2  ", {"SELECT 1", "SELECT 2"}},
        {"SELECT ';';SELECT 'it''s;'", {"SELECT ';'", "SELECT 'it''s;'"}},
        {"SELECT \"a;b\" FROM [c;d] JOIN `e;f`;X", {"SELECT \"a;b\" FROM [c;d] JOIN `e;f`", "X"}},
        {"SELECT 1 -- a; b\n;SELECT 2 /* ; */", {"SELECT 1 -- a; b", "SELECT 2 /* ; */"}},
        {"CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; DELETE FROM c; END; SELECT 1",
         {"CREATE TRIGGER t AFTER INSERT ON a BEGIN DELETE FROM b; DELETE FROM c; END", "SELECT 1"}},
        {"SELECT 'unterminated;", {"SELECT 'unterminated;"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TLiteScript::SplitStatements(c.text), c.expected) << c.text;
}

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override { packer::InstallFixtureDatabase(kFixtureSql); }

    TLiteScript& NewScript(const std::vector<std::string>& lines) {
        auto& s = rtl::Owned<TLiteScript>(&app.owner);
        s.Connection(&app.connection);
        for (const auto& line : lines) s.SQL().Add(line);
        return s;
    }

    ScratchFolder folder;
    AppConnection app{folder};
};

TEST_F(ScriptTest, TheScriptsOfTheDataModuleEachLeaveAnEmptyTable) {
    TLiteScript& script1 = NewScript({"DROP TABLE if exists  [vtem_birs] ;", "    ",
                                      "CREATE temporary TABLE [vtem_birs] ( [name]  TEXT, PRIMARY KEY ([name]));", "", ""});
    script1.ScanParams = false;
    TLiteScript& script2 = NewScript({"DROP TABLE if exists  [vrem_for_grupp] ;", "", "CREATE temporary TABLE [vrem_for_grupp] (",
                                      "[id]  INTEGER PRIMARY KEY AUTOINCREMENT,", "[mnn]  TEXT,", "[gruppa]  TEXT", ");"});
    script1.Execute();
    script2.Execute();
    app.connection.ExecSQL("INSERT INTO vtem_birs VALUES ('A'); INSERT INTO vrem_for_grupp (mnn) VALUES ('B')");
    EXPECT_EQ(Column0(app, "SELECT count(*) FROM vtem_birs"), Statements{"1"});
    script1.Execute();
    script2.Execute();
    EXPECT_EQ(Column0(app, "SELECT count(*) FROM vtem_birs"), Statements{"0"});
    EXPECT_EQ(Column0(app, "SELECT count(*) FROM vrem_for_grupp"), Statements{"0"});
    // A replaced AUTOINCREMENT table numbers from 1 again.
    app.connection.ExecSQL("INSERT INTO vrem_for_grupp (mnn) VALUES ('C')");
    EXPECT_EQ(Column0(app, "SELECT id FROM vrem_for_grupp"), Statements{"1"});
}

TEST_F(ScriptTest, AFailingStatementStopsTheScriptAfterTheEarlierOnes) {
    TLiteScript& s = NewScript({"CREATE TEMP TABLE a (x);", "INSERT INTO nowhere VALUES (1);", "CREATE TEMP TABLE b (x);"});
    EXPECT_THROW(s.Execute(), dac::EDatabaseError);
    EXPECT_EQ(Column0(app, "SELECT count(*) FROM sqlite_temp_master WHERE name = 'a'"), Statements{"1"});
    EXPECT_EQ(Column0(app, "SELECT count(*) FROM sqlite_temp_master WHERE name = 'b'"), Statements{"0"});
}

TEST_F(ScriptTest, ParametersAreBoundOnlyWhenScanning) {
    TLiteScript& s = NewScript({"CREATE TEMP TABLE p (v);", "INSERT INTO p VALUES (:v);"});
    s.Execute();
    EXPECT_EQ(s.Params().Count(), 1);
    s.Params().ParamByName("v").AsString("x");
    s.SQL().Delete(0);
    s.Execute();
    s.ScanParams = false;
    s.Execute();
    EXPECT_EQ(Column0(app, "SELECT coalesce(v, 'NULL') FROM p ORDER BY rowid"), (Statements{"NULL", "x", "NULL"}));
}

}  // namespace
