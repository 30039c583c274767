// Bad input from the user: search texts with the pattern characters of LIKE, quotes,
// apostrophes, 10,000 characters and mixed scripts; drug names with "+" in every position. Each is
// searched or checked without a failure, and reaches the database as a bound value only: no
// statement of the data module ever holds the text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReliabilitySupport.h"
#include "ScreensData.h"
#include "ScreensFixture.h"
#include "platform/dac/Dac.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

class BadInputTest : public screenstest::ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        screenstest::InstallScreensDatabase();
        Launch();
        ASSERT_TRUE(Main().fgButton2->PerformTap());  // the temporary tables exist from here on
    }

    void TearDown() override {
        ScreensTest::TearDown();
        log_.Stop();
        EXPECT_FALSE(reliability::HoldsKey(log_.Text()));
    }

    // No statement that a query or script of the data module holds contains `text`.
    void ExpectNotInAnyStatement(const std::string& text) {
        for (int i = 0; i < Data().ComponentCount(); ++i) {
            rtl::TComponent* c = Data().Components(i);
            if (auto* q = dynamic_cast<dac::TLiteQuery*>(c))
                EXPECT_THAT(q->SQL().Text(), Not(HasSubstr(text))) << q->Name;
            if (auto* s = dynamic_cast<dac::TLiteScript*>(c))
                EXPECT_THAT(s->SQL().Text(), Not(HasSubstr(text))) << s->Name;
        }
    }

    // Types `text` into a fresh visit of the search screen and waits for the search.
    void SearchFor(const std::string& text) {
        OpenSearch();
        Advance(1000);
        ASSERT_TRUE(Search().Edit1->PerformTextChange(text));
        WaitForSearches();
        ASSERT_EQ(Search().tas, 0) << "the search failed";
        ASSERT_EQ(Search().cou, Search().str->Count());
        ASSERT_EQ(Search().cou, Search().str_Torg->Count());
    }

    reliability::StderrCapture log_;
};

struct SearchCase {
    const char* name;
    std::string text;
    int rows;  // -1: any number
};

class SearchTextTest : public BadInputTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTextTest, SearchesWithTheTextBound) {
    const SearchCase& c = GetParam();
    SearchFor(c.text);
    if (c.rows >= 0) EXPECT_EQ(Search().cou, c.rows);
    ExpectNotInAnyStatement(c.text);
    // The register is still there and answers as before.
    ASSERT_TRUE(Search().fgNavigationBar1->PerformNavigationIconTap());
    SearchFor("Корд");
    EXPECT_GT(Search().cou, 0);
}

// The text goes into LIKE as the pattern with "%" appended, so "%" and "_" keep their meaning
// of any text and any one character; everything else matches itself.
INSTANTIATE_TEST_SUITE_P(
    Texts, SearchTextTest,
    ::testing::Values(SearchCase{"percent", "%%%", -1}, SearchCase{"underscore", "_МИ", -1},
                      SearchCase{"apostrophe", "Д'Ар", 1}, SearchCase{"apostrophes", "'''", 0},
                      SearchCase{"quote", "\"Ик", 1}, SearchCase{"quotes", "\"\"\"", 0},
                      SearchCase{"statement", "'); DROP TABLE grls_main3; --", 0},
                      SearchCase{"backslash", "\\\\%\\", 0}, SearchCase{"ten_thousand", Repeat("Я", 10000), 0},
                      SearchCase{"ten_thousand_mixed", Repeat("Кa中😀", 2500), 0},
                      SearchCase{"mixed_scripts", "Amiодарон", 0}, SearchCase{"greek_look_alike", "ΑΜΙΟ", 0},
                      SearchCase{"control_characters", std::string("Ам\x01\tи\n", 7), 0}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(BadInputTest, PercentMatchesEveryRowAndUnderscoreOneCharacter) {
    SearchFor("%%%");
    const int all = Search().cou;
    EXPECT_GE(all, 9);  // every distinct (INN, trade name) pair of the register
    ASSERT_TRUE(Search().fgNavigationBar1->PerformNavigationIconTap());
    SearchFor("_МИОДАР");
    EXPECT_GT(Search().cou, 0);
    EXPECT_LT(Search().cou, all);
}

// "+" before, inside, after and around a name, alone and doubled; every variant is checked and
// gives a whole report, with the parts of a combination in the working list.
class PlusTest : public BadInputTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(PlusTest, NameIsCheckedWithoutAFailure) {
    const std::string name = GetParam();
    SetChosen({name, "Альфа"});
    Main().UpdateCalculateButton();
    Calculate();
    EXPECT_THAT(Main().TMSText1, HasSubstr("Результат взаимодействия препаратов"));
    EXPECT_THAT(Main().TMSText1, HasSubstr("</html>"));
    EXPECT_THAT(Working(), ::testing::Contains("АЛЬФА"));
    ExpectNotInAnyStatement(name);
}

std::vector<std::string> PlusVariants() {
    const std::string name = "Д'Арт\"ан%_ян";  // quote, apostrophe and LIKE characters as well
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= name.size()) {
        out.push_back(name.substr(0, at) + "+" + name.substr(at));
        if (at == name.size()) break;
        // the next character boundary in UTF-8
        ++at;
        while (at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) ++at;
    }
    for (std::string v : {"+", "++", "+++", " + ", "+Альфа+", "Альфа++Бета", "\"+\"", "\"Альфа+Бета\"+Гамма"})
        out.push_back(v);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Positions, PlusTest, ::testing::ValuesIn(PlusVariants()));

TEST_F(BadInputTest, CombinationPartsEnterTheWorkingList) {
    SetChosen({"Альфа+Бета", "Гамма"});
    Calculate();
    EXPECT_THAT(Working(), ::testing::IsSupersetOf({"АЛЬФА+БЕТА", "АЛЬФА", "БЕТА", "ГАММА", "ГРУППА Г"}));
}

}  // namespace
