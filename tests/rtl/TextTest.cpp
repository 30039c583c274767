#include <gtest/gtest.h>

#include "platform/rtl/Text.h"

namespace {

struct TextCase {
    const char* name;
    std::string in;
    std::string out;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class Upper : public testing::TestWithParam<TextCase> {};

TEST_P(Upper, MapsFullUnicode) { EXPECT_EQ(rtl::UpperCase(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(
    All, Upper,
    testing::Values(TextCase{"CyrillicAlphabet", "абвгдежзийклмнопрстуфхцчшщъыьэюя",
                             "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
                    TextCase{"Yo", "ё", "Ё"},
                    TextCase{"Latin", "Aspirin abc", "ASPIRIN ABC"},
                    TextCase{"DigitsBlanksPunctuation", "  5 мг, (x)+y ", "  5 МГ, (X)+Y "},
                    TextCase{"SharpSFullMapping", "straße", "STRASSE"},
                    TextCase{"Empty", "", ""},
                    TextCase{"AlreadyUpper", "ЛИЗИНОПРИЛ", "ЛИЗИНОПРИЛ"}));

TEST(UpperCase, ReplacesInvalidUtf8InsteadOfThrowing) {
    std::string out;
    ASSERT_NO_THROW(out = rtl::UpperCase("a\xff" "b\xd0"));
    EXPECT_EQ(out, "A\xEF\xBF\xBD" "B\xEF\xBF\xBD");
}

TEST(LowerCase, MapsCyrillicAndLatin) {
    EXPECT_EQ(rtl::LowerCase("ЛИЗИНОПРИЛ Ё Aspirin 5 МГ"), "лизиноприл ё aspirin 5 мг");
    EXPECT_EQ(rtl::LowerCase(""), "");
}

class Trimmed : public testing::TestWithParam<TextCase> {};

TEST_P(Trimmed, DropsBlanksAndControlsAtBothEnds) { EXPECT_EQ(rtl::Trim(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(All, Trimmed,
                         testing::Values(TextCase{"Nothing", "abc", "abc"},
                                         TextCase{"Both", " \t abc \r\n", "abc"},
                                         TextCase{"InsideKept", "  a  b ", "a  b"},
                                         TextCase{"OnlyBlanks", " \x01\x1f ", ""},
                                         TextCase{"Empty", "", ""},
                                         TextCase{"CyrillicKept", " ёж ", "ёж"},
                                         TextCase{"NoBreakSpaceKept", "\xC2\xA0x", "\xC2\xA0x"}));

TEST(Utf16Length, CountsCodeUnits) {
    EXPECT_EQ(rtl::Utf16Length(""), 0u);
    EXPECT_EQ(rtl::Utf16Length("abc"), 3u);
    EXPECT_EQ(rtl::Utf16Length("привет"), 6u);
    EXPECT_EQ(rtl::Utf16Length("€"), 1u);
    EXPECT_EQ(rtl::Utf16Length("a\xF0\x9F\x98\x80"), 3u);  // an astral character takes two
}

TEST(UpperFirst, UpperCasesOnlyTheFirstCharacter) {
    EXPECT_EQ(rtl::UpperFirst(""), "");
    EXPECT_EQ(rtl::UpperFirst("аспирин кардио"), "Аспирин кардио");
    EXPECT_EQ(rtl::UpperFirst("ßx"), "SSx");
    EXPECT_EQ(rtl::UpperFirst("1a"), "1a");
}

}  // namespace
