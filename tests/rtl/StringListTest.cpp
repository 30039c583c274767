#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Dictionary.h"
#include "platform/rtl/StringList.h"

using rtl::TStringList;
using Items = std::vector<std::string>;

namespace {

Items ItemsOf(const TStringList& list) { return Items(list.begin(), list.end()); }

TStringList Splitter(char delimiter, bool strict) {
    TStringList list;
    list.Delimiter = delimiter;
    list.StrictDelimiter = strict;
    return list;
}

struct SplitCase {
    const char* name;
    char delimiter;
    bool strict;
    std::string text;
    Items expected;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class DelimitedSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(DelimitedSplit, GivesTheEntries) {
    const auto& c = GetParam();
    auto list = Splitter(c.delimiter, c.strict);
    list.Add("left over");
    list.SetDelimitedText(c.text);
    EXPECT_EQ(ItemsOf(list), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Strict, DelimitedSplit,
    testing::Values(
        SplitCase{"Empty", ',', true, "", {}},
        SplitCase{"Single", ',', true, "CYP3A4", {"CYP3A4"}},
        SplitCase{"BlanksStayInside", ',', true, "CYP3A4, CYP2D6 ,x", {"CYP3A4", " CYP2D6 ", "x"}},
        SplitCase{"EmptyBetweenCommas", ',', true, "a,,b", {"a", "", "b"}},
        SplitCase{"TrailingDelimiter", ',', true, "a,", {"a", ""}},
        SplitCase{"LeadingDelimiter", ',', true, ",a", {"", "a"}},
        SplitCase{"LoneDelimiter", ',', true, ",", {"", ""}},
        SplitCase{"OnlyPluses", '+', true, "++", {"", "", ""}},
        SplitCase{"Combination", '+', true, "a + b", {"a ", " b"}},
        SplitCase{"QuotedHoldsDelimiter", '+', true, "\"a+b\"+c", {"a+b", "c"}},
        SplitCase{"DoubledQuote", '+', true, "\"a\"\"b\"+c", {"a\"b", "c"}},
        SplitCase{"TextAfterClosingQuote", '+', true, "\"a\"x y+c", {"a", "x y", "c"}},
        SplitCase{"QuotedThenTrailing", '+', true, "\"a\"+", {"a", ""}},
        SplitCase{"Unterminated", '+', true, "\"open+c", {"open+c"}},
        SplitCase{"QuoteInsideIsPlain", '+', true, "a\"b+c", {"a\"b", "c"}},
        SplitCase{"EmptyQuoted", '+', true, "\"\"", {""}},
        SplitCase{"Cyrillic", '+', true, "Амлодипин+Лизиноприл", {"Амлодипин", "Лизиноприл"}},
        SplitCase{"Semicolons", ';', true, " a; b;", {" a", " b", ""}}));

INSTANTIATE_TEST_SUITE_P(
    Loose, DelimitedSplit,
    testing::Values(
        SplitCase{"Empty", ',', false, "", {}},
        SplitCase{"OnlyBlanks", ',', false, "   ", {}},
        SplitCase{"BlanksSeparate", ',', false, "a b,c", {"a", "b", "c"}},
        SplitCase{"BlanksAroundSkipped", ',', false, "  a , b  ", {"a", "b"}},
        SplitCase{"EmptyBetweenCommas", ',', false, "a,,b", {"a", "", "b"}},
        SplitCase{"TrailingDelimiter", ',', false, "a,", {"a", ""}},
        SplitCase{"DelimiterThenBlanks", ',', false, "a, ", {"a"}},
        SplitCase{"QuotedKeepsBlanks", ',', false, "\"a b\" c", {"a b", "c"}},
        SplitCase{"ControlCharsSeparate", ',', false, "a\tb\nc", {"a", "b", "c"}}));

struct JoinCase {
    const char* name;
    bool strict;
    Items items;
    std::string expected;
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class DelimitedJoin : public testing::TestWithParam<JoinCase> {};

TEST_P(DelimitedJoin, QuotesWhereNeededAndReadsBack) {
    const auto& c = GetParam();
    auto list = Splitter(',', c.strict);
    for (const auto& s : c.items) list.Add(s);
    EXPECT_EQ(list.DelimitedText(), c.expected);

    auto back = Splitter(',', c.strict);
    back.SetDelimitedText(list.DelimitedText());
    EXPECT_EQ(ItemsOf(back), c.items);
}

INSTANTIATE_TEST_SUITE_P(
    All, DelimitedJoin,
    testing::Values(JoinCase{"NoEntries", true, {}, ""},
                    JoinCase{"LoneEmpty", true, {""}, "\"\""},
                    JoinCase{"Plain", true, {"a", "b"}, "a,b"},
                    JoinCase{"StrictKeepsBlanks", true, {"a b", " c "}, "a b, c "},
                    JoinCase{"LooseQuotesBlanks", false, {"a b", "c"}, "\"a b\",c"},
                    JoinCase{"HoldsDelimiter", true, {"a,b", "c"}, "\"a,b\",c"},
                    JoinCase{"HoldsQuote", false, {"x\"y"}, "\"x\"\"y\""},
                    JoinCase{"EmptiesStrict", true, {"a", "", ""}, "a,,"},
                    JoinCase{"EmptiesLoose", false, {"", "", "b"}, ",,b"},
                    JoinCase{"Cyrillic", false, {"ё ж", "я"}, "\"ё ж\",я"}));

TEST(StringListText, JoinsWithBreaksAndSplitsBack) {
    TStringList list;
    list.Add("one");
    list.Add("");
    list.Add("три");
    EXPECT_EQ(list.Text(), "one\n\nтри\n");

    TStringList back;
    back.SetText(list.Text());
    EXPECT_EQ(ItemsOf(back), ItemsOf(list));
}

TEST(StringListText, SplitsAtBothBreaksWithoutEmptyLastEntry) {
    TStringList list;
    list.SetText("a\r\nb\nc");
    EXPECT_EQ(ItemsOf(list), (Items{"a", "b", "c"}));
    list.SetText("");
    EXPECT_EQ(list.Count(), 0);
    list.SetText("\n");
    EXPECT_EQ(ItemsOf(list), (Items{""}));
}

TEST(StringList, EditsAndBounds) {
    TStringList list;
    EXPECT_EQ(list.Add("b"), 0);
    list.Insert(0, "a");
    list.Insert(2, "c");
    list.Put(1, "B");
    EXPECT_EQ(ItemsOf(list), (Items{"a", "B", "c"}));
    EXPECT_EQ(list.IndexOf("c"), 2);
    EXPECT_EQ(list.IndexOf("b"), -1);
    list.Delete(0);
    EXPECT_EQ(list.Strings(0), "B");
    EXPECT_THROW(list[2], rtl::EListError);
    EXPECT_THROW(list[-1], rtl::EListError);
    EXPECT_THROW(list.Delete(5), rtl::EListError);
    EXPECT_THROW(list.Insert(4, "x"), rtl::EListError);
}

TEST(Dictionary, KeepsOrderAndRefusesDuplicates) {
    rtl::TDictionary<std::string, bool> d;
    d.Add("b", true);
    d.Add("a", false);
    EXPECT_THROW(d.Add("b", false), rtl::EListError);
    d.AddOrSetValue("b", false);
    auto items = d.ToArray();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (std::pair<std::string, bool>{"b", false}));
    EXPECT_EQ(items[1].first, "a");
    d.Remove("b");
    EXPECT_FALSE(d.ContainsKey("b"));
    EXPECT_EQ(d.Count(), 1);
}

}  // namespace
