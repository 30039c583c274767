#include "data/SectionBuilders.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "data/SharedQuery.h"
#include "data/Unit2_DT.h"
#include "platform/rtl/Text.h"

namespace sections {

// ---------------------------------------------------------------- the two writers

namespace {

void AppendModulePairEnding(std::string& html, int h2, const std::string& effect) {
    html += R"(</b></font> <font size=")";
    html += std::to_string(h2);
    html += R"(" > => )";
    html += effect;
    html += "</font>   </li>";
}

// The effect stands outside every font element, with no blanks before the closing tag.
void AppendScreenPairEnding(std::string& html, int, const std::string& effect) {
    html += "</b> </font> => ";
    html += effect;
    html += "</li>";
}

constexpr std::string_view kModuleInteractionsNotFound =
    " взаимодействий не найдено, но это не означает, что их достоверно нет.  Согласуйте с инструкциями к препаратам!";
constexpr std::string_view kModuleP450NotFound =
    " взаимодействий на уровне цитохрома P450 не найдено, но это не означает, что их достоверно нет.  Согласуйте с "
    "инструкциями к препаратам!";
constexpr std::string_view kScreenInteractionsNotFound =
    " взаимодействий не найдено, но это не означает, что их достоверно нет.  Согласуйте с инструкций к препаратам!";
constexpr std::string_view kScreenP450NotFound =
    " взаимодействия на уровне цитохрома P450 не найдено, но это не означает, что их достоверно нет.  Согласуйте с "
    "инструкций к препаратам!";

}  // namespace

TCheckVariant ModuleVariant(TDataModule2& dm) {
    TCheckVariant v;
    v.AppendPairEnding = AppendModulePairEnding;
    v.InteractionsNotFound = kModuleInteractionsNotFound;
    v.P450NotFound = kModuleP450NotFound;
    v.Findings = &dm.qaun;
    return v;
}

TCheckVariant ScreenVariant(int& findings, rtl::TStringList& splitList, std::function<void()> beforeEntry) {
    TCheckVariant v;
    v.AppendPairEnding = AppendScreenPairEnding;
    v.InteractionsNotFound = kScreenInteractionsNotFound;
    v.P450NotFound = kScreenP450NotFound;
    v.Findings = &findings;
    v.BeforeEntry = std::move(beforeEntry);
    v.SplitList = &splitList;
    return v;
}

// ---------------------------------------------------------------- what they share

namespace {

using dac::TLiteQuery;
using shared::SetStatement;

std::string Column(TLiteQuery& query, int index) { return query.Fields(index).AsString(); }

// One call of AppendCheck.
class TCheckWriter {
public:
    TCheckWriter(TDataModule2& dm, std::string& html, int h2, const TCheckVariant& variant)
        : dm_(dm), list_(*dm.strf1_1Groop), html_(html), h2_(h2), v_(variant), findings_(*variant.Findings),
          split_(variant.SplitList ? *variant.SplitList : ownSplit_) {}

    void Run() {
        findings_ = 0;
        AppendInteractionSection();
        AppendP450Section();
    }

private:
    // ---- section I
    void AppendInteractionSection() {
        html_ += R"(<p align="left"> )";
        html_ += "<ul>";
        AppendPairItems();
        AppendQtWarning();
        AppendSingleDrugNotes();
        html_ += "</ul></p>";
        if (findings_ == 0) {
            html_ += R"(<p align="center">  <font color ="#e67e6a" > <b> В данной версии базы данных)";
            html_ += v_.InteractionsNotFound;
            html_ += " </b>  </font> </p>";
        }
        findings_ = 0;
    }

    // The interaction rows of the pair (a, b), in either order of the two names.
    void OpenPairQuery(TLiteQuery& q, const std::string& a, const std::string& b) {
        SetStatement(q, {"select [id] ,  [mnn1] , [mnn2] , [effect] , [pole4]  ",
                         "from [birs] where [tip_criteriya] = 0 and (",
                         "(LiteUserFunc_upcase([mnn1]) = :first and LiteUserFunc_upcase([mnn2]) = :second)",
                         " or (LiteUserFunc_upcase([mnn2]) = :first and LiteUserFunc_upcase([mnn1]) = :second))"});
        q.ParamByName("first").AsString(a);
        q.ParamByName("second").AsString(b);
        q.Open();
    }

    // Whether the pair is a drug together with a group it belongs to. Only the second
    // alternative is restricted to criterion type 0.
    bool IsDrugWithItsGroup(TLiteQuery& q, const std::string& a, const std::string& b) {
        SetStatement(q, {"select [id] from [birs] where ",
                         "(LiteUserFunc_upcase([mnn1]) = :first and LiteUserFunc_upcase([pole4]) = :second)",
                         " or (LiteUserFunc_upcase([pole4]) = :first and LiteUserFunc_upcase([mnn1]) = :second"
                         " and [tip_criteriya] = 0)"});
        q.ParamByName("first").AsString(a);
        q.ParamByName("second").AsString(b);
        q.Open();
        return q.RecordCount() > 0;
    }

    void AppendPairItems() {
        TLiteQuery& pairs = *dm_.LQfree1;
        const int n = list_.Count();
        for (int i = 0; i < n; ++i) {
            if (v_.BeforeEntry) v_.BeforeEntry();
            for (int j = i + 1; j < n; ++j) {
                const std::string a = rtl::UpperCase(list_[i]);
                const std::string b = rtl::UpperCase(list_[j]);
                // An empty entry (a combination name ending in "+") names no drug; paired, it
                // would match every row of the other drug whose partner column is empty.
                if (a.empty() || b.empty()) continue;
                OpenPairQuery(pairs, a, b);
                if (pairs.RecordCount() == 0) continue;
                if (IsDrugWithItsGroup(*dm_.LQfree3, a, b)) continue;

                findings_ += 1;
                // The item follows the row's order of the names, not the list's.
                std::string first = dm_.GroupExpansion(rtl::UpperFirst(Column(pairs, 1)));
                std::string second = dm_.GroupExpansion(rtl::UpperFirst(Column(pairs, 2)));

                html_ += R"(<li> <font  size=")";
                html_ += std::to_string(h2_);
                html_ += R"(" color ="#B1AC0B" ><b> )";
                html_ += first;
                html_ += " + ";
                html_ += second;
                v_.AppendPairEnding(html_, h2_, Column(pairs, 3));
            }
        }
    }

    // Warns when two or more QT-prolonging rows match the working list (rows, not distinct drugs).
    void AppendQtWarning() {
        TLiteQuery& q = *dm_.LQfree3;
        std::string placeholders;
        for (int i = 0; i < list_.Count(); ++i) {
            if (i > 0) placeholders += ",";
            placeholders += ":p" + std::to_string(i);
        }
        SetStatement(q, {"select * from [birs] where LiteUserFunc_upcase([mnn1]) in (" + placeholders +
                         ") and tip_criteriya = 0 and [pole4] = 'Препараты удлиняющие QT' "});
        for (int i = 0; i < list_.Count(); ++i)
            q.ParamByName("p" + std::to_string(i)).AsString(rtl::UpperCase(list_[i]));
        q.Open();
        const int rows = q.RecordCount();
        if (rows < 2) return;

        findings_ += 1;
        std::string joined;
        for (int row = 0; row < rows; ++row) {
            joined += ", ";
            joined += Column(q, 2);  // the table's third column: the drug the row is about
            q.Next();
        }
        const std::string drugs = rtl::UpperCase(joined.substr(1));

        html_ += R"(  <li>  <b> <font  size=")";
        html_ += std::to_string(h2_);
        html_ += R"(" color ="#B1AC0B" > Совместный приём )";
        html_ += std::to_string(rows);
        html_ += " препаратов (";
        html_ += drugs;
        html_ += ") </font></b> ";
        html_ += " способными увеличивать продолжительность интервала QT, должен основываться на тщательной";
        html_ += " оценке для каждого пациента соотношения ожидаемой пользы и потенциального риска (возможность";
        html_ += R"( возрастания риска развития желудочковой "пируэтной" тахикардии), при применении таких )";
        html_ += "комбинаций необходимо постоянно контролировать ЭКГ пациентов (для выявления удлинения";
        html_ += " интервала QT), содержание калия и магния в крови.";
        html_ += " ";
        html_ += "</li> ";
    }

    // At most one note per entry; the plain column is matched by prefix, so a Cyrillic name
    // matches only where the stored name has the same case.
    void AppendSingleDrugNotes() {
        TLiteQuery& q = *dm_.LQfree1;
        for (int i = 0; i < list_.Count(); ++i) {
            // An empty entry would make the pattern "%" and print the first note of the table.
            if (list_[i].empty()) continue;
            SetStatement(q, {"select [id] ,  [mnn1] ,  [mnn2] ,  [effect] , [pole4] ",
                             "from [birs] where [mnn1] like :pattern and [pole4] = '*'"});
            q.ParamByName("pattern").AsString(list_[i] + "%");
            q.Open();
            if (q.RecordCount() == 0) continue;
            findings_ += 1;
            html_ += "<br>Обратите внимание: ";
            html_ += Column(q, 3);
        }
    }

    // ---- section II
    void AppendP450Section() {
        FillP450Table();
        CommentAffectedDrugs(/*inhibition=*/true);
        CommentAffectedDrugs(/*inhibition=*/false);
        AppendCommentedDrugs();
        AppendP450Remarks();
    }

    // p450_v: the p450_1 rows of the listed drugs, in which the comments are collected.
    void FillP450Table() {
        TLiteQuery& q = *dm_.LQfree2;
        SetStatement(q, {"  CREATE temporary TABLE if not EXISTS [p450_v] ( [LS]  TEXT NOT NULL,   [metabol]  TEXT, ",
                         " [inhibitor]  TEXT,  [inductor]  TEXT,   [koment1_0]  TEXT, [koment]  TEXT, ",
                         " PRIMARY KEY ([LS]) ); "});
        q.ExecSQL();
        SetStatement(q, {"  delete from [p450_v] "});
        q.ExecSQL();
        for (int i = 0; i < list_.Count(); ++i) {
            SetStatement(q, {"INSERT INTO [p450_v] ( [LS] , [metabol] , [inhibitor] , [inductor], [koment] ) ",
                             "SELECT  [LS] , [metabol] , [inhibitor] ",
                             ", [inductor], null FROM [p450_1] WHERE LiteUserFunc_upcase([LS])  = "
                             "LiteUserFunc_upcase(:mnn)"});
            q.ParamByName("mnn").AsString(list_[i]);
            q.ExecSQL();
        }
        SetStatement(*dm_.LQfree4, {"update  [p450_v] set  [koment] = ' ' "});
        dm_.LQfree4->ExecSQL();
    }

    // Appends `comment` to every other drug whose metabolism names `isoenzyme`. Inhibition
    // ignores the case of every letter; induction compares the plain columns (LIKE ignores
    // ASCII case only).
    static void AddComment(TLiteQuery& q, bool inhibition, const std::string& isoenzyme, const std::string& drug) {
        const std::string comment = std::string(inhibition ? "повышение концентрации (ингибирование изофермента "
                                                           : "понижение концентрации (индуцирование изофермента ") +
                                    isoenzyme + " препаратом " + drug + ");";
        if (inhibition) {
            SetStatement(q, {"update [p450_v] set [koment1_0] = '1', [koment] = [koment] || :comment",
                             "where LiteUserFunc_upcase([metabol]) like LiteUserFunc_upcase(:pattern)",
                             "and LiteUserFunc_upcase([LS]) <> LiteUserFunc_upcase(:drug)"});
        } else {
            SetStatement(q, {"update [p450_v] set [koment1_0] = '1', [koment] = [koment] || :comment",
                             "where [metabol] like :pattern and [LS] <> :drug"});
        }
        q.ParamByName("comment").AsString(comment);
        q.ParamByName("pattern").AsString("%" + isoenzyme + "%");
        q.ParamByName("drug").AsString(drug);
        q.ExecSQL();
    }

    // Puts one row's list, trimmed, into the split list, strictly at `delimiter`.
    void Split(const std::string& text, char delimiter) {
        split_.StrictDelimiter = true;
        split_.Delimiter = delimiter;
        split_.SetDelimitedText(rtl::Trim(text));
    }

    // Walks the drugs that inhibit (or induce) isoenzymes and comments the drugs they affect.
    void CommentAffectedDrugs(bool inhibition) {
        TLiteQuery& walk = *dm_.LQfree2;
        if (inhibition)
            SetStatement(walk, {"select * from [p450_v] where [inhibitor] <> '-'"});
        else
            SetStatement(walk, {"select * from [p450_v] where [inductor] <> '-'"});
        walk.Open();  // every row is read here, so the updates below leave the walk alone

        const int listColumn = inhibition ? 2 : 3;
        for (int row = 0; row < walk.RecordCount(); ++row) {
            const std::string drug = Column(walk, 0);
            Split(Column(walk, listColumn), ',');
            for (int k = 0; k < split_.Count(); ++k) {
                const std::string item = split_[k];
                if (item.empty()) break;  // an empty item ends the row's list
                findings_ += 1;
                AddComment(*dm_.LQfree3, inhibition, rtl::Trim(item), drug);
            }
            split_.Clear();
            walk.Next();
        }
    }

    void AppendCommentedDrugs() {
        TLiteQuery& q = *dm_.LQfree2;
        SetStatement(q, {"select [LS] , [koment] from [p450_v] where [koment1_0] = '1'"});
        q.Open();
        if (q.RecordCount() > 0)
            html_ += R"(<p align="center">  <font color ="#0000FF" > <b> Взаимодействия на уровне цитохрома P450.</b> </font> </p><p align="left"> <ul>)";

        for (int row = 0; row < q.RecordCount(); ++row) {
            if (row > 0) html_ += "<br>";
            html_ += R"( <li> <font  size=")";
            html_ += std::to_string(h2_);
            html_ += R"(" color ="#B1AC0B" > <b> )";
            html_ += Column(q, 0);
            html_ += " </b> </font>  ";
            html_ += "<ul>";
            // Every comment ends with ";": the item after the last one is empty and not shown.
            Split(Column(q, 1), ';');
            for (int c = 0; c < split_.Count() - 1; ++c) {
                html_ += "<li>";
                html_ += split_[c];
                html_ += "</li>";
            }
            split_.Clear();
            html_ += "</ul>";
            q.Next();
        }
        html_ += "</ul></p>";

        if (findings_ == 0) {
            html_ += R"(<p align="center">  <font color ="#00A0FF" > <b> Взаимодействия на уровне цитохрома P450.</b> </font> </p>)";
            html_ += R"(<p align="center">  <font color ="#e67e6a" > <b> В данной версии базы данных)";
            html_ += v_.P450NotFound;
            html_ += " </b>  </font> </p>";
        }
    }

    void AppendP450Remarks() {
        TLiteQuery& q = *dm_.LQfree1;
        SetStatement(q, {"SELECT  p450_1.LS  , [inf_text] ",
                         "FROM [p450_v] , [p450_1] ",
                         "WHERE [inf] = '1' and [koment1_0] = '1' ",
                         "AND  LiteUserFunc_upcase(p450_1.LS)  = LiteUserFunc_upcase(p450_v.ls) "});
        q.Open();
        if (q.RecordCount() == 0) return;
        html_ += " Особенности взаимодействия на уровне цитохрома P450. ";
        for (int row = 0; row < q.RecordCount(); ++row) {
            html_ += Column(q, 0);
            html_ += ":   ";
            html_ += Column(q, 1);
            q.Next();
        }
    }

    TDataModule2& dm_;
    const rtl::TStringList& list_;
    std::string& html_;
    const int h2_;
    const TCheckVariant& v_;
    int& findings_;
    rtl::TStringList ownSplit_;
    rtl::TStringList& split_;
};

}  // namespace

void AppendCheck(TDataModule2& dm, std::string& html, int h2, const TCheckVariant& variant) {
    TCheckWriter(dm, html, h2, variant).Run();
}

}  // namespace sections
