// The criteria sections birs1Execute to birs5Execute on small enciphered fixtures. Every
// expected section is typed out by hand, blank for blank.
#include <locale>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "tests/data/CheckFixture.h"
#include "data/Unit2_DT_Criteria.h"

namespace {

// ------------------------------------------------------------------ fixtures

// The subsection titles, by criterion type.
constexpr const char* kTitles = R"(
CREATE TABLE birs_opisanie (id INTEGER PRIMARY KEY, name TEXT);
INSERT INTO birs_opisanie VALUES
  (1, 'Препараты, которых следует избегать'),
  (2, 'Препараты при заболеваниях'),
  (3, 'Препараты с осторожностью'),
  (4, 'Взаимодействия препаратов'),
  (5, 'Дозы по клиренсу креатинина');
)";

// Shorthand for the columns of a birs row in the fixtures below.
#define BIRS "INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4, obosnovanie, recomen, kachestvo, sila, dop, num1, num2) VALUES "

const std::string kCriterion1Rows = std::string(kTitles) + BIRS R"(
  (1, 1, 'амитриптилин', NULL, NULL, NULL, 'О1', 'Р1', 'К1', 'С1', NULL, NULL, NULL),
  (2, 1, 'Амитриптилин', NULL, NULL, NULL, 'О2', 'Р2', 'К2', 'С2', NULL, NULL, NULL),
  (3, 1, 'АМИТРИПТИЛИН', NULL, NULL, NULL, 'О3', 'Р3', 'К3', 'С3', NULL, NULL, NULL),
  (4, 1, 'Дигоксин', NULL, NULL, NULL, 'О4', 'Р4', 'К4', 'С4', NULL, NULL, NULL),
  (5, 1, 'Нифедипин', NULL, NULL, NULL, 'О5', 'Р5', 'К5', NULL, NULL, NULL, NULL),
  (6, 3, 'Парацетамол', NULL, NULL, NULL, 'О6', 'Р6', 'К6', 'С6', NULL, NULL, NULL),
  (7, 1, 'Галоперидол', NULL, NULL, NULL, 'О7', 'Р7', 'К7', 'С7', NULL, NULL, NULL);
)";

const std::string kCriterion2Rows = std::string(kTitles) + BIRS R"(
  (10, 0, 'Диазепам', NULL, NULL, 'Бензодиазепины', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (11, 0, 'Лоразепам', NULL, NULL, 'Бензодиазепины', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (20, 2, 'Деменция', 'Бензодиазепины', NULL, NULL, 'О20', 'Р20', 'К20', 'С20', 'Д20', NULL, NULL),
  (21, 2, 'Падения', 'Золпидем', NULL, NULL, 'О21', 'Р21', 'К21', 'С21', NULL, NULL, NULL),
  (22, 2, 'Деменция', 'Золпидем', NULL, NULL, 'О22', 'Р22', 'К22', 'С22', NULL, NULL, NULL),
  (23, 2, 'Деменция', 'Золпидем', NULL, NULL, 'О23', 'Р23', 'К23', 'С23', NULL, NULL, NULL),
  (24, 1, 'Падения', 'Диазепам', NULL, NULL, 'О24', 'Р24', 'К24', 'С24', NULL, NULL, NULL);
)";

const std::string kCriterion3Rows = std::string(kTitles) + BIRS R"(
  (30, 0, 'Ибупрофен', NULL, NULL, 'НПВП', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (31, 3, 'НПВП', NULL, NULL, NULL, 'О31', 'Р31', 'К31', 'С31', 'Д31', NULL, NULL),
  (32, 3, 'нпвп', NULL, NULL, NULL, 'О32', 'Р32', 'К32', 'С32', NULL, NULL, NULL),
  (33, 3, 'Дигоксин', NULL, NULL, NULL, 'О33', 'Р33', 'К33', 'С33', NULL, NULL, NULL),
  (34, 1, 'Ибупрофен', NULL, NULL, NULL, 'О34', 'Р34', 'К34', 'С34', NULL, NULL, NULL);
)";

const std::string kCriterion4Rows = std::string(kTitles) + BIRS R"(
  (40, 4, 'Амиодарон', 'Варфарин', NULL, NULL, 'О40', 'Р40', 'К40', 'С40', NULL, NULL, NULL),
  (41, 4, 'Калий', 'ИАПФ', NULL, NULL, 'О41', 'Р41', 'К41', 'С41', NULL, NULL, NULL),
  (42, 0, 'Эналаприл', NULL, NULL, 'ИАПФ', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (43, 4, 'Варфарин', 'Амиодарон', NULL, NULL, 'О43', 'Р43', 'К43', 'С43', NULL, NULL, NULL),
  (44, 0, 'Амиодарон', 'Варфарин', 'Эффект', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
)";

// Amitriptyline has two rows of the anticholinergic group, diphenhydramine one; a row whose
// group is written in lower case does not count.
const std::string kAnticholinergicRows = std::string(kTitles) + BIRS R"(
  (50, 0, 'Амитриптилин', NULL, NULL, 'Антихолинергические', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51, 3, 'амитриптилин', NULL, NULL, 'Антихолинергические', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (52, 0, 'Дифенгидрамин', NULL, NULL, 'Антихолинергические', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (53, 0, 'Хлорпирамин', NULL, NULL, 'антихолинергические', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (54, 0, 'Атропин', NULL, NULL, 'Антихолинергические', NULL, NULL, NULL, NULL, NULL, NULL, NULL);
)";

const std::string kCriterion5Rows = std::string(kTitles) + BIRS R"(
  (60, 5, 'Дабигатран', '30', NULL, NULL, 'О60', 'Р60', 'К60', 'С60', NULL, 30, NULL),
  (61, 5, 'Спиронолактон', '50', NULL, NULL, 'О61', 'Р61', 'К61', 'С61', NULL, 50, NULL),
  (62, 5, 'Ривароксабан', '15', '29', NULL, 'О62', 'Р62', 'К62', 'С62', NULL, 15, 29),
  (63, 5, 'Ривароксабан', '50', NULL, NULL, 'О63', 'Р63', 'К63', 'С63', NULL, 50, NULL),
  (64, 5, 'Апиксабан', '15', '29', NULL, 'О64', 'Р64', 'К64', 'С64', NULL, 15, 29),
  (65, 5, 'Эдоксабан', '15', '50', NULL, 'О65', 'Р65', 'К65', NULL, NULL, 15, 50),
  (66, 5, 'Спиронолактон', '40', NULL, NULL, 'О66', 'Р66', 'К66', 'С66', NULL, 40, NULL),
  (67, 5, 'эдоксабан', '60', NULL, NULL, 'О67', 'Р67', 'К67', 'С67', NULL, 60, NULL);
)";

#undef BIRS

// ------------------------------------------------------------------ fixed pieces, by hand

const std::string kHeader10 =
    R"(<br> <br> <p align="center"> <font size="10" color ="#0000FF" >  <b> Критерии Бирса (рекомендации)"
    R"( Американской гериатрической ассоциации 2015 года). </b></font></p>  )";
const std::string kClose1 = " </p> </ul> ";
const std::string kClose2 = " </ul> </p> ";
const std::string kClose3 = " </ul> </p> ";
const std::string kClose4 = " </ul></p> ";
const std::string kClose5 = " </ul> </p>";

class CriteriaTest : public datatest::CheckTest {
protected:
    // Runs section `n` as a caller does, under the database lock.
    std::string Run(int n, const std::string& sss1, int h2 = 6, int h3 = 10) {
        TDataModule2& dm = Module();
        std::lock_guard lock(dm.DatabaseLock());
        switch (n) {
            case 1: return dm.birs1Execute(sss1, h2, h3).MyHtmls1;
            case 2: return dm.birs2Execute(sss1, h2, h3).MyHtmls1;
            case 3: return dm.birs3Execute(sss1, h2, h3).MyHtmls1;
            case 4: return dm.birs4Execute(sss1, h2, h3).MyHtmls1;
            default: return dm.birs5Execute(sss1, h2, h3).MyHtmls1;
        }
    }
};

// ------------------------------------------------------------------ criterion 1

TEST_F(CriteriaTest, Criterion1WithAnEmptyListWritesTheHeaderAndTheClosingOnly) {
    TDataModule2& dm = Prepare(kCriterion1Rows, {});
    EXPECT_EQ(Run(1, "S"), "S" + kHeader10 + " </p> </ul> ");
    EXPECT_EQ(dm.bi_num, 0);
}

TEST_F(CriteriaTest, Criterion1HeaderCarriesH3WhenNothingIsFound) {
    TDataModule2& dm = Prepare(kCriterion1Rows, {"ПАРАЦЕТАМОЛ"});
    EXPECT_EQ(Run(1, "S", 6, 12),
              R"(S<br> <br> <p align="center"> <font size="12" color ="#0000FF" >  <b> Критерии Бирса (рекомендации)"
              R"( Американской гериатрической ассоциации 2015 года). </b></font></p>   </p> </ul> )");
    EXPECT_EQ(dm.bi_num, 0);
}

TEST_F(CriteriaTest, Criterion1ThreeRowsOfOneDrugGiveOneItemFromTheFirst) {
    TDataModule2& dm = Prepare(kCriterion1Rows, {"АМИТРИПТИЛИН"});
    EXPECT_EQ(Run(1, "S"),
              "S" + kHeader10 +
                  R"(<p align="center">  <font color ="#00A0FF" > <b> 1) Препараты, которых следует избегать </b>  </font> </p> <p align="left"> <ul> )"
                  R"( <li> <font  size="6" color ="#B1AC0B" > <b> амитриптилин: </b> </font> О1 <b> Рекомендации по использованию: </b>Р1.)"
                  R"( <b> Качество доказательств: </b>К1. <b> Сила рекомендаций: </b>С1. </li> )"
                  " </p> </ul> ");
    EXPECT_EQ(dm.bi_num, 1);
}

TEST_F(CriteriaTest, Criterion1TwoFindingsShareOneTitle) {
    TDataModule2& dm = Prepare(kCriterion1Rows, {"ДИГОКСИН", "ПАРАЦЕТАМОЛ", "НИФЕДИПИН"});
    dm.bi_num = 2;  // sections before this one in the same check took two numbers
    EXPECT_EQ(Run(1, "S", 7),
              "S" + kHeader10 +
                  R"(<p align="center">  <font color ="#00A0FF" > <b> 3) Препараты, которых следует избегать </b>  </font> </p> <p align="left"> <ul> )"
                  R"( <li> <font  size="7" color ="#B1AC0B" > <b> Дигоксин: </b> </font> О4 <b> Рекомендации по использованию: </b>Р4.)"
                  R"( <b> Качество доказательств: </b>К4. <b> Сила рекомендаций: </b>С4. </li> )"
                  R"( <li> <font  size="7" color ="#B1AC0B" > <b> Нифедипин: </b> </font> О5 <b> Рекомендации по использованию: </b>Р5.)"
                  R"( <b> Качество доказательств: </b>К5. <b> Сила рекомендаций: </b>. </li> )"
                  " </p> </ul> ");
    EXPECT_EQ(dm.bi_num, 3);
}

TEST_F(CriteriaTest, FailingTitleQueryReachesTheCallerAndTakesNoNumber) {
    // No birs_opisanie: the title of the first finding cannot be read.
    TDataModule2& dm = Prepare(std::string(R"(INSERT INTO birs (id, tip_criteriya, mnn1) VALUES (1, 1, 'Дигоксин');)"),
                               {"ДИГОКСИН"});
    EXPECT_THROW(Run(1, "S"), dac::EDatabaseError);
    EXPECT_EQ(dm.bi_num, 0);
}

// ------------------------------------------------------------------ criterion 2

TEST_F(CriteriaTest, Criterion2WithAnEmptyDictionaryWritesTheClosingOnly) {
    TDataModule2& dm = Prepare(kCriterion2Rows, {"ЗОЛПИДЕМ"});
    EXPECT_EQ(Run(2, "S"), "S </ul> </p> ");
    EXPECT_EQ(dm.bi_num, 0);
}

TEST_F(CriteriaTest, Criterion2WithAnEmptyListWritesTheClosingOnly) {
    TDataModule2& dm = Prepare(kCriterion2Rows, {});
    dm.Dictionary->Add("Падения", true);
    EXPECT_EQ(Run(2, "S"), "S </ul> </p> ");
    EXPECT_EQ(dm.bi_num, 0);
}

TEST_F(CriteriaTest, Criterion2GoesByConditionThenByEntryWithGroupLabels) {
    TDataModule2& dm = Prepare(kCriterion2Rows, {"БЕНЗОДИАЗЕПИНЫ", "ДИАЗЕПАМ", "ЛОРАЗЕПАМ", "ЗОЛПИДЕМ"},
                               {{"ДИАЗЕПАМ", "БЕНЗОДИАЗЕПИНЫ"}, {"ЛОРАЗЕПАМ", "БЕНЗОДИАЗЕПИНЫ"}});
    dm.Dictionary->Add("падения", true);
    dm.Dictionary->Add("ДЕМЕНЦИЯ", false);
    EXPECT_EQ(Run(2, "S"),
              R"(S<p align="center">  <font color ="#00A0FF" > <b> 1) Препараты при заболеваниях </b>  </font> </p> <p align="left"> <ul> )"
              R"( <li> <font  size="6" color ="#B1AC0B" > <b> Падения + Золпидем. </b> </font> <b> Результат: </b>О21.)"
              R"( <b> Рекомендации: </b>Р21. <b> Качество доказательств: </b>К21. <b>Сила рекомендаций: </b>С21. </li> )"
              R"( <li> <font  size="6" color ="#B1AC0B" > <b> Деменция + Бензодиазепины (ДИАЗЕПАМ, ЛОРАЗЕПАМ). </b> </font> <b> Результат: </b>О20.)"
              R"( <b> Рекомендации: </b>Р20. <b> Качество доказательств: </b>К20. <b>Сила рекомендаций: </b>С20. </li> )"
              R"( <li> <font  size="6" color ="#B1AC0B" > <b> Деменция + Золпидем. </b> </font> <b> Результат: </b>О22.)"
              R"( <b> Рекомендации: </b>Р22. <b> Качество доказательств: </b>К22. <b>Сила рекомендаций: </b>С22. </li> )"
              " </ul> </p> ");
    EXPECT_EQ(dm.bi_num, 1);
}

// ------------------------------------------------------------------ criterion 3

TEST_F(CriteriaTest, Criterion3WithAnEmptyListWritesTheClosingOnly) {
    TDataModule2& dm = Prepare(kCriterion3Rows, {});
    EXPECT_EQ(Run(3, "S"), "S </ul> </p> ");
    EXPECT_EQ(dm.bi_num, 0);
}

TEST_F(CriteriaTest, Criterion3LabelsGroupsAndTakesUnderscoreAsAWildcard) {
    TDataModule2& dm = Prepare(kCriterion3Rows, {"ИБУПРОФЕН", "ДИКЛОФЕНАК", "НПВП", "ДИГОКСИ_"},
                               {{"ИБУПРОФЕН", "НПВП"}, {"ДИКЛОФЕНАК", "НПВП"}});
    EXPECT_EQ(Run(3, "S"),
              R"(S<p align="center">  <font color ="#00A0FF" > <b> 1) Препараты с осторожностью </b>  </font> </p> <p align="left"> <ul> )"
              R"( <li> <font  size="6" color ="#B1AC0B" > <b> НПВП (ДИКЛОФЕНАК, ИБУПРОФЕН). </b> </font> <b> Результат: </b> О31.)"
              R"( <b> Рекомендации: </b> Р31. <b>Качество доказательств:</b> К31. <b> Сила рекомендаций: </b> С31. </li> )"
              R"( <li> <font  size="6" color ="#B1AC0B" > <b> Дигоксин. </b> </font> <b> Результат: </b> О33.)"
              R"( <b> Рекомендации: </b> Р33. <b>Качество доказательств:</b> К33. <b> Сила рекомендаций: </b> С33. </li> )"
              " </ul> </p> ");
    EXPECT_EQ(dm.bi_num, 1);
}

// ------------------------------------------------------------------ criterion 4

TEST_F(CriteriaTest, Criterion4WithAnEmptyListWritesTheClosingOnly) {
    TDataModule2& dm = Prepare(kAnticholinergicRows, {});
    EXPECT_EQ(Run(4, "S"), "S </ul></p> ");
    EXPECT_EQ(dm.bi_num, 0);
}

TEST_F(CriteriaTest, Criterion4FindsReversedPairsAndLabelsGroups) {
    TDataModule2& dm = Prepare(kCriterion4Rows, {"ВАРФАРИН", "АМИОДАРОН", "ИАПФ", "ЭНАЛАПРИЛ", "КАЛИЙ"},
                               {{"ЭНАЛАПРИЛ", "ИАПФ"}});
    EXPECT_EQ(Run(4, "S"),
              R"(S<p align="center">  <font color ="#00A0FF" > <b> 1) Взаимодействия препаратов </b>  </font> </p> <p align="left"> <ul> )"
              R"( <li>  <b> <font  size="6" color ="#B1AC0B" >  Амиодарон + Варфарин </font></b> => О40.<b> Рекомендации: </b> Р40.)"
              R"( <b> Качество доказательств:</b> К40.<b> Сила рекомендаций: </b> С40. </li>)"
              R"( <li>  <b> <font  size="6" color ="#B1AC0B" >  Калий + ИАПФ (ЭНАЛАПРИЛ) </font></b> => О41.<b> Рекомендации: </b> Р41.)"
              R"( <b> Качество доказательств:</b> К41.<b> Сила рекомендаций: </b> С41. </li>)"
              " </ul></p> ");
    EXPECT_EQ(dm.bi_num, 1);
}

struct AnticholinergicCase {
    const char* name;
    std::vector<std::string> entries;
    std::string expected;
};

void PrintTo(const AnticholinergicCase& c, std::ostream* os) { *os << c.name; }

class Anticholinergic : public CriteriaTest, public ::testing::WithParamInterface<AnticholinergicCase> {};

TEST_P(Anticholinergic, ParagraphCountsRowsAndTakesNoTitle) {
    TDataModule2& dm = Prepare(kAnticholinergicRows, {});
    for (const std::string& entry : GetParam().entries) dm.strf1_1Groop->Add(entry);
    EXPECT_EQ(Run(4, "S"), GetParam().expected);
    EXPECT_EQ(dm.bi_num, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Criterion4, Anticholinergic,
    ::testing::Values(
        AnticholinergicCase{
            "OneEntryWithTwoRows",
            {"АМИТРИПТИЛИН"},
            R"(S </ul></p>  <ul> <li>  <b> <font  size="6" color ="#B1AC0B" > Наличие в перечне препаратов 2 антихолинергических)"
            R"( препаратов (АМИТРИПТИЛИН, АМИТРИПТИЛИН) </font></b> => Повышенный риск ухудшения когнитивных функций.<b> Рекомендации:)"
            R"( </b> Избегать применения, минимизировать количество антихолинергических лекарственных средств. <b> Качество)"
            R"( доказательств:</b> Средние.<b> Сила рекомендаций: </b> Сильные.</li> </ul>)"},
        AnticholinergicCase{
            "TwoEntriesWithOneRowEach",
            {"ДИФЕНГИДРАМИН", "АТРОПИН", "ХЛОРПИРАМИН"},
            R"(S </ul></p>  <ul> <li>  <b> <font  size="6" color ="#B1AC0B" > Наличие в перечне препаратов 2 антихолинергических)"
            R"( препаратов (ДИФЕНГИДРАМИН, АТРОПИН) </font></b> => Повышенный риск ухудшения когнитивных функций.<b> Рекомендации:)"
            R"( </b> Избегать применения, минимизировать количество антихолинергических лекарственных средств. <b> Качество)"
            R"( доказательств:</b> Средние.<b> Сила рекомендаций: </b> Сильные.</li> </ul>)"},
        AnticholinergicCase{"OneRowGivesNothing", {"ДИФЕНГИДРАМИН", "ХЛОРПИРАМИН"}, "S </ul></p> "}));

// ------------------------------------------------------------------ criterion 5

// Items of criterion 5, typed out for the fixture's rows.
const std::string kDabigatran =
    R"( <li>  <b> <font  size="6" color ="#B1AC0B" >  Дабигатран, клиренс креатинина менее  30 мл\мин.</font></b> )"
    R"( <b>Обоснование:</b> О60.<b> Рекомендации: </b> Р60. <b> Качество доказательств:</b> К60.<b> Сила рекомендаций: </b> С60. </li> )";
const std::string kSpironolactone =
    R"( <li>  <b> <font  size="6" color ="#B1AC0B" >  Спиронолактон, клиренс креатинина менее  50 мл\мин.</font></b> )"
    R"( <b>Обоснование:</b> О61.<b> Рекомендации: </b> Р61. <b> Качество доказательств:</b> К61.<b> Сила рекомендаций: </b> С61. </li> )";
const std::string kRivaroxaban =
    R"( <li>  <b> <font  size="6" color ="#B1AC0B" >  Ривароксабан, клиренс креатинина от  15 и до 29 мл\мин.</font></b> )"
    R"( <b>Обоснование:</b> О62.<b> Рекомендации: </b> Р62. <b> Качество доказательств:</b> К62.<b> Сила рекомендаций: </b> С62. </li> )";
const std::string kEdoxaban =
    R"( <li>  <b> <font  size="6" color ="#B1AC0B" >  Эдоксабан, клиренс креатинина от  15 и до 50 мл\мин.</font></b> )"
    R"( <b>Обоснование:</b> О65.<b> Рекомендации: </b> Р65. <b> Качество доказательств:</b> К65.<b> Сила рекомендаций: </b> . </li> )";
const std::string kTitle5 =
    R"(<p align="center">  <font color ="#00A0FF" > <b> 1) Дозы по клиренсу креатинина </b>  </font> </p> <p align="left"> <ul> )";

struct ClearanceCase {
    const char* name;
    const char* klir;
    std::string expected;
};

void PrintTo(const ClearanceCase& c, std::ostream* os) { *os << c.name; }

class Clearance : public CriteriaTest, public ::testing::WithParamInterface<ClearanceCase> {};

TEST_P(Clearance, ListsThresholdRowsStrictlyAndRangeRowsInclusively) {
    TDataModule2& dm =
        Prepare(kCriterion5Rows, {"ДАБИГАТРАН", "СПИРОНОЛАКТОН", "РИВАРОКСАБАН", "АПИКСАБАН", "ЭДОКСАБАН"});
    dm.klir = GetParam().klir;
    EXPECT_EQ(Run(5, "S", 6, 99), GetParam().expected);
    EXPECT_EQ(dm.bi_num, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Criterion5, Clearance,
    ::testing::Values(
        ClearanceCase{"At30", "30", "S" + kTitle5 + kSpironolactone + kEdoxaban + " </ul> </p>"},
        ClearanceCase{"At29", "29", "S" + kTitle5 + kDabigatran + kSpironolactone + kRivaroxaban + kEdoxaban + " </ul> </p>"},
        ClearanceCase{"At15", "15", "S" + kTitle5 + kDabigatran + kSpironolactone + kRivaroxaban + kEdoxaban + " </ul> </p>"},
        ClearanceCase{"At14", "14", "S" + kTitle5 + kDabigatran + kSpironolactone + " </ul> </p>"},
        ClearanceCase{"AtFractionAboveTheRange", "29.5", "S" + kTitle5 + kDabigatran + kSpironolactone + kEdoxaban + " </ul> </p>"},
        ClearanceCase{"WithBlanksAround", " 15 ", "S" + kTitle5 + kDabigatran + kSpironolactone + kRivaroxaban + kEdoxaban + " </ul> </p>"}));

TEST_F(CriteriaTest, Criterion5WithAnEmptyListLooksNotAtTheClearance) {
    TDataModule2& dm = Prepare(kCriterion5Rows, {});
    dm.klir = "не число";
    EXPECT_EQ(Run(5, "S"), "S </ul> </p>");
    EXPECT_EQ(dm.bi_num, 0);
}

TEST_F(CriteriaTest, Criterion5WithoutMatchingRowsWritesTheClosingOnly) {
    TDataModule2& dm = Prepare(kCriterion5Rows, {"ПАРАЦЕТАМОЛ", "АПИКСАБАН"});
    dm.klir = "20";
    EXPECT_EQ(Run(5, "S"), "S </ul> </p>");
    EXPECT_EQ(dm.bi_num, 0);
}

TEST_F(CriteriaTest, Criterion5GivesAnEntryOneItemAtMost) {
    // "%" would match every row; the first threshold row reported narrows the range queries to
    // its own drug.
    TDataModule2& dm = Prepare(kCriterion5Rows, {"%"});
    dm.klir = "20";
    EXPECT_EQ(Run(5, "S"), "S" + kTitle5 + kDabigatran + " </ul> </p>");
}

class BadClearance : public CriteriaTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadClearance, FailsAtTheFirstThresholdQueryWithAClearMessage) {
    TDataModule2& dm = Prepare(kCriterion5Rows, {"ДАБИГАТРАН"});
    dm.klir = GetParam();
    try {
        Run(5, "S");
        FAIL() << "no failure for '" << GetParam() << "'";
    } catch (const rtl::EConvertError& e) {
        EXPECT_NE(std::string(e.what()).find("creatinine clearance '" + std::string(GetParam()) + "'"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(dm.bi_num, 0);
}

INSTANTIATE_TEST_SUITE_P(Criterion5, BadClearance, ::testing::Values("", "abc", "29,5", "inf", "nan", "0x1E", "1e"));

// ------------------------------------------------------------------ the clearance as a number

struct NumberCase {
    const char* text;
    double value;
};

class ClearanceNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ClearanceNumber, ReadsADecimalNumberWithAPoint) {
    EXPECT_DOUBLE_EQ(criteria::ClearanceValue(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Valid, ClearanceNumber,
                         ::testing::Values(NumberCase{"30", 30}, NumberCase{"29.5", 29.5}, NumberCase{" 15\t", 15},
                                           NumberCase{"+15", 15}, NumberCase{"-1", -1}, NumberCase{".5", 0.5},
                                           NumberCase{"5.", 5}, NumberCase{"1e1", 10}, NumberCase{"2.5E-1", 0.25}));

class NotAClearanceNumber : public ::testing::TestWithParam<const char*> {};

TEST_P(NotAClearanceNumber, IsRejected) { EXPECT_THROW(criteria::ClearanceValue(GetParam()), rtl::EConvertError); }

INSTANTIATE_TEST_SUITE_P(Invalid, NotAClearanceNumber,
                         ::testing::Values("", " ", ".", "+", "29,5", "1 2", "--1", "+-1", "1e", "1e+", "0x10",
                                           "inf", "nan", "30 мл", "тридцать"));

TEST(ClearanceNumberLocale, IgnoresADecimalCommaLocale) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    EXPECT_DOUBLE_EQ(criteria::ClearanceValue("29.5"), 29.5);
    EXPECT_THROW(criteria::ClearanceValue("29,5"), rtl::EConvertError);
    std::locale::global(previous);
}

// ------------------------------------------------------------------ sections in one check

TEST_F(CriteriaTest, NumbersRunOnFromSectionToSectionOfOneCheck) {
    const std::string rows = kCriterion2Rows + R"(
INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4, obosnovanie, recomen, kachestvo, sila, dop, num1, num2) VALUES
  (33, 3, 'Дигоксин', NULL, NULL, NULL, 'О33', 'Р33', 'К33', 'С33', NULL, NULL, NULL),
  (60, 5, 'Дабигатран', '30', NULL, NULL, 'О60', 'Р60', 'К60', 'С60', NULL, 30, NULL);
)";
    TDataModule2& dm = Prepare(rows, {"ЗОЛПИДЕМ", "ДИГОКСИН", "ДАБИГАТРАН"});
    dm.Dictionary->Add("Падения", true);
    dm.klir = "20";
    dm.bi_num = 0;  // as the check run leaves it

    std::string report = "S";
    for (int n = 1; n <= 5; ++n) report = Run(n, report);

    EXPECT_EQ(report,
              "S" + kHeader10 + " </p> </ul> " +
                  R"(<p align="center">  <font color ="#00A0FF" > <b> 1) Препараты при заболеваниях </b>  </font> </p> <p align="left"> <ul> )"
                  R"( <li> <font  size="6" color ="#B1AC0B" > <b> Падения + Золпидем. </b> </font> <b> Результат: </b>О21.)"
                  R"( <b> Рекомендации: </b>Р21. <b> Качество доказательств: </b>К21. <b>Сила рекомендаций: </b>С21. </li> )"
                  " </ul> </p> "
                  R"(<p align="center">  <font color ="#00A0FF" > <b> 2) Препараты с осторожностью </b>  </font> </p> <p align="left"> <ul> )"
                  R"( <li> <font  size="6" color ="#B1AC0B" > <b> Дигоксин. </b> </font> <b> Результат: </b> О33.)"
                  R"( <b> Рекомендации: </b> Р33. <b>Качество доказательств:</b> К33. <b> Сила рекомендаций: </b> С33. </li> )"
                  " </ul> </p> "
                  " </ul></p> "
                  R"(<p align="center">  <font color ="#00A0FF" > <b> 3) Дозы по клиренсу креатинина </b>  </font> </p> <p align="left"> <ul> )" +
                  kDabigatran + " </ul> </p>");
    EXPECT_EQ(dm.bi_num, 3);
}

}  // namespace
