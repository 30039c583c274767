#pragma once
// The two sections of the interaction check, written straight into a report: section I (pairs
// from the drugs' instructions, the QT warning, notes on single drugs) and section II
// (interactions at the level of cytochrome P450).
//
// The check has two writers: the data module's birs0Execute, which the check run calls, and the
// main screen's own copy, A_birs0Execute, which nothing calls. Both run the same statements on
// the same shared queries and write the same pieces, but for what TCheckVariant holds; the two
// variants are made side by side in SectionBuilders.cpp (ModuleVariant, ScreenVariant), so every
// difference between the writers stands there and nowhere else.
//
// The caller holds the database lock for the whole call. Nothing is caught: a statement that
// fails ends the call, and what was appended to the report until then stays there.
#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/StringList.h"

class TDataModule2;

namespace sections {

struct TCheckVariant {
    // Appends the end of a pair's list item: what follows the second name, the effect text of
    // the pair's row included.
    void (*AppendPairEnding)(std::string& html, int h2, const std::string& effect) = nullptr;
    // The sentence of the paragraph written when section I finds nothing, and that of section II.
    std::string_view InteractionsNotFound;
    std::string_view P450NotFound;
    // The count of findings that decides whether a "nothing found" paragraph is written. Set to
    // 0 at the start and after section I.
    int* Findings = nullptr;
    // Runs for every entry of the working list, in list order, before its pairs are examined
    // (the last entry too, though it has no later partner).
    std::function<void()> BeforeEntry;
    // The list in which section II splits a row's isoenzyme or comment column, one row at a
    // time; emptied after each row. Null: a list of the call's own.
    rtl::TStringList* SplitList = nullptr;
};

// birs0Execute's: findings in the module's qaun.
TCheckVariant ModuleVariant(TDataModule2& dm);
// A_birs0Execute's: findings in a count of the caller's, the lists split in `splitList` (the main
// screen's respSL), `beforeEntry` advancing the main screen's progress bar.
TCheckVariant ScreenVariant(int& findings, rtl::TStringList& splitList, std::function<void()> beforeEntry);

// Appends section I and section II of the check for the working list dm.strf1_1Groop (and the
// rows of vrem_for_grupp) to `html`, the items in font size `h2`. Fills p450_v.
void AppendCheck(TDataModule2& dm, std::string& html, int h2, const TCheckVariant& variant);

}  // namespace sections
