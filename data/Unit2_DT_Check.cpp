// The interaction check: section I (pairs from the drugs' instructions, the QT warning, notes on
// single drugs) and section II (interactions at the level of cytochrome P450).
//
// Every name, entry or pattern reaches the database as a bound parameter. Texts read from the
// database go into the HTML as stored. Nothing here catches a failure: a statement that fails
// ends the check and reaches the caller, who holds the database lock for the whole call.
#include <initializer_list>
#include <string>
#include <string_view>

#include "data/Unit2_DT.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Text.h"

namespace {

using dac::TLiteQuery;

// Replaces the statement of `query` by `lines`.
void SetStatement(TLiteQuery& query, std::initializer_list<std::string_view> lines) {
    query.Close();
    query.SQL().Clear();
    for (std::string_view line : lines) query.SQL().Add(std::string(line));
}

std::string Column(TLiteQuery& query, int index) { return query.Fields(index).AsString(); }

// ---------------------------------------------------------------- section I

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

// Whether the pair is a drug together with a group it belongs to. Only the second alternative
// is restricted to criterion type 0.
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

void AppendPairItems(TDataModule2& dm, std::string& html, int h2) {
    const rtl::TStringList& list = *dm.strf1_1Groop;
    TLiteQuery& pairs = *dm.LQfree1;
    const int n = list.Count();
    for (int i = 0; i < n - 1; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const std::string a = rtl::UpperCase(list[i]);
            const std::string b = rtl::UpperCase(list[j]);
            // An empty entry (a combination name ending in "+") names no drug; paired, it would
            // match every row of the other drug whose partner column is empty.
            if (a.empty() || b.empty()) continue;
            OpenPairQuery(pairs, a, b);
            if (pairs.RecordCount() == 0) continue;
            if (IsDrugWithItsGroup(*dm.LQfree3, a, b)) continue;

            dm.qaun += 1;
            // The item follows the row's order of the names, not the list's.
            std::string first = rtl::UpperFirst(Column(pairs, 1));
            std::string second = rtl::UpperFirst(Column(pairs, 2));
            first = dm.GroupExpansion(first);
            second = dm.GroupExpansion(second);

            html += R"(<li> <font  size=")";
            html += std::to_string(h2);
            html += R"(" color ="#B1AC0B" ><b> )";
            html += first;
            html += " + ";
            html += second;
            html += R"(</b></font> <font size=")";
            html += std::to_string(h2);
            html += R"(" > => )";
            html += Column(pairs, 3);
            html += "</font>   </li>";
        }
    }
}

// Warns when two or more QT-prolonging rows match the working list (rows, not distinct drugs).
void AppendQtWarning(TDataModule2& dm, std::string& html, int h2) {
    const rtl::TStringList& list = *dm.strf1_1Groop;
    TLiteQuery& q = *dm.LQfree3;
    std::string placeholders;
    for (int i = 0; i < list.Count(); ++i) {
        if (i > 0) placeholders += ",";
        placeholders += ":p" + std::to_string(i);
    }
    SetStatement(q, {"select * from [birs] where LiteUserFunc_upcase([mnn1]) in (" + placeholders +
                     ") and tip_criteriya = 0 and [pole4] = 'Препараты удлиняющие QT' "});
    for (int i = 0; i < list.Count(); ++i) q.ParamByName("p" + std::to_string(i)).AsString(rtl::UpperCase(list[i]));
    q.Open();
    const int rows = q.RecordCount();
    if (rows < 2) return;

    dm.qaun += 1;
    std::string joined;
    for (int row = 0; row < rows; ++row) {
        joined += ", ";
        joined += Column(q, 2);  // the table's third column: the drug the row is about
        q.Next();
    }
    const std::string drugs = rtl::UpperCase(joined.substr(1));

    html += R"(  <li>  <b> <font  size=")";
    html += std::to_string(h2);
    html += R"(" color ="#B1AC0B" > Совместный приём )";
    html += std::to_string(rows);
    html += " препаратов (";
    html += drugs;
    html += ") </font></b> ";
    html += " способными увеличивать продолжительность интервала QT, должен основываться на тщательной";
    html += " оценке для каждого пациента соотношения ожидаемой пользы и потенциального риска (возможность";
    html += R"( возрастания риска развития желудочковой "пируэтной" тахикардии), при применении таких )";
    html += "комбинаций необходимо постоянно контролировать ЭКГ пациентов (для выявления удлинения";
    html += " интервала QT), содержание калия и магния в крови.";
    html += " ";
    html += "</li> ";
}

// At most one note per entry; the plain column is matched by prefix, so a Cyrillic name
// matches only where the stored name has the same case.
void AppendSingleDrugNotes(TDataModule2& dm, std::string& html) {
    const rtl::TStringList& list = *dm.strf1_1Groop;
    TLiteQuery& q = *dm.LQfree1;
    for (int i = 0; i < list.Count(); ++i) {
        // An empty entry would make the pattern "%" and print the first note of the table.
        if (list[i].empty()) continue;
        SetStatement(q, {"select [id] ,  [mnn1] ,  [mnn2] ,  [effect] , [pole4] ",
                         "from [birs] where [mnn1] like :pattern and [pole4] = '*'"});
        q.ParamByName("pattern").AsString(list[i] + "%");
        q.Open();
        if (q.RecordCount() == 0) continue;
        dm.qaun += 1;
        html += "<br>Обратите внимание: ";
        html += Column(q, 3);
    }
}

void AppendInteractionSection(TDataModule2& dm, std::string& html, int h2) {
    html += R"(<p align="left"> )";
    html += "<ul>";
    AppendPairItems(dm, html, h2);
    AppendQtWarning(dm, html, h2);
    AppendSingleDrugNotes(dm, html);
    html += "</ul></p>";
    if (dm.qaun == 0) {
        html += R"(<p align="center">  <font color ="#e67e6a" > <b> В данной версии базы данных)";
        html += " взаимодействий не найдено, но это не означает, что их достоверно нет.  Согласуйте с инструкциями к препаратам!";
        html += " </b>  </font> </p>";
    }
    dm.qaun = 0;
}

// ---------------------------------------------------------------- section II

// p450_v: the p450_1 rows of the listed drugs, in which the comments are collected.
void FillP450Table(TDataModule2& dm) {
    const rtl::TStringList& list = *dm.strf1_1Groop;
    TLiteQuery& q = *dm.LQfree2;
    SetStatement(q, {"  CREATE temporary TABLE if not EXISTS [p450_v] ( [LS]  TEXT NOT NULL,   [metabol]  TEXT, ",
                     " [inhibitor]  TEXT,  [inductor]  TEXT,   [koment1_0]  TEXT, [koment]  TEXT, ",
                     " PRIMARY KEY ([LS]) ); "});
    q.ExecSQL();
    SetStatement(q, {"  delete from [p450_v] "});
    q.ExecSQL();
    for (int i = 0; i < list.Count(); ++i) {
        SetStatement(q, {"INSERT INTO [p450_v] ( [LS] , [metabol] , [inhibitor] , [inductor], [koment] ) ",
                         "SELECT  [LS] , [metabol] , [inhibitor] ",
                         ", [inductor], null FROM [p450_1] WHERE LiteUserFunc_upcase([LS])  = LiteUserFunc_upcase(:mnn)"});
        q.ParamByName("mnn").AsString(list[i]);
        q.ExecSQL();
    }
    SetStatement(*dm.LQfree4, {"update  [p450_v] set  [koment] = ' ' "});
    dm.LQfree4->ExecSQL();
}

// Appends `comment` to every other drug whose metabolism names `isoenzyme`. Inhibition ignores
// the case of every letter; induction compares the plain columns (LIKE ignores ASCII case only).
void AddComment(TLiteQuery& q, bool inhibition, const std::string& isoenzyme, const std::string& drug) {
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

// Walks the drugs that inhibit (or induce) isoenzymes and comments the drugs they affect.
void CommentAffectedDrugs(TDataModule2& dm, bool inhibition) {
    TLiteQuery& walk = *dm.LQfree2;
    if (inhibition)
        SetStatement(walk, {"select * from [p450_v] where [inhibitor] <> '-'"});
    else
        SetStatement(walk, {"select * from [p450_v] where [inductor] <> '-'"});
    walk.Open();  // every row is read here, so the updates below leave the walk alone

    rtl::TStringList items;
    items.StrictDelimiter = true;
    items.Delimiter = ',';
    const int listColumn = inhibition ? 2 : 3;
    for (int row = 0; row < walk.RecordCount(); ++row) {
        const std::string drug = Column(walk, 0);
        items.SetDelimitedText(rtl::Trim(Column(walk, listColumn)));
        for (const std::string& item : items) {
            if (item.empty()) break;  // an empty item ends the row's list
            dm.qaun += 1;
            AddComment(*dm.LQfree3, inhibition, rtl::Trim(item), drug);
        }
        walk.Next();
    }
}

void AppendCommentedDrugs(TDataModule2& dm, std::string& html, int h2) {
    TLiteQuery& q = *dm.LQfree2;
    SetStatement(q, {"select [LS] , [koment] from [p450_v] where [koment1_0] = '1'"});
    q.Open();
    if (q.RecordCount() > 0)
        html += R"(<p align="center">  <font color ="#0000FF" > <b> Взаимодействия на уровне цитохрома P450.</b> </font> </p><p align="left"> <ul>)";

    rtl::TStringList comments;
    comments.StrictDelimiter = true;
    comments.Delimiter = ';';
    for (int row = 0; row < q.RecordCount(); ++row) {
        if (row > 0) html += "<br>";
        html += R"( <li> <font  size=")";
        html += std::to_string(h2);
        html += R"(" color ="#B1AC0B" > <b> )";
        html += Column(q, 0);
        html += " </b> </font>  ";
        html += "<ul>";
        // Every comment ends with ";": the item after the last one is empty and not shown.
        comments.SetDelimitedText(rtl::Trim(Column(q, 1)));
        for (int c = 0; c < comments.Count() - 1; ++c) {
            html += "<li>";
            html += comments[c];
            html += "</li>";
        }
        html += "</ul>";
        q.Next();
    }
    html += "</ul></p>";

    if (dm.qaun == 0) {
        html += R"(<p align="center">  <font color ="#00A0FF" > <b> Взаимодействия на уровне цитохрома P450.</b> </font> </p>)";
        html += R"(<p align="center">  <font color ="#e67e6a" > <b> В данной версии базы данных)";
        html += " взаимодействий на уровне цитохрома P450 не найдено, но это не означает, что их достоверно нет.  Согласуйте с инструкциями к препаратам!";
        html += " </b>  </font> </p>";
    }
}

void AppendP450Remarks(TDataModule2& dm, std::string& html) {
    TLiteQuery& q = *dm.LQfree1;
    SetStatement(q, {"SELECT  p450_1.LS  , [inf_text] ",
                     "FROM [p450_v] , [p450_1] ",
                     "WHERE [inf] = '1' and [koment1_0] = '1' ",
                     "AND  LiteUserFunc_upcase(p450_1.LS)  = LiteUserFunc_upcase(p450_v.ls) "});
    q.Open();
    if (q.RecordCount() == 0) return;
    html += " Особенности взаимодействия на уровне цитохрома P450. ";
    for (int row = 0; row < q.RecordCount(); ++row) {
        html += Column(q, 0);
        html += ":   ";
        html += Column(q, 1);
        q.Next();
    }
}

void AppendP450Section(TDataModule2& dm, std::string& html, int h2) {
    FillP450Table(dm);
    CommentAffectedDrugs(dm, /*inhibition=*/true);
    CommentAffectedDrugs(dm, /*inhibition=*/false);
    AppendCommentedDrugs(dm, html, h2);
    AppendP450Remarks(dm, html);
}

}  // namespace

TDataModule2::TMyHtml TDataModule2::birs0Execute(std::string sss1, int h2, int h3) {
    qaun = 0;
    AppendInteractionSection(*this, sss1, h2);
    AppendP450Section(*this, sss1, h2);
    return TMyHtml{std::move(sss1)};
}
