#pragma once
// Test support for the interaction check: a fixture database, a working list with its
// drug-to-group rows, and the fixed pieces of the report typed out by hand.
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>

#include "tests/data/DataModuleFixture.h"

namespace datatest {

// What the report holds before the check runs.
inline const std::string kHead = "<html><body> HEAD ";

// Section I: its frame and the paragraph that nothing was found.
inline const std::string kSection1Open = R"(<p align="left"> <ul>)";
inline const std::string kSection1Close = "</ul></p>";
inline const std::string kSection1NothingFound =
    R"(<p align="center">  <font color ="#e67e6a" > <b> В данной версии базы данных взаимодействий не найдено, )"
    R"(но это не означает, что их достоверно нет.  Согласуйте с инструкциями к препаратам! </b>  </font> </p>)";
// Section I when the list has no pair, warning or note.
inline const std::string kSection1Empty = kSection1Open + kSection1Close + kSection1NothingFound;

// Section II: the heading when drugs are listed, and the whole section when no drug of the list
// inhibits or induces an isoenzyme.
inline const std::string kP450Heading =
    R"(<p align="center">  <font color ="#0000FF" > <b> Взаимодействия на уровне цитохрома P450.</b> </font> </p>)"
    R"(<p align="left"> <ul>)";
inline const std::string kP450Close = "</ul></p>";
inline const std::string kP450NothingFound =
    R"(</ul></p><p align="center">  <font color ="#00A0FF" > <b> Взаимодействия на уровне цитохрома P450.</b> </font> </p>)"
    R"(<p align="center">  <font color ="#e67e6a" > <b> В данной версии базы данных взаимодействий на уровне )"
    R"(цитохрома P450 не найдено, но это не означает, что их достоверно нет.  Согласуйте с инструкциями к препаратам!)"
    R"( </b>  </font> </p>)";
inline const std::string kRemarksTitle = " Особенности взаимодействия на уровне цитохрома P450. ";

class CheckTest : public DataModuleTest {
protected:
    // A fixture with `rows`, fresh temporary tables, the working list `entries` and the
    // drug-to-group rows `groups` (drug, group), as the check run leaves them.
    TDataModule2& Prepare(const std::string& rows, std::initializer_list<std::string> entries,
                          std::initializer_list<std::pair<std::string, std::string>> groups = {}) {
        TDataModule2& dm = UseDatabase(rows);
        dm.LiteScript1->Execute();
        dm.LiteScript2->Execute();
        for (const std::string& e : entries) dm.strf1_1Groop->Add(e);
        for (const auto& [drug, group] : groups) {
            dac::TLiteQuery& q = *dm.LQfree4;
            q.Close();
            q.SQL().Clear();
            q.SQL().Add("INSERT INTO [vrem_for_grupp] ([mnn], [gruppa]) VALUES (:mnn, :gruppa)");
            q.ParamByName("mnn").AsString(drug);
            q.ParamByName("gruppa").AsString(group);
            q.ExecSQL();
        }
        return dm;
    }

    // Runs the check as the check's worker does, under the database lock.
    std::string Check(int h2 = 6) {
        TDataModule2& dm = Module();
        std::lock_guard lock(dm.DatabaseLock());
        return dm.birs0Execute(kHead, h2, 10).MyHtmls1;
    }
};

}  // namespace datatest
