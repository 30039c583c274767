// The check run's split of a combination name into its parts. Any name splits without a
// failure and the parts hold no more text than the name; a name without quotes splits at every
// "+" and nowhere else, so that its parts joined with "+" give the trimmed name back (a "+" at
// either end gives an empty part there). With quotes a part may split further: text after a
// closing quote is a part of its own, as the string list reads delimited text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/rtl/Text.h"
#include "screens/CombinationParts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string entry(reinterpret_cast<const char*>(data), size);
    const rtl::TStringList parts = screens::CombinationParts(entry);
    const std::string trimmed = rtl::Trim(entry);
    const auto pluses = static_cast<int>(std::count(trimmed.begin(), trimmed.end(), '+'));

    std::size_t text = 0;
    for (const std::string& part : parts) text += part.size();
    FUZZ_CHECK(text <= trimmed.size(), "the parts hold more text than the name");
    if (trimmed.empty()) {
        FUZZ_CHECK(parts.Count() == 0, "an empty name has parts");
        return 0;
    }
    FUZZ_CHECK(parts.Count() >= 1, "a name without parts");
    if (trimmed.find('"') == std::string::npos) {
        FUZZ_CHECK(parts.Count() == pluses + 1, "a name without quotes is not split at every plus");
        std::string joined;
        for (int i = 0; i < parts.Count(); ++i) joined += (i > 0 ? "+" : "") + parts[i];
        FUZZ_CHECK(joined == trimmed, "the parts do not give the name back");
    }
    return 0;
}
