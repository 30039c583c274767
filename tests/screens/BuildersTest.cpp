// The main screen's own section builders A_birs0Execute to A_birs5Execute, on small enciphered
// fixtures, each against its data-module twin and with what sets it apart typed out by hand.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <mutex>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "InfoScreensFixture.h"
#include "data/SectionBuilders.h"
#include "screens/Unit1.h"

namespace infotest {
namespace {

constexpr const char* kCheckSchema = R"(
CREATE TABLE birs (
  id INTEGER PRIMARY KEY, tip_criteriya INTEGER NOT NULL, mnn1 TEXT, mnn2 TEXT, effect TEXT, pole4 TEXT,
  obosnovanie TEXT, recomen TEXT, kachestvo TEXT, sila TEXT, dop TEXT, num1 NUMERIC, num2 NUMERIC);
CREATE TABLE birs_opisanie (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
INSERT INTO birs_opisanie VALUES
  (1, 'Препараты, которых следует избегать'), (2, 'Препараты при заболеваниях'),
  (3, 'Препараты с осторожностью'), (4, 'Взаимодействия препаратов'), (5, 'Дозы по клиренсу креатинина');
CREATE TABLE p450_1 (LS TEXT, metabol TEXT, inhibitor TEXT, inductor TEXT, inf TEXT, inf_text TEXT);
)";

#define BIRS "INSERT INTO birs (id, tip_criteriya, mnn1, mnn2, effect, pole4, obosnovanie, recomen, kachestvo, sila, dop, num1, num2) VALUES "

// Something for every part of every section: pairs (one through a group), the QT warning, a
// note, inhibition and induction with remarks, and a finding of each criterion.
const std::string kRichRows = std::string(kCheckSchema) + BIRS R"(
  (1, 0, 'Амиодарон', 'Варфарин', 'Усиление антикоагулянтного эффекта', '0', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (2, 0, 'НПВП', 'варфарин', 'Риск <b>кровотечения</b>', '0', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (3, 0, 'Ибупрофен', NULL, NULL, 'НПВП', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (4, 0, 'Амиодарон', NULL, NULL, 'Препараты удлиняющие QT', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (5, 0, 'Галоперидол', NULL, NULL, 'Препараты удлиняющие QT', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (6, 0, 'ДИГОКСИН', NULL, 'Контроль концентрации', '*', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (10, 1, 'Амитриптилин', NULL, NULL, NULL, 'О10', 'Р10', 'К10', 'С10', NULL, NULL, NULL),
  (11, 1, 'Дигоксин', NULL, NULL, NULL, 'О11', 'Р11', 'К11', 'С11', NULL, NULL, NULL),
  (20, 2, 'Деменция', 'НПВП', NULL, NULL, 'О20', 'Р20', 'К20', 'С20', 'Д20', NULL, NULL),
  (30, 3, 'НПВП', NULL, NULL, NULL, 'О30', 'Р30', 'К30', 'С30', NULL, NULL, NULL),
  (40, 4, 'Амиодарон', 'Варфарин', NULL, NULL, 'О40', 'Р40', 'К40', 'С40', NULL, NULL, NULL),
  (50, 0, 'Амитриптилин', NULL, NULL, 'Антихолинергические', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (51, 0, 'Галоперидол', NULL, NULL, 'Антихолинергические', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
  (60, 5, 'Дабигатран', '30', NULL, NULL, 'О60', 'Р60', 'К60', 'С60', NULL, 30, NULL);
INSERT INTO p450_1 VALUES
  ('Амиодарон', 'CYP3A4', 'CYP2C9, CYP3A4', '-', '1', 'Ингибирует многие изоферменты.'),
  ('Варфарин', 'CYP2C9, cyp3a4', '-', '-', NULL, NULL),
  ('Галоперидол', 'CYP2D6', '-', 'CYP3A4', '1', 'Ремарка.');
)";

#undef BIRS

const std::initializer_list<std::string> kRichList = {"АМИОДАРОН",    "ВАРФАРИН",    "ИБУПРОФЕН", "НПВП",
                                                       "ДИГОКСИН",     "АМИТРИПТИЛИН", "ГАЛОПЕРИДОЛ", "ДАБИГАТРАН"};
const std::initializer_list<std::pair<std::string, std::string>> kRichGroups = {{"ИБУПРОФЕН", "НПВП"}};

const std::string kHead = "<html><body> HEAD ";

// What the main screen's copy writes where the data module's writes otherwise.
const std::string kInteractionsNotFound =
    R"(<p align="center">  <font color ="#e67e6a" > <b> В данной версии базы данных взаимодействий не найдено, )"
    R"(но это не означает, что их достоверно нет.  Согласуйте с инструкций к препаратам! </b>  </font> </p>)";
const std::string kP450NotFound =
    R"(<p align="center">  <font color ="#00A0FF" > <b> Взаимодействия на уровне цитохрома P450.</b> </font> </p>)"
    R"(<p align="center">  <font color ="#e67e6a" > <b> В данной версии базы данных взаимодействия на уровне )"
    R"(цитохрома P450 не найдено, но это не означает, что их достоверно нет.  Согласуйте с инструкций к препаратам!)"
    R"( </b>  </font> </p>)";
const std::string kModuleSentence1 =
    " взаимодействий не найдено, но это не означает, что их достоверно нет.  Согласуйте с инструкциями к препаратам!";
const std::string kScreenSentence1 =
    " взаимодействий не найдено, но это не означает, что их достоверно нет.  Согласуйте с инструкций к препаратам!";
const std::string kModuleSentence2 =
    " взаимодействий на уровне цитохрома P450 не найдено, но это не означает, что их достоверно нет.  Согласуйте с "
    "инструкциями к препаратам!";
const std::string kScreenSentence2 =
    " взаимодействия на уровне цитохрома P450 не найдено, но это не означает, что их достоверно нет.  Согласуйте с "
    "инструкций к препаратам!";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The data module's report as the main screen's copy writes it: the pair items end without a
// font element of their own, and the "nothing found" sentences differ.
std::string AsScreenWritesIt(std::string module, int h2) {
    const std::regex pairEnding("</b></font> <font size=\"" + std::to_string(h2) + "\" > => (.*?)</font>   </li>");
    module = std::regex_replace(module, pairEnding, "</b> </font> => $1</li>");
    module = ReplaceAll(module, kModuleSentence1, kScreenSentence1);
    return ReplaceAll(module, kModuleSentence2, kScreenSentence2);
}

class BuildersTest : public DatabaseScreensTest {
protected:
    // The fixture, the main screen, and what the check run prepares: fresh temporary tables, the
    // working list, its drug-to-group rows, the report's head and the font sizes.
    void Prepare(const std::string& rows, std::initializer_list<std::string> entries,
                 std::initializer_list<std::pair<std::string, std::string>> groups = {}) {
        LaunchMain(rows);
        TDataModule2& dm = *DataModule2;
        {
            std::lock_guard lock(dm.DatabaseLock());
            dm.LiteScript1->Execute();
            dm.LiteScript2->Execute();
            for (const std::string& e : entries) dm.strf1_1Groop->Add(e);
        }
        for (const auto& [drug, group] : groups)
            Exec("INSERT INTO [vrem_for_grupp] ([mnn], [gruppa]) VALUES ('" + drug + "', '" + group + "')");
        dm.Dictionary->AddOrSetValue("Деменция", true);
        dm.klir = "25";
        dm.bi_num = 0;
        Form1->TMSText1 = kHead;
        Form1->h2 = 6;
        Form1->h3 = 10;
    }

    // Runs builder `n` as a caller must: on the main thread, under the database lock.
    int Build(int n, int s = 0) {
        std::lock_guard lock(DataModule2->DatabaseLock());
        auto builder = Form1->Methods().Find<int(int)>("A_birs" + std::to_string(n) + "Execute");
        return builder(s);
    }

    // The data module's twin of builder `n`, on `report`.
    std::string Twin(int n, const std::string& report) {
        TDataModule2& dm = *DataModule2;
        std::lock_guard lock(dm.DatabaseLock());
        const int h2 = Form1->h2, h3 = Form1->h3;
        switch (n) {
            case 0: return dm.birs0Execute(report, h2, h3).MyHtmls1;
            case 1: return dm.birs1Execute(report, h2, h3).MyHtmls1;
            case 2: return dm.birs2Execute(report, h2, h3).MyHtmls1;
            case 3: return dm.birs3Execute(report, h2, h3).MyHtmls1;
            case 4: return dm.birs4Execute(report, h2, h3).MyHtmls1;
            default: return dm.birs5Execute(report, h2, h3).MyHtmls1;
        }
    }

    float Progress() { return Form1->fgProgressBar1->Progress; }
};

// ---------------------------------------------------------------- A_birs0Execute

TEST_F(BuildersTest, Builder0OnAnEmptyListWritesBothSectionsWithItsSentences) {
    Prepare(kRichRows, {});
    Form1->fgProgressBar1->Progress = 2;
    Build(0);
    EXPECT_EQ(Form1->TMSText1, kHead + R"(<p align="left"> <ul></ul></p>)" + kInteractionsNotFound + "</ul></p>" +
                                   kP450NotFound);
    EXPECT_FLOAT_EQ(Progress(), 2);
}

TEST_F(BuildersTest, Builder0AdvancesTheProgressBarOncePerEntry) {
    Prepare(kRichRows, {"А", "Б", "В", "Г", "Д"});
    Form1->fgProgressBar1->Progress = 0;
    Build(0);
    EXPECT_FLOAT_EQ(Progress(), 5);
    Build(0);
    EXPECT_FLOAT_EQ(Progress(), 10);
}

TEST_F(BuildersTest, Builder0PairItemEndsWithTheEffectOutsideEveryFontElement) {
    Prepare(kRichRows, {"АМИОДАРОН", "ВАРФАРИН"});
    Build(0);
    const std::string item =
        R"(<li> <font  size="6" color ="#B1AC0B" ><b> Амиодарон + Варфарин</b> </font> => Усиление антикоагулянтного эффекта</li>)";
    EXPECT_EQ(Form1->TMSText1.rfind(kHead + R"(<p align="left"> <ul>)" + item + "</ul></p>", 0), 0u) << Form1->TMSText1;
    EXPECT_EQ(Form1->TMSText1.find("В данной версии базы данных взаимодействий не найдено"), std::string::npos);
}

TEST_F(BuildersTest, Builder0ItemsTakeTheMainScreensItemSize) {
    Prepare(kRichRows, {"АМИОДАРОН", "ВАРФАРИН"});
    Form1->h2 = 3;
    Form1->h3 = 99;
    Build(0);
    EXPECT_NE(Form1->TMSText1.find(R"(<li> <font  size="3" color ="#B1AC0B" ><b> Амиодарон + Варфарин</b> </font> => )"),
              std::string::npos);
    EXPECT_EQ(Form1->TMSText1.find("99"), std::string::npos);
}

TEST_F(BuildersTest, Builder0CountsItsFindingsItselfAndLeavesQaunAlone) {
    Prepare(kRichRows, {"АМИОДАРОН", "ВАРФАРИН"});
    DataModule2->qaun = 42;
    Build(0);
    EXPECT_EQ(DataModule2->qaun, 42);
    // Findings in both sections: neither "nothing found" paragraph.
    EXPECT_EQ(Form1->TMSText1.find("не найдено"), std::string::npos);
}

TEST_F(BuildersTest, Builder0GivesRespSLANewListAndLeavesItEmpty) {
    Prepare(kRichRows, kRichList, kRichGroups);
    Form1->respSL = std::make_unique<rtl::TStringList>();
    Form1->respSL->Add("прежний");
    const rtl::TStringList* before = Form1->respSL.get();
    Build(0);
    ASSERT_NE(Form1->respSL, nullptr);
    EXPECT_NE(Form1->respSL.get(), before);
    EXPECT_EQ(Form1->respSL->Count(), 0);
    EXPECT_TRUE(Form1->respSL->StrictDelimiter);
}

TEST_F(BuildersTest, Builder0WritesTheTwinsSectionsWithItsDifferences) {
    Prepare(kRichRows, kRichList, kRichGroups);
    const std::string module = Twin(0, kHead);
    Form1->TMSText1 = kHead;
    Build(0);
    EXPECT_EQ(Form1->TMSText1, AsScreenWritesIt(module, 6));
    // The fixture reaches every part: the pairs, one through a group, the warning, the note, the
    // commented drugs and the remarks.
    EXPECT_NE(Form1->TMSText1.find("НПВП (ИБУПРОФЕН) + Варфарин</b> </font> => Риск <b>кровотечения</b></li>"),
              std::string::npos);
    EXPECT_NE(Form1->TMSText1.find("Совместный приём 2 препаратов"), std::string::npos);
    EXPECT_NE(Form1->TMSText1.find("<br>Обратите внимание: Контроль концентрации"), std::string::npos);
    EXPECT_NE(Form1->TMSText1.find("индуцирование изофермента CYP3A4 препаратом Галоперидол"), std::string::npos);
    EXPECT_NE(Form1->TMSText1.find(" Особенности взаимодействия на уровне цитохрома P450. "), std::string::npos);
}

TEST_F(BuildersTest, Builder0GivesTheSameSectionsForAnyArgument) {
    Prepare(kRichRows, kRichList, kRichGroups);
    Build(0, 0);
    const std::string first = Form1->TMSText1;
    for (int s : {-7, 1, 123456}) {
        Form1->TMSText1 = kHead;
        Build(0, s);
        EXPECT_EQ(Form1->TMSText1, first) << "s = " << s;
    }
}

TEST_F(BuildersTest, Builder0FailurePartWayKeepsWhatItWrote) {
    // No p450_1 table: section II fails at its first insert, after section I is written.
    Prepare(std::string(kCheckSchema) + "DROP TABLE p450_1;", {"А", "Б", "В"});
    Form1->fgProgressBar1->Progress = 1;
    EXPECT_ANY_THROW(Build(0));
    EXPECT_EQ(Form1->TMSText1, kHead + R"(<p align="left"> <ul></ul></p>)" + kInteractionsNotFound);
    EXPECT_FLOAT_EQ(Progress(), 4);
    EXPECT_TRUE(LockIsFree());
}

TEST_F(BuildersTest, Builder0SkipsAnEmptyEntryAsItsTwinDoesButCountsItOnTheBar) {
    // An empty entry is what a combination name ending in "+" leaves in the working list.
    Prepare(kRichRows, {"АМИОДАРОН", "", "ВАРФАРИН"});
    const std::string module = Twin(0, kHead);
    Form1->TMSText1 = kHead;
    Form1->fgProgressBar1->Progress = 0;
    Build(0);
    EXPECT_EQ(Form1->TMSText1, AsScreenWritesIt(module, 6));
    EXPECT_EQ(Form1->TMSText1.find("Контроль концентрации"), std::string::npos);
    EXPECT_FLOAT_EQ(Progress(), 3);
}

// The data module's writer and the shared one agree, so the check run and the main screen's copy
// cannot drift apart unseen.
class SharedWriterTest : public BuildersTest, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(SharedWriterTest, WithTheModulesVariantItIsTheModulesCheck) {
    Prepare(kRichRows, {}, kRichGroups);
    for (const std::string& entry : GetParam()) DataModule2->strf1_1Groop->Add(entry);
    const std::string module = Twin(0, kHead);
    std::string shared = kHead;
    {
        std::lock_guard lock(DataModule2->DatabaseLock());
        sections::AppendCheck(*DataModule2, shared, 6, sections::ModuleVariant(*DataModule2));
    }
    EXPECT_EQ(shared, module);
}

INSTANTIATE_TEST_SUITE_P(
    WorkingLists, SharedWriterTest,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"АМИОДАРОН", "", "ВАРФАРИН"},
                      std::vector<std::string>(kRichList)));

// ---------------------------------------------------------------- A_birs1Execute to A_birs5Execute

class CriteriaBuilderTest : public BuildersTest, public ::testing::WithParamInterface<int> {};

TEST_P(CriteriaBuilderTest, AppendsToTheReportFieldWhatItsTwinReturns) {
    const int n = GetParam();
    Prepare(kRichRows, kRichList, kRichGroups);
    Form1->h2 = 5;
    Form1->h3 = 12;
    DataModule2->bi_num = 3;
    const std::string module = Twin(n, kHead);
    const int numbered = DataModule2->bi_num;
    ASSERT_GT(numbered, 3) << "the fixture has a finding of criterion " << n;

    DataModule2->bi_num = 3;
    Form1->TMSText1 = kHead;
    Build(n);
    EXPECT_EQ(Form1->TMSText1, module);
    EXPECT_EQ(DataModule2->bi_num, numbered);
}

INSTANTIATE_TEST_SUITE_P(Criteria, CriteriaBuilderTest, ::testing::Values(1, 2, 3, 4, 5));

TEST_F(BuildersTest, CriteriaBuilderFailurePartWayKeepsWhatItWrote) {
    // No birs_opisanie table: criterion 1 writes its header, then fails at its first title.
    Prepare(std::string(kCheckSchema) + "DROP TABLE birs_opisanie;" +
                "INSERT INTO birs (id, tip_criteriya, mnn1) VALUES (10, 1, 'Дигоксин');",
            {"ДИГОКСИН"});
    EXPECT_ANY_THROW(Build(1));
    EXPECT_EQ(Form1->TMSText1,
              kHead + R"(<br> <br> <p align="center"> <font size="10" color ="#0000FF" >  <b> Критерии Бирса (рекомендации)"
                      R"( Американской гериатрической ассоциации 2015 года). </b></font></p>  )");
    EXPECT_TRUE(LockIsFree());
}

TEST_F(BuildersTest, BuildersStandAmongThePublishedMethods) {
    Prepare(kRichRows, {});
    for (int n = 0; n <= 5; ++n) EXPECT_TRUE(Form1->Methods().Contains("A_birs" + std::to_string(n) + "Execute"));
}

}  // namespace
}  // namespace infotest
