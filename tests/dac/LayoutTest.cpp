#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/Text.h"
#include "tests/dac/DacTestSupport.h"

namespace {

using namespace dactest;

// A data-module-like root: it publishes the two handlers the stored layout names.
class TTestModule : public rtl::TComponent {
public:
    explicit TTestModule(const std::string& path) : rtl::TComponent(nullptr), path_(path) {
        Methods().Add<void(rtl::TComponent*)>("LiteConnection1BeforeConnect", [this](rtl::TComponent* sender) {
            ++connects;
            rtl::TResourceStream("NVB_base").SaveToFile(path_);
            auto& c = *static_cast<TLiteConnection*>(sender);
            c.EncryptionKey(dac::BuildDatabaseKey());
            c.Database(path_);
        });
        Methods().Add<void(rtl::TComponent*, TDAParams&, TDAValue&)>(
            "LiteUserFunc_upcaseExecute",
            [](rtl::TComponent*, TDAParams& params, TDAValue& result) { result = rtl::UpperCase(params.ParamByName("Value").AsString()); });
    }
    std::string ClassName() const override { return "TTestModule"; }
    int connects = 0;

private:
    std::string path_;
};

// Components listed in an order where the queries come before their connection.
const char* kLayout = R"json({
  "class": "TTestModule", "name": "DataModule2",
  "children": [
    { "class": "TLiteQuery", "name": "Q_birs_name",
      "properties": { "Connection": "LiteConnection1", "FetchAll": true,
                      "SQL": ["SELECT * FROM [birs_opisanie] where [id] = :id"],
                      "Params": [{ "name": "id", "dataType": "ftInteger" }],
                      "Fields": [{ "name": "Q_birs_nameid", "class": "TIntegerField", "fieldName": "id" },
                                 { "name": "Q_birs_namename", "class": "TWideMemoField", "fieldName": "name" }] } },
    { "class": "TLiteQuery", "name": "LQ_search",
      "properties": { "Connection": "LiteConnection1", "FetchAll": true,
                      "SQL": ["  SELECT  [mnn]  FROM  [grls_main] WHERE", "  &search", "", "  GROUP BY  [mnn]"],
                      "Macros": [{ "name": "search", "value": "" }] } },
    { "class": "TLiteUserFunction", "name": "LiteUserFunc_upcase",
      "properties": { "FunctionName": "LiteUserFunc_upcase", "Params": [{ "name": "value", "dataType": "ftUnknown" }] },
      "events": { "OnExecute": "LiteUserFunc_upcaseExecute" } },
    { "class": "TLiteScript", "name": "LiteScript1",
      "properties": { "Connection": "LiteConnection1", "ScanParams": false,
                      "SQL": ["DROP TABLE if exists  [vtem_birs] ;", "    ",
                              "CREATE temporary TABLE [vtem_birs] ( [name]  TEXT, PRIMARY KEY ([name]));", "", ""] } },
    { "class": "TLiteConnection", "name": "LiteConnection1",
      "properties": { "Options.UseUnicode": true, "Options.Direct": true, "Options.EncryptionAlgorithm": "leBlowfish" },
      "events": { "BeforeConnect": "LiteConnection1BeforeConnect" } }
  ]
})json";

TEST(DacLayout, AStoredLayoutBuildsWorkingComponents) {
    dac::RegisterClasses();
    dac::RegisterClasses();  // twice is harmless
    packer::InstallFixtureDatabase(kFixtureSql);
    ScratchFolder folder;
    TTestModule module(folder.File("NVB.db"));
    rtl::TLayoutReader::ReadRoot(module, kLayout);

    auto& connection = rtl::Field<TLiteConnection>(module, "LiteConnection1");
    auto& query = rtl::Field<TLiteQuery>(module, "Q_birs_name");
    auto& search = rtl::Field<TLiteQuery>(module, "LQ_search");
    auto& script = rtl::Field<TLiteScript>(module, "LiteScript1");
    auto& function = rtl::Field<TLiteUserFunction>(module, "LiteUserFunc_upcase");
    EXPECT_TRUE(connection.Options.UseUnicode);
    EXPECT_TRUE(connection.Options.Direct);
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(query.Connection(), &connection);
    EXPECT_EQ(script.Connection(), &connection);
    EXPECT_FALSE(script.ScanParams);
    EXPECT_EQ(script.SQL().Count(), 5);
    EXPECT_EQ(search.SQL().Count(), 4);
    EXPECT_EQ(search.MacroByName("search").Value, "");
    EXPECT_EQ(function.Params().Count(), 1);
    EXPECT_EQ(function.Params().Items(0).DataType, dac::TFieldType::ftUnknown);
    EXPECT_EQ(query.ParamByName("id").DataType, dac::TFieldType::ftInteger);
    EXPECT_EQ(query.FieldDecls().size(), 2u);

    query.ParamByName("id").AsInteger(2);
    query.Open();
    EXPECT_EQ(module.connects, 1);
    EXPECT_EQ(query.Fields(1).AsString(), "Критерий 2");
    EXPECT_EQ(query.FieldByName("id").AsInteger(), 2);

    script.Execute();
    auto& check = rtl::Owned<TLiteQuery>(&module);
    check.Connection(&connection);
    check.SQL().Add("SELECT LiteUserFunc_upcase(name) FROM birs_opisanie WHERE id = 1");
    check.Open();
    EXPECT_EQ(check.Fields(0).AsString(), "КРИТЕРИЙ 1");
}

TEST(DacLayout, UnknownPropertiesAndBadValuesAreReported) {
    dac::RegisterClasses();
    for (const char* layout : {
             R"({"class":"X","children":[{"class":"TLiteQuery","name":"q","properties":{"Bogus":1}}]})",
             R"({"class":"X","children":[{"class":"TLiteQuery","name":"q","properties":{"FetchAll":"yes"}}]})",
             R"({"class":"X","children":[{"class":"TLiteQuery","name":"q","properties":{"Params":[{"name":"a","dataType":"ftNope"}]}}]})",
             R"({"class":"X","children":[{"class":"TLiteQuery","name":"q","properties":{"Fields":[{"name":"f","class":"TNoField","fieldName":"x"}]}}]})",
             R"({"class":"X","children":[{"class":"TLiteConnection","name":"c","events":{"BeforeConnect":"missing"}}]})",
         }) {
        rtl::TComponent root(nullptr);
        EXPECT_THROW(rtl::TLayoutReader::ReadRoot(root, layout), rtl::EReadError) << layout;
    }
}

}  // namespace
