// Section I of the check: pairs, the QT warning and the notes on single drugs. Each expected
// report is typed out by hand; section II is its "nothing found" form unless a test says otherwise.
#include <ostream>
#include <string>

#include "platform/dac/DAError.h"
#include "tests/data/CheckFixture.h"

namespace {

using namespace datatest;

// Wraps the given items in section I's opening and closing tags and appends section II in its
// "nothing found" form. The items are joined as raw text, so each expected item must match the
// output byte for byte, doubled spaces included.
std::string Report(const std::string& section1Items) {
    return kHead + kSection1Open + section1Items + kSection1Close + kP450NothingFound;
}

std::string ReportWithNothingFound() { return kHead + kSection1Empty + kP450NothingFound; }

// This is the fixed ending of every expected QT warning. Each test types the warning's head with
// its count and drug names, and this text closes that same list item.
const char* const kQtWarningTail =
    R"( способными увеличивать продолжительность интервала QT, должен основываться на тщательной оценке для )"
    R"(каждого пациента соотношения ожидаемой пользы и потенциального риска (возможность возрастания риска )"
    R"(развития желудочковой "пируэтной" тахикардии), при применении таких комбинаций необходимо постоянно )"
    R"(контролировать ЭКГ пациентов (для выявления удлинения интервала QT), содержание калия и магния в крови. </li> )";

// ------------------------------------------------------------------ pairs

TEST_F(CheckTest, NothingFoundGivesTheEmptyListAndItsParagraph) {
    // The pair exists, but neither of its drugs is on the user's list, so there is nothing to
    // report.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'Дигоксин', 'Верапамил', 'Рост концентрации дигоксина', NULL);)",
            {"АМИОДАРОН", "КЛАРИТРОМИЦИН", "ВАРФАРИН"});
    EXPECT_EQ(Check(), ReportWithNothingFound());
}

TEST_F(CheckTest, OneEntryListWritesItsNoteAndNoPair) {
    // Row 1 pairs the drug with itself, and a one-entry list has no second entry to pair with, so
    // the row gives nothing. Row 2 has no mnn2 and '*' in pole4, so it is read as a note and
    // written after "Обратите внимание: ".
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'АМИОДАРОН', 'АМИОДАРОН', 'не пара', NULL),
                 (2, 0, 'АМИОДАРОН', NULL, 'Контроль ЭКГ.', '*');)",
            {"АМИОДАРОН"});
    EXPECT_EQ(Check(), Report("<br>Обратите внимание: Контроль ЭКГ."));
}

TEST_F(CheckTest, PairStoredInTheOppositeOrderIsNamedInTheRowsOrder) {
    // The row stores Кларитромицин first, but the user's list has Амиодарон first. The pair still
    // matches, and the item names the drugs in the row's order.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'Кларитромицин', 'Амиодарон', 'Риск аритмии', NULL);)",
            {"АМИОДАРОН", "КЛАРИТРОМИЦИН"});
    EXPECT_EQ(Check(), Report(R"(<li> <font  size="6" color ="#B1AC0B" ><b> Кларитромицин + Амиодарон</b></font> )"
                              R"(<font size="6" > => Риск аритмии</font>   </li>)"));
}

TEST_F(CheckTest, SeveralRowsForOnePairGiveOneItemFromTheFirstRow) {
    // These rows hold the same pair in both orders. Only row 1's effect is written, so repeated
    // rows never give repeated items.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'Амиодарон', 'Кларитромицин', 'Первая строка', NULL),
                 (2, 0, 'Кларитромицин', 'Амиодарон', 'Вторая строка', NULL),
                 (3, 0, 'Амиодарон', 'Кларитромицин', 'Третья строка', NULL);)",
            {"АМИОДАРОН", "КЛАРИТРОМИЦИН"});
    EXPECT_EQ(Check(), Report(R"(<li> <font  size="6" color ="#B1AC0B" ><b> Амиодарон + Кларитромицин</b></font> )"
                              R"(<font size="6" > => Первая строка</font>   </li>)"));
}

TEST_F(CheckTest, RowsOfAnotherCriterionTypeAreNoInteraction) {
    // Both names match, but the row's tip_criteriya is 4 rather than 0, so it is not taken as a
    // pair.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 4, 'Амиодарон', 'Кларитромицин', 'критерий', NULL);)",
            {"АМИОДАРОН", "КЛАРИТРОМИЦИН"});
    EXPECT_EQ(Check(), ReportWithNothingFound());
}

TEST_F(CheckTest, FirstLetterOfEachNameIsCapitalisedAndTheRestKept) {
    // The stored names are lower case, Cyrillic and Latin, while the list is upper case, so pairs
    // match without regard to case. Output capitalises only the first letter of the whole name, so
    // "warfarin sodium" becomes "Warfarin sodium".
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'амиодарона гидрохлорид', 'warfarin sodium', 'Рост МНО', NULL);)",
            {"WARFARIN SODIUM", "АМИОДАРОНА ГИДРОХЛОРИД"});
    EXPECT_EQ(Check(), Report(R"(<li> <font  size="6" color ="#B1AC0B" ><b> Амиодарона гидрохлорид + Warfarin sodium</b></font> )"
                              R"(<font size="6" > => Рост МНО</font>   </li>)"));
}

TEST_F(CheckTest, NamesWithQuotesAreComparedAsBoundValues) {
    // The SQL doubles the apostrophe, while the list entry holds a plain apostrophe and double
    // quotes. The match must still succeed, and the effect's HTML comes out unescaped.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'Д''Арбо "Форте"', 'Аспирин', '<i>как есть</i>', NULL);)",
            {"Д'АРБО \"ФОРТЕ\"", "АСПИРИН"});
    EXPECT_EQ(Check(), Report(R"(<li> <font  size="6" color ="#B1AC0B" ><b> Д'Арбо "Форте" + Аспирин</b></font> )"
                              R"(<font size="6" > => <i>как есть</i></font>   </li>)"));
}

TEST_F(CheckTest, TheItemSizeIsTheOneGiven) {
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'Амиодарон', 'Кларитромицин', 'Риск', NULL);)",
            {"АМИОДАРОН", "КЛАРИТРОМИЦИН"});
    // The argument to Check sets both font sizes of the item. Tests that call Check() with no
    // argument expect size 6.
    EXPECT_EQ(Check(12), Report(R"(<li> <font  size="12" color ="#B1AC0B" ><b> Амиодарон + Кларитромицин</b></font> )"
                                R"(<font size="12" > => Риск</font>   </li>)"));
}

TEST_F(CheckTest, EveryPairIsExaminedOnceInListOrder) {
    // Row ids run opposite to the output order. Items follow the list's pairs (А,Б), (А,В), (Б,В),
    // and each item names its drugs in its row's order.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'В', 'Б', 'вб', NULL),
                 (2, 0, 'А', 'В', 'ав', NULL),
                 (3, 0, 'Б', 'А', 'ба', NULL);)",
            {"А", "Б", "В"});
    EXPECT_EQ(Check(), Report(R"(<li> <font  size="6" color ="#B1AC0B" ><b> Б + А</b></font> <font size="6" > => ба</font>   </li>)"
                              R"(<li> <font  size="6" color ="#B1AC0B" ><b> А + В</b></font> <font size="6" > => ав</font>   </li>)"
                              R"(<li> <font  size="6" color ="#B1AC0B" ><b> В + Б</b></font> <font size="6" > => вб</font>   </li>)"));
}

// ------------------------------------------------------------------ a drug and its own group

struct OwnGroupCase {
    // This value is also used as the parameterised test's name.
    const char* name;
    // Chooses whether the drug or its group comes first in the user's list.
    bool drugFirst;
    int groupRowType;  // criterion type of the group-membership row
    // Says whether the case expects the pair item or the empty section.
    bool itemWritten;
};

// gtest prints only the case name when it reports a failure.
void PrintTo(const OwnGroupCase& c, std::ostream* os) { *os << c.name; }

class OwnGroupTest : public CheckTest, public ::testing::WithParamInterface<OwnGroupCase> {};

TEST_P(OwnGroupTest, PairOfADrugAndItsOwnGroup) {
    const OwnGroupCase& c = GetParam();
    // Row 1 pairs the drug with its own group. Row 2 makes the drug a member of that group, using
    // the criterion type under test.
    const std::string rows =
        "INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES "
        "(1, 0, 'Варфарин', 'Антикоагулянты', 'Риск кровотечения', NULL), "
        "(2, " + std::to_string(c.groupRowType) + ", 'Варфарин', '$', NULL, 'Антикоагулянты');";
    // The membership passed as the third argument is the same in both branches; only the order of
    // the user's list changes.
    if (c.drugFirst)
        Prepare(rows, {"ВАРФАРИН", "АНТИКОАГУЛЯНТЫ"}, {{"ВАРФАРИН", "АНТИКОАГУЛЯНТЫ"}});
    else
        Prepare(rows, {"АНТИКОАГУЛЯНТЫ", "ВАРФАРИН"}, {{"ВАРФАРИН", "АНТИКОАГУЛЯНТЫ"}});
    if (c.itemWritten)
        EXPECT_EQ(Check(), Report(R"(<li> <font  size="6" color ="#B1AC0B" ><b> Варфарин + Антикоагулянты (ВАРФАРИН)</b></font> )"
                                  R"(<font size="6" > => Риск кровотечения</font>   </li>)"));
    else
        EXPECT_EQ(Check(), ReportWithNothingFound());
}

// Of the four cases, only group-first order with a type-5 membership row writes the item.
// Drug-first order gives nothing with either row type.
INSTANTIATE_TEST_SUITE_P(
    Orders, OwnGroupTest,
    ::testing::Values(OwnGroupCase{"DrugFirstTypeZero", true, 0, false},
                      OwnGroupCase{"DrugFirstOtherType", true, 5, false},
                      OwnGroupCase{"GroupFirstTypeZero", false, 0, false},
                      OwnGroupCase{"GroupFirstOtherType", false, 5, true}),
    [](const ::testing::TestParamInfo<OwnGroupCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ group expansion

TEST_F(CheckTest, GroupIsFollowedByTheUsersMembersInParentheses) {
    // Симвастатин's membership names the group in lower case, and Ловастатин is on neither list.
    // АТОРВАСТАТИН appears twice in the third argument, yet the expected expansion names each
    // member once, in first-seen order, and leaves Ловастатин out.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'Ритонавир', 'Статины', 'Миопатия', NULL),
                 (2, 5, 'Аторвастатин', '$', NULL, 'Статины'),
                 (3, 5, 'Симвастатин', '$', NULL, 'статины'),
                 (4, 5, 'Ловастатин', '$', NULL, 'Статины');)",
            {"РИТОНАВИР", "АТОРВАСТАТИН", "СИМВАСТАТИН", "СТАТИНЫ"},
            {{"АТОРВАСТАТИН", "СТАТИНЫ"}, {"СИМВАСТАТИН", "СТАТИНЫ"}, {"АТОРВАСТАТИН", "СТАТИНЫ"}});
    EXPECT_EQ(Check(), Report(R"(<li> <font  size="6" color ="#B1AC0B" ><b> Ритонавир + Статины (АТОРВАСТАТИН, СИМВАСТАТИН)</b></font> )"
                              R"(<font size="6" > => Миопатия</font>   </li>)"));
}

TEST_F(CheckTest, GroupWithoutMembersAmongTheUsersDrugsReadsAsItsName) {
    // The third argument holds only an unrelated membership, so the group is written with no
    // parentheses.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'Ритонавир', 'Статины', 'Миопатия', NULL),
                 (2, 5, 'Аторвастатин', '$', NULL, 'Статины');)",
            {"РИТОНАВИР", "СТАТИНЫ"}, {{"ВАРФАРИН", "АНТИКОАГУЛЯНТЫ"}});
    EXPECT_EQ(Check(), Report(R"(<li> <font  size="6" color ="#B1AC0B" ><b> Ритонавир + Статины</b></font> )"
                              R"(<font size="6" > => Миопатия</font>   </li>)"));
}

TEST_F(CheckTest, GroupExpansionAloneNamesTheMembers) {
    TDataModule2& dm = Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                                    (1, 5, 'Аторвастатин', '$', NULL, 'Статины');)",
                               {}, {{"АТОРВАСТАТИН", "СТАТИНЫ"}});
    // The module's database lock is held for the direct GroupExpansion calls below.
    std::lock_guard lock(dm.DatabaseLock());
    // The group name comes back exactly as passed, case included, followed by its members.
    EXPECT_EQ(dm.GroupExpansion("Статины"), "Статины (АТОРВАСТАТИН)");
    EXPECT_EQ(dm.GroupExpansion("статины"), "статины (АТОРВАСТАТИН)");
    // A member name or an empty string comes back unchanged, with no parentheses.
    EXPECT_EQ(dm.GroupExpansion("Аторвастатин"), "Аторвастатин");
    EXPECT_EQ(dm.GroupExpansion(""), "");
}

// ------------------------------------------------------------------ QT warning

TEST_F(CheckTest, OneQtRowGivesNoWarning) {
    // Two QT rows exist, but only Амиодарон is on the list, and one match is not enough for the
    // warning.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'Амиодарон', NULL, NULL, 'Препараты удлиняющие QT'),
                 (2, 0, 'Левофлоксацин', NULL, NULL, 'Препараты удлиняющие QT');)",
            {"АМИОДАРОН", "ВАРФАРИН"});
    EXPECT_EQ(Check(), ReportWithNothingFound());
}

TEST_F(CheckTest, OneDrugWithTwoQtRowsCountsRows) {
    // The second row differs only in case and still matches. The warning counts matching rows, not
    // distinct drugs, so it reads "2 препаратов" and names АМИОДАРОН twice.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'Амиодарон', NULL, NULL, 'Препараты удлиняющие QT'),
                 (2, 0, 'амиодарон', NULL, NULL, 'Препараты удлиняющие QT');)",
            {"АМИОДАРОН", "ВАРФАРИН"});
    EXPECT_EQ(Check(), Report(std::string(R"(  <li>  <b> <font  size="6" color ="#B1AC0B" > Совместный приём 2 препаратов )")
                              + R"(( АМИОДАРОН, АМИОДАРОН) </font></b> )" + kQtWarningTail));
}

TEST_F(CheckTest, QtWarningListsTheDrugsInUpperCaseAfterABlank) {
    // Row 2 has type 3, and row 3 spells pole4 with a lower-case first letter; neither counts. The
    // other three are counted and named in upper case, in row order, after "( ".
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'Левофлоксацин', NULL, NULL, 'Препараты удлиняющие QT'),
                 (2, 3, 'Амиодарон', NULL, NULL, 'Препараты удлиняющие QT'),
                 (3, 0, 'Галоперидол', NULL, NULL, 'препараты удлиняющие QT'),
                 (4, 0, 'hydroxychloroquine', NULL, NULL, 'Препараты удлиняющие QT'),
                 (5, 0, 'Азитромицин', NULL, NULL, 'Препараты удлиняющие QT');)",
            {"АМИОДАРОН", "ГАЛОПЕРИДОЛ", "ЛЕВОФЛОКСАЦИН", "HYDROXYCHLOROQUINE", "АЗИТРОМИЦИН"});
    EXPECT_EQ(Check(), Report(std::string(R"(  <li>  <b> <font  size="6" color ="#B1AC0B" > Совместный приём 3 препаратов )")
                              + R"(( ЛЕВОФЛОКСАЦИН, HYDROXYCHLOROQUINE, АЗИТРОМИЦИН) </font></b> )" + kQtWarningTail));
}

// ------------------------------------------------------------------ notes on single drugs

TEST_F(CheckTest, NoteIsFoundByPrefixAndOnlyTheFirstIsWritten) {
    // Row 1's name starts with the list entry АМИОДАРОН, so it matches by prefix. Row 2 matches
    // too, but only each drug's first note is written. Row 3 has "**" in pole4, so it is not a
    // note.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'АМИОДАРОНА ГИДРОХЛОРИД', NULL, 'Первая заметка.', '*'),
                 (2, 0, 'АМИОДАРОН', NULL, 'Вторая заметка.', '*'),
                 (3, 0, 'ВАРФАРИН', NULL, 'Не заметка.', '**');)",
            {"ВАРФАРИН", "АМИОДАРОН"});
    EXPECT_EQ(Check(), Report("<br>Обратите внимание: Первая заметка."));
}

TEST_F(CheckTest, NotesMatchCyrillicOnlyInTheSameCaseAndLatinInAnyCase) {
    // 'Амиодарон' does not match АМИОДАРОН, while 'warfarin' does match WARFARIN. Each written
    // note is preceded by "<br>", in list order.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'Амиодарон', NULL, 'Кириллица в другом регистре.', '*'),
                 (2, 0, 'warfarin', NULL, 'Латиница в другом регистре.', '*'),
                 (3, 0, 'ДИГОКСИН', NULL, 'Тот же регистр.', '*');)",
            {"АМИОДАРОН", "WARFARIN", "ДИГОКСИН"});
    EXPECT_EQ(Check(), Report("<br>Обратите внимание: Латиница в другом регистре."
                              "<br>Обратите внимание: Тот же регистр."));
}

// A combination name ending in "+" leaves an empty entry in the working list: it names no drug,
// so it neither pairs with the rows whose partner is empty nor picks up some other drug's note.
TEST_F(CheckTest, EmptyEntryTakesPartInNoPairAndFindsNoNote) {
    // The QT row matches only АМИОДАРОН, too few for a warning, and ДИГОКСИН is not on the list.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'АМИОДАРОН', NULL, 'Строка без пары.', 'Препараты удлиняющие QT'),
                 (2, 0, 'ДИГОКСИН', NULL, 'Заметка о дигоксине.', '*');)",
            {"АМИОДАРОН+", "АМИОДАРОН", ""});
    EXPECT_EQ(Check(), ReportWithNothingFound());
}

// ------------------------------------------------------------------ the whole section

TEST_F(CheckTest, PairsComeFirstThenTheQtWarningThenTheNotes) {
    // Row 1's note is skipped because 'Амиодарон' differs in case from the list's Cyrillic entry.
    // The QT warning names its drugs in row order, and Check(8) sets size 8 on both the pair and
    // the warning.
    Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                 (1, 0, 'Амиодарон', NULL, 'Заметка об амиодароне.', '*'),
                 (2, 0, 'Амиодарон', NULL, NULL, 'Препараты удлиняющие QT'),
                 (3, 0, 'Азитромицин', NULL, NULL, 'Препараты удлиняющие QT'),
                 (4, 0, 'Азитромицин', 'Амиодарон', 'Удлинение QT', NULL),
                 (5, 0, 'АЗИТРОМИЦИН', NULL, 'Заметка об азитромицине.', '*');)",
            {"АМИОДАРОН", "АЗИТРОМИЦИН"});
    EXPECT_EQ(Check(8),
              Report(std::string(R"(<li> <font  size="8" color ="#B1AC0B" ><b> Азитромицин + Амиодарон</b></font> )")
                     + R"(<font size="8" > => Удлинение QT</font>   </li>)"
                     + R"(  <li>  <b> <font  size="8" color ="#B1AC0B" > Совместный приём 2 препаратов )"
                     + R"(( АМИОДАРОН, АЗИТРОМИЦИН) </font></b> )" + kQtWarningTail
                     + "<br>Обратите внимание: Заметка об азитромицине."));
}

TEST_F(CheckTest, QaunIsResetWhenSectionOneEnds) {
    // A finding in section I does not hide section II's paragraph that nothing was found there.
    TDataModule2& dm = Prepare(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                                    (1, 0, 'А', 'Б', 'аб', NULL);)",
                               {"А", "Б"});
    EXPECT_EQ(Check(), Report(R"(<li> <font  size="6" color ="#B1AC0B" ><b> А + Б</b></font> <font size="6" > => аб</font>   </li>)"));
    EXPECT_EQ(dm.qaun, 0);
}

// ------------------------------------------------------------------ failures reach the caller

TEST_F(CheckTest, AMissingTemporaryTableFailsTheCheck) {
    // UseDatabase loads only the rows, and the test fills the user's list by hand. The group pair
    // then has no membership data to expand, and the database error must reach the caller.
    TDataModule2& dm = UseDatabase(R"(INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4) VALUES
                                        (1, 0, 'Ритонавир', 'Статины', 'Миопатия', NULL),
                                        (2, 5, 'Аторвастатин', '$', NULL, 'Статины');)");
    dm.strf1_1Groop->Add("РИТОНАВИР");
    dm.strf1_1Groop->Add("СТАТИНЫ");
    EXPECT_THROW(Check(), dac::EDatabaseError);  // vrem_for_grupp was never made
}

TEST_F(CheckTest, AMissingTableFailsTheCheck) {
    // p450_1 is dropped by the statement given here. Both scripts are then run directly, so
    // section II's query fails, and the error must come out of Check.
    TDataModule2& dm = UseDatabase("DROP TABLE p450_1;");
    dm.LiteScript1->Execute();
    dm.LiteScript2->Execute();
    dm.strf1_1Groop->Add("АМИОДАРОН");
    EXPECT_THROW(Check(), dac::EDatabaseError);
}

}  // namespace
