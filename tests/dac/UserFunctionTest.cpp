#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/Text.h"
#include "tests/dac/DacTestSupport.h"

namespace {

using namespace dactest;

class UserFunctionTest : public ::testing::Test {
protected:
    void SetUp() override {
        packer::InstallFixtureDatabase(kFixtureSql);
        upcase.Name = "LiteUserFunc_upcase";
        upcase.FunctionName = "LiteUserFunc_upcase";
        upcase.Params().Add("value");
        // As the data module does it: the parameter found by name in another case, read as text.
        upcase.OnExecute = [this](rtl::TComponent* sender, TDAParams& params, TDAValue& result) {
            ++calls;
            EXPECT_EQ(sender, &upcase);
            EXPECT_EQ(&params, &upcase.Params());
            EXPECT_TRUE(result.IsNull());
            result = rtl::UpperCase(params.ParamByName("Value").AsString());
        };
    }

    std::string Upcase(const std::string& argumentSql) {
        return Column0(app, "SELECT LiteUserFunc_upcase(" + argumentSql + ")").at(0);
    }

    ScratchFolder folder;
    AppConnection app{folder};
    // Like the stored layout: owned beside the connection, bound to no connection.
    TLiteUserFunction& upcase = rtl::Owned<TLiteUserFunction>(&app.owner);
    int calls = 0;
};

TEST_F(UserFunctionTest, UpperCasesEveryKindOfArgument) {
    struct Case {
        const char* argument;
        const char* expected;
    };
    const Case cases[] = {
        {"'амиодарон'", "АМИОДАРОН"},
        {"'ёлка Ёж'", "ЁЛКА ЁЖ"},
        {"'  варфарин + aspirin 100 мг  '", "  ВАРФАРИН + ASPIRIN 100 МГ  "},
        {"12", "12"},
        {"2.5", "2.5"},
        {"NULL", ""},
        {"''", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Upcase(c.argument), c.expected) << c.argument;
}

TEST_F(UserFunctionTest, TheResultIsNeverNull) {
    EXPECT_EQ(Column0(app, "SELECT LiteUserFunc_upcase(mnn2) IS NULL, LiteUserFunc_upcase(mnn2) = '' FROM birs WHERE id = 3"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(Column0(app, "SELECT count(*) FROM birs WHERE LiteUserFunc_upcase(mnn1) = 'ДИГОКСИН'"),
              std::vector<std::string>{"1"});
}

TEST_F(UserFunctionTest, TakesExactlyAsManyArgumentsAsParameters) {
    TLiteQuery& q = app.NewQuery();
    q.SQL().Add("SELECT LiteUserFunc_upcase('a', 'b')");
    EXPECT_THROW(q.Open(), dac::EDatabaseError);
}

TEST_F(UserFunctionTest, AFailureInTheHandlerFailsTheStatementOnly) {
    upcase.OnExecute = [](rtl::TComponent*, TDAParams&, TDAValue&) { throw std::runtime_error("handler broke"); };
    TLiteQuery& q = app.NewQuery();
    q.SQL().Add("SELECT LiteUserFunc_upcase('x')");
    try {
        q.Open();
        FAIL();
    } catch (const dac::EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("handler broke"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Column0(app, "SELECT 7"), std::vector<std::string>{"7"});
}

TEST_F(UserFunctionTest, RegisteredAgainAtEveryOpen) {
    EXPECT_EQ(Upcase("'a'"), "A");
    app.connection.Close();
    EXPECT_EQ(Upcase("'b'"), "B");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(app.beforeConnectCalls, 2);
}

TEST_F(UserFunctionTest, ArgumentsArriveByPositionWithTheirTypes) {
    auto& f = rtl::Owned<TLiteUserFunction>(&app.owner);
    f.FunctionName = "describe";
    f.Params().Add("a");
    f.Params().Add("b");
    f.Params().Add("c");
    f.OnExecute = [](rtl::TComponent*, TDAParams& p, TDAValue& result) {
        auto kind = [](const TDAParam& x) { return std::to_string(static_cast<int>(x.Value().kind())); };
        result = kind(p.Items(0)) + kind(p.Items(1)) + kind(p.Items(2)) + ":" + p.Items(2).AsString();
    };
    EXPECT_EQ(Column0(app, "SELECT describe(NULL, 1, 'z')"), std::vector<std::string>{"013:z"});
    EXPECT_EQ(Column0(app, "SELECT typeof(describe(1.5, x'00', NULL))"), std::vector<std::string>{"text"});
}

TEST_F(UserFunctionTest, DestroyedFunctionIsNoLongerCallable) {
    auto* f = new TLiteUserFunction(&app.owner);
    f->FunctionName = "gone";
    f->OnExecute = [](rtl::TComponent*, TDAParams&, TDAValue& r) { r = 1; };
    EXPECT_EQ(Column0(app, "SELECT gone()"), std::vector<std::string>{"1"});
    delete f;
    TLiteQuery& q = app.NewQuery();
    q.SQL().Add("SELECT gone()");
    EXPECT_THROW(q.Open(), dac::EDatabaseError);
}

}  // namespace
