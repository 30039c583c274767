// The criteria sections of the data module: criteria 1 to 5 of the Beers criteria (2015).
//
// Every section shares one frame: the title of its subsection is written once per call, at its
// first finding, numbered by the check-wide counter bi_num and named from birs_opisanie; only
// the first row of each look-up is used; a closing piece ends the section even when nothing was
// found. Each section has its own closing piece, blank for blank.
#include "data/Unit2_DT_Criteria.h"

#include <cctype>
#include <charconv>
#include <initializer_list>
#include <string_view>
#include <system_error>

#include "data/SharedQuery.h"
#include "data/Unit2_DT.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Text.h"

namespace criteria {

namespace {

using shared::SetStatement;

TDataModule2& Module() { return *DataModule2; }

std::string Column(TLiteQuery& query, int index) { return query.Fields(index).AsString(); }

// The numbered title of one criteria subsection, written at most once per call.
class TSubsectionTitle {
public:
    TSubsectionTitle(std::string& html, int criterion) : html_(html), criterion_(criterion) {}

    void WriteOnce() {
        if (written_) return;
        TDataModule2& dm = Module();
        TLiteQuery& names = *dm.Q_birs_name;
        names.Close();
        names.ParamByName("id").AsInteger(criterion_);
        names.Open();
        dm.bi_num += 1;
        html_ += R"(<p align="center">  <font color ="#00A0FF" > <b> )";
        html_ += std::to_string(dm.bi_num);
        html_ += ") ";
        html_ += names.FieldByName("name").AsString();
        html_ += R"( </b>  </font> </p> <p align="left"> <ul> )";
        written_ = true;
    }

private:
    std::string& html_;
    int criterion_;
    bool written_ = false;
};

// The opening of a finding's item up to its name, common to criteria 1 to 3.
void AppendItemHead(std::string& html, int h2) {
    html += R"( <li> <font  size=")";
    html += std::to_string(h2);
    html += R"(" color ="#B1AC0B" > <b> )";
}

// The opening of an item of criteria 4 and 5 (the bold element opens before the font).
void AppendBoldItemHead(std::string& html, int h2) {
    html += R"( <li>  <b> <font  size=")";
    html += std::to_string(h2);
    html += R"(" color ="#B1AC0B" >  )";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the leading run of decimal digits of `text` from `pos`.
std::size_t Digits(std::string_view text, std::size_t pos) {
    std::size_t n = 0;
    while (pos + n < text.size() && IsDigit(text[pos + n])) ++n;
    return n;
}

// Whether `text` is a plain decimal number: sign, digits, point, digits, exponent.
bool IsDecimalNumber(std::string_view text) {
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t whole = Digits(text, pos);
    pos += whole;
    std::size_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        fraction = Digits(text, pos);
        pos += fraction;
    }
    if (whole + fraction == 0) return false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
        const std::size_t exponent = Digits(text, pos);
        if (exponent == 0) return false;
        pos += exponent;
    }
    return pos == text.size();
}

}  // namespace

double ClearanceValue(const std::string& text) {
    const std::string trimmed = rtl::Trim(text);
    std::string_view number(trimmed);
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);  // from_chars takes no '+'
    double value = 0;
    if (IsDecimalNumber(trimmed)) {
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (error == std::errc() && end == number.data() + number.size()) return value;
    }
    throw rtl::EConvertError("The creatinine clearance '" + text +
                             "' is not a number (a decimal number with a point, in ml/min, is expected)");
}

// --- criterion 1: single drugs, with the criteria header ---

void AppendCriterion1(std::string& html, int h2, int h3) {
    TDataModule2& dm = Module();
    TSubsectionTitle title(html, 1);

    html += R"(<br> <br> <p align="center"> <font size=")";
    html += std::to_string(h3);
    html += R"(" color ="#0000FF" >  <b> Критерии Бирса (рекомендации)";
    html += R"( Американской гериатрической ассоциации 2015 года). </b></font></p>  )";

    TLiteQuery& q = *dm.LQfree1;
    const int n = dm.strf1_1Groop->Count();
    for (int i = 0; i < n; ++i) {
        SetStatement(q, {"select [id] ,  [mnn1], [obosnovanie] , [recomen], [kachestvo], [sila] ",
                         "from [birs] where LiteUserFunc_upcase([mnn1]) = LiteUserFunc_upcase(:mnn) "
                         "and [tip_criteriya] = 1"});
        q.ParamByName("mnn").AsString(rtl::LowerCase((*dm.strf1_1Groop)[i]));
        q.Open();
        if (q.RecordCount() < 1) continue;

        title.WriteOnce();
        AppendItemHead(html, h2);
        html += Column(q, 1);
        html += ": </b> </font> ";
        html += Column(q, 2);
        html += " <b> Рекомендации по использованию: </b>";
        html += Column(q, 3);
        html += ". <b> Качество доказательств: </b>";
        html += Column(q, 4);
        html += ". <b> Сила рекомендаций: </b>";
        html += Column(q, 5);
        html += ". </li> ";
    }
    html += " </p> </ul> ";
}

// --- criterion 2: a condition together with a drug ---

void AppendCriterion2(std::string& html, int h2) {
    TDataModule2& dm = Module();
    TSubsectionTitle title(html, 2);
    TLiteQuery& q = *dm.LQfree1;

    const auto conditions = dm.Dictionary->ToArray();
    const int conditionCount = static_cast<int>(conditions.size());
    for (int c = 0; c < conditionCount; ++c) {
        const int n = dm.strf1_1Groop->Count();
        for (int i = 0; i < n; ++i) {
            const std::string condition = rtl::UpperCase(conditions[static_cast<std::size_t>(c)].first);
            const std::string entry = rtl::UpperCase((*dm.strf1_1Groop)[i]);
            SetStatement(q, {"select [id] ,  [mnn1], [mnn2] ,[obosnovanie] , [recomen], [kachestvo], [sila], [dop] ",
                             "from [birs] where LiteUserFunc_upcase([mnn1]) like LiteUserFunc_upcase(:condition) "
                             "and LiteUserFunc_upcase([mnn2]) = LiteUserFunc_upcase(:mnn) and [tip_criteriya] = 2"});
            q.ParamByName("condition").AsString(condition);
            q.ParamByName("mnn").AsString(entry);
            q.Open();
            if (q.RecordCount() < 1) continue;

            title.WriteOnce();
            const std::string name = Column(q, 1);
            const std::string result = Column(q, 3);
            const std::string label = dm.GroupExpansion(Column(q, 2));
            AppendItemHead(html, h2);
            html += name;
            html += " + ";
            html += label;
            html += ". </b> </font> <b> Результат: </b>";
            html += result;
            html += ". <b> Рекомендации: </b>";
            html += Column(q, 4);
            html += ". <b> Качество доказательств: </b>";
            html += Column(q, 5);
            html += ". <b>Сила рекомендаций: </b>";
            html += Column(q, 6);
            html += ". </li> ";
        }
    }
    html += " </ul> </p> ";
}

// --- criterion 3: drugs and drug groups to use with caution ---

void AppendCriterion3(std::string& html, int h2) {
    TDataModule2& dm = Module();
    TSubsectionTitle title(html, 3);
    TLiteQuery& q = *dm.LQfree1;

    const int n = dm.strf1_1Groop->Count();
    for (int i = 0; i < n; ++i) {
        SetStatement(q, {"select [id] ,  [mnn1] ,[obosnovanie] , [recomen], [kachestvo], [sila], [dop] ",
                         "from [birs] where LiteUserFunc_upcase([mnn1]) like LiteUserFunc_upcase(:mnn) "
                         "and [tip_criteriya] = 3"});
        q.ParamByName("mnn").AsString(rtl::UpperCase((*dm.strf1_1Groop)[i]));
        q.Open();
        if (q.RecordCount() < 1) continue;

        title.WriteOnce();
        const std::string label = dm.GroupExpansion(Column(q, 1));
        AppendItemHead(html, h2);
        html += label;
        html += ". </b> </font> <b> Результат: </b> ";
        html += Column(q, 2);
        html += ". <b> Рекомендации: </b> ";
        html += Column(q, 3);
        html += ". <b>Качество доказательств:</b> ";
        html += Column(q, 4);
        html += ". <b> Сила рекомендаций: </b> ";
        html += Column(q, 5);
        html += ". </li> ";
    }
    html += " </ul> </p> ";
}

// --- criterion 4: pairs of drugs, and anticholinergic drugs taken together ---

namespace {

// Two or more rows of the anticholinergic group among the entries: one paragraph after the
// section's list. Rows are counted, not entries.
void AppendAnticholinergicParagraph(std::string& html, int h2) {
    TDataModule2& dm = Module();
    TLiteQuery& q = *dm.LQfree3;

    const int n = dm.strf1_1Groop->Count();
    std::string statement = "select * from [birs] where LiteUserFunc_upcase([mnn1]) in (";
    for (int i = 0; i < n; ++i) {
        if (i > 0) statement += ", ";
        statement += ":p" + std::to_string(i);
    }
    statement += ") and pole4 = 'Антихолинергические' ";
    SetStatement(q, {statement});
    for (int i = 0; i < n; ++i) q.ParamByName("p" + std::to_string(i)).AsString(rtl::UpperCase((*dm.strf1_1Groop)[i]));
    q.Open();

    const int rows = q.RecordCount();
    if (rows < 2) return;
    std::string names;
    for (int r = 0; r < rows; ++r) {
        if (r > 0) names += ", ";
        names += Column(q, 2);
        q.Next();
    }
    html += R"( <ul> <li>  <b> <font  size=")";
    html += std::to_string(h2);
    html += R"(" color ="#B1AC0B" > Наличие в перечне препаратов )";
    html += std::to_string(rows);
    html += " антихолинергических препаратов (";
    html += rtl::UpperCase(names);
    html += ") </font></b> =>";
    html += " Повышенный риск ухудшения когнитивных функций.<b> Рекомендации: </b> Избегать применения,";
    html += " минимизировать количество антихолинергических лекарственных средств.";
    html += " <b> Качество доказательств:</b> Средние.<b> Сила рекомендаций: </b> Сильные.</li> </ul>";
}

}  // namespace

void AppendCriterion4(std::string& html, int h2) {
    TDataModule2& dm = Module();
    TSubsectionTitle title(html, 4);
    TLiteQuery& q = *dm.LQfree1;

    const int n = dm.strf1_1Groop->Count();
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            SetStatement(q, {"select [id] ,  [mnn1] , [mnn2] , [obosnovanie] , [recomen], [kachestvo], [sila], [dop]  ",
                             "from [birs] where [tip_criteriya] = 4 and ("
                             "(LiteUserFunc_upcase([mnn1]) = LiteUserFunc_upcase(:first) "
                             "and LiteUserFunc_upcase([mnn2]) = LiteUserFunc_upcase(:second)) or "
                             "(LiteUserFunc_upcase([mnn2]) = LiteUserFunc_upcase(:first) "
                             "and LiteUserFunc_upcase([mnn1]) = LiteUserFunc_upcase(:second)))"});
            q.ParamByName("first").AsString(rtl::UpperCase((*dm.strf1_1Groop)[i]));
            q.ParamByName("second").AsString(rtl::UpperCase((*dm.strf1_1Groop)[j]));
            q.Open();
            if (q.RecordCount() < 1) continue;

            title.WriteOnce();
            const std::string first = dm.GroupExpansion(Column(q, 1));
            const std::string second = dm.GroupExpansion(Column(q, 2));
            AppendBoldItemHead(html, h2);
            html += first;
            html += " + ";
            html += second;
            html += " </font></b> => ";
            html += Column(q, 3);
            html += ".<b> Рекомендации: </b> ";
            html += Column(q, 4);
            html += ". <b> Качество доказательств:</b> ";
            html += Column(q, 5);
            html += ".<b> Сила рекомендаций: </b> ";
            html += Column(q, 6);
            html += ". </li>";
        }
    }
    html += " </ul></p> ";
    AppendAnticholinergicParagraph(html, h2);
}

// --- criterion 5: dose by creatinine clearance ---

namespace {

// The columns of a criterion-5 row that an item prints, by their place in the query.
struct TClearanceColumns {
    int mnn1, mnn2, effect, obosnovanie, recomen, kachestvo, sila;
};
constexpr TClearanceColumns kThresholdColumns{1, 2, -1, 3, 4, 5, 6};
constexpr TClearanceColumns kRangeColumns{1, 2, 3, 4, 5, 6, 7};

// Rows below whose threshold the clearance lies; the two drugs dosed by range are left out.
void OpenThresholdQuery(TLiteQuery& q, const std::string& pattern, double clearance) {
    SetStatement(q, {"select [id], [mnn1], [mnn2], [obosnovanie], [recomen], [kachestvo], [sila], [dop] ",
                     "from [birs] where LiteUserFunc_upcase([mnn1]) like LiteUserFunc_upcase(:pattern) "
                     "and [tip_criteriya] = 5 and [num1] > :klir and [num2] is null "
                     "and LiteUserFunc_upcase([mnn1]) <> LiteUserFunc_upcase('ривароксабан') "
                     "and LiteUserFunc_upcase([mnn1]) <> LiteUserFunc_upcase('эдоксабан')"});
    q.ParamByName("pattern").AsString(pattern);
    q.ParamByName("klir").AsFloat(clearance);
    q.Open();
}

// Rows of `drug` whose closed range holds the clearance.
void OpenRangeQuery(TLiteQuery& q, const std::string& pattern, double clearance, std::string_view drug) {
    SetStatement(q, {"select [id], [mnn1], [mnn2], [effect], [obosnovanie], [recomen], [kachestvo], [sila], [dop] ",
                     "from [birs] where LiteUserFunc_upcase([mnn1]) like LiteUserFunc_upcase(:pattern) "
                     "and [tip_criteriya] = 5 and [num1] <= :klir and [num2] >= :klir "
                     "and LiteUserFunc_upcase([mnn1]) = LiteUserFunc_upcase(:drug)"});
    q.ParamByName("pattern").AsString(pattern);
    q.ParamByName("klir").AsFloat(clearance);
    q.ParamByName("drug").AsString(std::string(drug));
    q.Open();
}

class TClearanceSection {
public:
    TClearanceSection(std::string& html, int h2) : html_(html), h2_(h2), title_(html, 5) {}

    // Reports the first row of the open query, if any; later queries of the entry then match
    // that row's drug.
    void ReportFirstRow(TLiteQuery& q, const TClearanceColumns& c, std::string& pattern) {
        if (q.RecordCount() < 1) return;
        title_.WriteOnce();
        pattern = rtl::UpperCase(Column(q, c.mnn1));
        AppendBoldItemHead(html_, h2_);
        html_ += Column(q, c.mnn1);
        if (c.effect < 0) {
            html_ += ", клиренс креатинина менее  ";
            html_ += Column(q, c.mnn2);
        } else {
            html_ += ", клиренс креатинина от  ";
            html_ += Column(q, c.mnn2);
            html_ += " и до ";
            html_ += Column(q, c.effect);
        }
        html_ += R"( мл\мин.</font></b> )";
        html_ += " <b>Обоснование:</b> ";
        html_ += Column(q, c.obosnovanie);
        html_ += ".<b> Рекомендации: </b> ";
        html_ += Column(q, c.recomen);
        html_ += ". <b> Качество доказательств:</b> ";
        html_ += Column(q, c.kachestvo);
        html_ += ".<b> Сила рекомендаций: </b> ";
        html_ += Column(q, c.sila);
        html_ += ". </li> ";
    }

private:
    std::string& html_;
    int h2_;
    TSubsectionTitle title_;
};

}  // namespace

void AppendCriterion5(std::string& html, int h2) {
    TDataModule2& dm = Module();
    TClearanceSection section(html, h2);
    TLiteQuery& q = *dm.LQfree1;

    const int n = dm.strf1_1Groop->Count();
    for (int i = 0; i < n; ++i) {
        q.Close();
        q.SQL().Clear();
        std::string pattern;
        try {
            pattern = rtl::UpperCase((*dm.strf1_1Groop)[i]);
        } catch (const std::exception&) {
            break;  // an entry that cannot be read ends the list; the section still closes
        }
        OpenThresholdQuery(q, pattern, ClearanceValue(dm.klir));
        section.ReportFirstRow(q, kThresholdColumns, pattern);
        OpenRangeQuery(q, pattern, ClearanceValue(dm.klir), "ривароксабан");
        section.ReportFirstRow(q, kRangeColumns, pattern);
        OpenRangeQuery(q, pattern, ClearanceValue(dm.klir), "эдоксабан");
        section.ReportFirstRow(q, kRangeColumns, pattern);
    }
    html += " </ul> </p>";
}

}  // namespace criteria

// --- the data module's operations ---

TDataModule2::TMyHtml TDataModule2::birs1Execute(std::string sss1, int h2, int h3) {
    criteria::AppendCriterion1(sss1, h2, h3);
    return TMyHtml{std::move(sss1)};
}

TDataModule2::TMyHtml TDataModule2::birs2Execute(std::string sss1, int h2, int h3) {
    criteria::AppendCriterion2(sss1, h2);
    return TMyHtml{std::move(sss1)};
}

TDataModule2::TMyHtml TDataModule2::birs3Execute(std::string sss1, int h2, int h3) {
    criteria::AppendCriterion3(sss1, h2);
    return TMyHtml{std::move(sss1)};
}

TDataModule2::TMyHtml TDataModule2::birs4Execute(std::string sss1, int h2, int h3) {
    criteria::AppendCriterion4(sss1, h2);
    return TMyHtml{std::move(sss1)};
}

TDataModule2::TMyHtml TDataModule2::birs5Execute(std::string sss1, int h2, int h3) {
    criteria::AppendCriterion5(sss1, h2);
    return TMyHtml{std::move(sss1)};
}
