// Section II of the check: interactions at the level of cytochrome P450. Section I finds nothing
// in these fixtures (birs is empty), so every report starts with its "nothing found" form.
#include <ostream>
#include <string>

#include "platform/dac/DAError.h"
#include "tests/data/CheckFixture.h"

namespace {

using namespace datatest;

std::string Report(const std::string& section2) { return kHead + kSection1Empty + section2; }

// One commented drug's item with its comments, typed out for size 6.
std::string DrugItem(const std::string& drug, const std::string& commentItems) {
    // This is one drug's heading with its comment items in a nested list. The size is fixed at 6,
    // so tests that use it call Check() without an argument.
    return R"( <li> <font  size="6" color ="#B1AC0B" > <b> )" + drug + " </b> </font>  <ul>" + commentItems + "</ul>";
}

// ------------------------------------------------------------------ nothing to say

TEST_F(CheckTest, NoListedDrugInTheTableGivesTheParagraphThatNothingWasFound) {
    // The table has a row only for Кларитромицин, which is not on the user's list.
    Prepare(R"(INSERT INTO p450_1 VALUES ('Кларитромицин', 'CYP3A4', 'CYP3A4', '-', '1', 'Замечание.');)",
            {"АМИОДАРОН", "ВАРФАРИН"});
    EXPECT_EQ(Check(), Report(kP450NothingFound));
}

TEST_F(CheckTest, ListedDrugsThatNeitherInhibitNorInduceGiveTheParagraphThatNothingWasFound) {
    // Варфарин's inhibitor and inductor are '-', and Амиодарон's inhibitor is NULL. No isoenzyme
    // is collected, so qaun stays 0 and the "nothing found" paragraph is written.
    TDataModule2& dm = Prepare(R"(INSERT INTO p450_1 VALUES
                                    ('Варфарин', 'CYP2C9', '-', '-', '1', 'Замечание.'),
                                    ('Амиодарон', 'CYP3A4', NULL, '-', '1', 'Замечание.');)",
                               {"АМИОДАРОН", "ВАРФАРИН"});
    EXPECT_EQ(Check(), Report(kP450NothingFound));
    EXPECT_EQ(dm.qaun, 0);
}

TEST_F(CheckTest, IsoenzymesFoundButNoDrugCommentedGiveOnlyTheClosingTags) {
    // Кларитромицин inhibits CYP3A4, which counts one isoenzyme in qaun. No listed drug names
    // CYP3A4 in its metabolism, so there is no heading, only the closing tags.
    TDataModule2& dm = Prepare(R"(INSERT INTO p450_1 VALUES
                                    ('Кларитромицин', 'CYP3A4', 'CYP3A4', '-', '1', 'Замечание.'),
                                    ('Варфарин', 'CYP2C9', '-', '-', NULL, NULL);)",
                               {"КЛАРИТРОМИЦИН", "ВАРФАРИН"});
    EXPECT_EQ(Check(), Report(kP450Close));
    EXPECT_EQ(dm.qaun, 1);
}

// ------------------------------------------------------------------ inhibition and induction

TEST_F(CheckTest, InhibitorMatchesALowerCaseMetabolismAndNeverCommentsItself) {
    // Аторвастатин's metabolism holds "cyp3a4" in lower case inside longer text and still matches.
    // Кларитромицин is also metabolised by CYP3A4 but gets no comment about itself.
    Prepare(R"(INSERT INTO p450_1 VALUES
                 ('Кларитромицин', 'CYP3A4', 'CYP3A4', '-', NULL, NULL),
                 ('Аторвастатин', 'cyp3a4 (основной путь)', '-', '-', NULL, NULL);)",
            {"КЛАРИТРОМИЦИН", "АТОРВАСТАТИН"});
    EXPECT_EQ(Check(), Report(kP450Heading +
                              DrugItem("Аторвастатин",
                                       "<li>повышение концентрации (ингибирование изофермента CYP3A4 препаратом Кларитромицин)</li>") +
                              kP450Close));
}

struct CaseOfNamesCase {
    const char* name;
    const char* inhibitor;
    const char* inductor;
    const char* metabol;
    // Set to nullptr when the case expects only the closing tags.
    const char* comment;  // nullptr: the drug is not commented
};

void PrintTo(const CaseOfNamesCase& c, std::ostream* os) { *os << c.name; }

class CaseOfNamesTest : public CheckTest, public ::testing::WithParamInterface<CaseOfNamesCase> {};

TEST_P(CaseOfNamesTest, InductionIgnoresTheCaseOfAsciiLettersOnly) {
    // Each case gives Рифампицин's inhibitor and inductor, and Мидазолам's metabolism.
    const CaseOfNamesCase& c = GetParam();
    Prepare(std::string("INSERT INTO p450_1 VALUES ('Рифампицин', '-', '") + c.inhibitor + "', '" + c.inductor +
                "', NULL, NULL), ('Мидазолам', '" + c.metabol + "', '-', '-', NULL, NULL);",
            {"РИФАМПИЦИН", "МИДАЗОЛАМ"});
    if (c.comment)
        EXPECT_EQ(Check(), Report(kP450Heading + DrugItem("Мидазолам", std::string("<li>") + c.comment + "</li>") + kP450Close));
    else
        EXPECT_EQ(Check(), Report(kP450Close));
}

// A Latin inductor matches in any case. A Cyrillic inductor matches only in the same case, here
// found inside "путь ЦИП3А4". A Cyrillic inhibitor still matches in the other case.
INSTANTIATE_TEST_SUITE_P(
    Names, CaseOfNamesTest,
    ::testing::Values(
        CaseOfNamesCase{"InductorLatinOtherCase", "-", "CYP3A4", "cyp3a4",
                        "понижение концентрации (индуцирование изофермента CYP3A4 препаратом Рифампицин)"},
        CaseOfNamesCase{"InductorCyrillicOtherCase", "-", "ЦИП3А4", "цип3а4", nullptr},
        CaseOfNamesCase{"InductorCyrillicSameCase", "-", "ЦИП3А4", "путь ЦИП3А4",
                        "понижение концентрации (индуцирование изофермента ЦИП3А4 препаратом Рифампицин)"},
        CaseOfNamesCase{"InhibitorCyrillicOtherCase", "ЦИП3А4", "-", "цип3а4",
                        "повышение концентрации (ингибирование изофермента ЦИП3А4 препаратом Рифампицин)"}),
    [](const ::testing::TestParamInfo<CaseOfNamesCase>& info) { return std::string(info.param.name); });

TEST_F(CheckTest, ListWithCommaAndBlankGivesTwoNamesAndTheSecondDrugFollowsABreak) {
    // "CYP3A4, CYP2D6" splits at the comma and blank into two names, so qaun is 2. Each drug item
    // after the first is preceded by "<br>".
    TDataModule2& dm = Prepare(R"(INSERT INTO p450_1 VALUES
                                    ('Ритонавир', '-', 'CYP3A4, CYP2D6', '-', NULL, NULL),
                                    ('Аторвастатин', 'CYP3A4', '-', '-', NULL, NULL),
                                    ('Метопролол', 'CYP2D6', '-', '-', NULL, NULL);)",
                               {"РИТОНАВИР", "АТОРВАСТАТИН", "МЕТОПРОЛОЛ"});
    EXPECT_EQ(Check(), Report(kP450Heading +
                              DrugItem("Аторвастатин",
                                       "<li>повышение концентрации (ингибирование изофермента CYP3A4 препаратом Ритонавир)</li>") +
                              "<br>" +
                              DrugItem("Метопролол",
                                       "<li>повышение концентрации (ингибирование изофермента CYP2D6 препаратом Ритонавир)</li>") +
                              kP450Close));
    EXPECT_EQ(dm.qaun, 2);
}

TEST_F(CheckTest, AnEmptyItemEndsTheList) {
    // The leading blank is skipped and CYP3A4 is read. The empty item between the commas stops the
    // list, so CYP2D6 is never read, Метопролол gets no comment and qaun is 1.
    TDataModule2& dm = Prepare(R"(INSERT INTO p450_1 VALUES
                                    ('Ритонавир', '-', ' CYP3A4,, CYP2D6 ', '-', NULL, NULL),
                                    ('Аторвастатин', 'CYP3A4', '-', '-', NULL, NULL),
                                    ('Метопролол', 'CYP2D6', '-', '-', NULL, NULL);)",
                               {"РИТОНАВИР", "АТОРВАСТАТИН", "МЕТОПРОЛОЛ"});
    EXPECT_EQ(Check(), Report(kP450Heading +
                              DrugItem("Аторвастатин",
                                       "<li>повышение концентрации (ингибирование изофермента CYP3A4 препаратом Ритонавир)</li>") +
                              kP450Close));
    EXPECT_EQ(dm.qaun, 1);
}

TEST_F(CheckTest, AnIsoenzymeNameMatchesTheBeginningOfALongerName) {
    // "CYP2C" matches the start of "CYP2C19" in Омепразол's metabolism, and the comment names the
    // inhibitor's shorter name.
    Prepare(R"(INSERT INTO p450_1 VALUES
                 ('Флуконазол', '-', 'CYP2C', '-', NULL, NULL),
                 ('Омепразол', 'CYP2C19, CYP3A4', '-', '-', NULL, NULL);)",
            {"ФЛУКОНАЗОЛ", "ОМЕПРАЗОЛ"});
    EXPECT_EQ(Check(), Report(kP450Heading +
                              DrugItem("Омепразол",
                                       "<li>повышение концентрации (ингибирование изофермента CYP2C препаратом Флуконазол)</li>") +
                              kP450Close));
}

TEST_F(CheckTest, InhibitionCommentsComeBeforeInductionComments) {
    // Теофиллин's inhibition comments are written before its induction comment. The three
    // isoenzymes collected make qaun 3.
    TDataModule2& dm = Prepare(R"(INSERT INTO p450_1 VALUES
                                    ('Теофиллин', 'CYP1A2, CYP3A4, CYP2D6', '-', '-', NULL, NULL),
                                    ('Карбамазепин', '-', '-', 'CYP1A2', NULL, NULL),
                                    ('Кларитромицин', '-', 'CYP3A4', '-', NULL, NULL),
                                    ('Пароксетин', '-', 'CYP2D6', '-', NULL, NULL);)",
                               {"ТЕОФИЛЛИН", "КАРБАМАЗЕПИН", "КЛАРИТРОМИЦИН", "ПАРОКСЕТИН"});
    EXPECT_EQ(Check(), Report(kP450Heading +
                              DrugItem("Теофиллин",
                                       "<li>повышение концентрации (ингибирование изофермента CYP3A4 препаратом Кларитромицин)</li>"
                                       "<li>повышение концентрации (ингибирование изофермента CYP2D6 препаратом Пароксетин)</li>"
                                       "<li>понижение концентрации (индуцирование изофермента CYP1A2 препаратом Карбамазепин)</li>") +
                              kP450Close));
    EXPECT_EQ(dm.qaun, 3);
}

// ------------------------------------------------------------------ remarks

TEST_F(CheckTest, RemarksFollowOnlyForCommentedDrugsWithNothingBetweenThem) {
    // Мидазолам is commented, but its flag is '0', so its remark is left out. Кларитромицин's
    // remark is not shown because it is not commented. Each remark is written as "name:   text",
    // with nothing between entries.
    Prepare(R"(INSERT INTO p450_1 VALUES
                 ('Кларитромицин', '-', 'CYP3A4', '-', '1', 'Сильный ингибитор.'),
                 ('Аторвастатин', 'CYP3A4', '-', '-', '1', 'Риск миопатии.'),
                 ('Мидазолам', 'CYP3A4', '-', '-', '0', 'Не показывать.'),
                 ('Симвастатин', 'CYP3A4', '-', '-', '1', 'Противопоказан.');)",
            {"КЛАРИТРОМИЦИН", "АТОРВАСТАТИН", "МИДАЗОЛАМ", "СИМВАСТАТИН"});
    const std::string comment = "<li>повышение концентрации (ингибирование изофермента CYP3A4 препаратом Кларитромицин)</li>";
    EXPECT_EQ(Check(), Report(kP450Heading + DrugItem("Аторвастатин", comment) + "<br>" + DrugItem("Мидазолам", comment) +
                              "<br>" + DrugItem("Симвастатин", comment) + kP450Close + kRemarksTitle +
                              "Аторвастатин:   Риск миопатии.Симвастатин:   Противопоказан."));
}

// ------------------------------------------------------------------ the table between checks

TEST_F(CheckTest, EachCheckStartsFromAnEmptyTable) {
    // The first check collects CYP3A4. The second runs with only ВАРФАРИН on the list and must
    // find nothing, so nothing from the first check carries over.
    TDataModule2& dm = Prepare(R"(INSERT INTO p450_1 VALUES
                                    ('Кларитромицин', '-', 'CYP3A4', '-', NULL, NULL),
                                    ('Аторвастатин', 'CYP3A4', '-', '-', NULL, NULL),
                                    ('Варфарин', 'CYP2C9', '-', '-', NULL, NULL);)",
                               {"КЛАРИТРОМИЦИН", "АТОРВАСТАТИН"});
    Check();
    dm.strf1_1Groop->Clear();
    dm.strf1_1Groop->Add("ВАРФАРИН");
    EXPECT_EQ(Check(), Report(kP450NothingFound));
}

TEST_F(CheckTest, TwoRowsOfOneDrugFailTheCheck) {
    // Two rows for one listed drug must make Check throw.
    Prepare(R"(INSERT INTO p450_1 VALUES
                 ('Кларитромицин', 'CYP3A4', 'CYP3A4', '-', NULL, NULL),
                 ('Кларитромицин', 'CYP3A4', '-', 'CYP1A2', NULL, NULL);)",
            {"КЛАРИТРОМИЦИН"});
    EXPECT_THROW(Check(), dac::EDatabaseError);
}

// ------------------------------------------------------------------ both sections

TEST_F(CheckTest, WholeReportHoldsBothSections) {
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'Кларитромицин', 'Аторвастатин', 'Риск рабдомиолиза', NULL),
                 (2, 0, 'АТОРВАСТАТИН', NULL, 'Контроль КФК.', '*');
               INSERT INTO p450_1 VALUES
                 ('Кларитромицин', 'CYP3A4', 'CYP3A4', '-', '1', 'Ингибитор CYP3A4.'),
                 ('Аторвастатин', 'CYP3A4', '-', '-', '1', 'Субстрат CYP3A4.');)",
            {"АТОРВАСТАТИН", "КЛАРИТРОМИЦИН"});
    EXPECT_EQ(Check(),
              kHead + kSection1Open +
                  R"(<li> <font  size="6" color ="#B1AC0B" ><b> Кларитромицин + Аторвастатин</b></font> )"
                  R"(<font size="6" > => Риск рабдомиолиза</font>   </li>)"
                  "<br>Обратите внимание: Контроль КФК." +
                  kSection1Close + kP450Heading +
                  DrugItem("Аторвастатин",
                           "<li>повышение концентрации (ингибирование изофермента CYP3A4 препаратом Кларитромицин)</li>") +
                  kP450Close + kRemarksTitle + "Аторвастатин:   Субстрат CYP3A4.");
}

}  // namespace
