// The string list's delimited split with quotes, as the program splits drug names and lists.
// Any text splits without a failure; what DelimitedText writes reads back as the same entries.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/rtl/StringList.h"

namespace {

std::vector<std::string> Entries(const rtl::TStringList& list) { return {list.begin(), list.end()}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte sets the list up (bit 0 strict, bit 1 the quote, the rest the delimiter);
    // the rest is the text. Delimiters the program and its lists use; a blank delimiter only in
    // strict mode, where a blank is not also a separator of its own.
    static constexpr char kLoose[] = {'+', ',', ';', '|', '/'};
    static constexpr char kStrict[] = {'+', ',', ';', '|', '/', ' ', '\t'};
    const unsigned setup = size > 0 ? data[0] : 0;
    rtl::TStringList list;
    list.StrictDelimiter = (setup & 1) != 0;
    list.QuoteChar = (setup & 2) != 0 ? '\'' : '"';
    list.Delimiter = list.StrictDelimiter ? kStrict[(setup >> 2) % std::size(kStrict)] : kLoose[(setup >> 2) % std::size(kLoose)];
    const std::string text = size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();

    list.SetDelimitedText(text);
    for (const std::string& entry : list) FUZZ_CHECK(entry.size() <= text.size(), "an entry longer than the text");

    const std::vector<std::string> first = Entries(list);
    const std::string written = list.DelimitedText();
    rtl::TStringList again;
    again.StrictDelimiter = list.StrictDelimiter;
    again.Delimiter = list.Delimiter;
    again.QuoteChar = list.QuoteChar;
    again.SetDelimitedText(written);
    FUZZ_CHECK(Entries(again) == first, "the delimited text does not read back as the same entries");

    // Line-break text round-trips too, for entries without line breaks.
    bool hasBreak = false;
    for (const std::string& entry : first) hasBreak = hasBreak || entry.find_first_of("\r\n") != std::string::npos;
    if (!hasBreak) {
        rtl::TStringList lines;
        lines.SetText(list.Text());
        FUZZ_CHECK(Entries(lines) == first, "the line text does not read back as the same entries");
    }
    return 0;
}
