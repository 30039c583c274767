#pragma once
// The five criteria sections (Beers criteria 2015) as writers that append to a report in place.
// TDataModule2::birs1Execute to birs5Execute append to a copy of the report they are given and
// return it; the main screen's own builders append straight into their report field, so that a
// failure part-way leaves there what was written before it.
//
// Each writer reaches the data module through the global DataModule2 and expects what a check
// prepares: the working list strf1_1Groop, the rows of vrem_for_grupp, bi_num reset before the
// first section of a check, and the database lock held by the caller for the whole call.
#include <string>

namespace criteria {

// The criteria header (font size `h3`), then criterion 1: single drugs.
void AppendCriterion1(std::string& html, int h2, int h3);
// Criterion 2: each condition of DataModule2->Dictionary together with each entry.
void AppendCriterion2(std::string& html, int h2);
// Criterion 3: single drugs or drug groups, matched with LIKE.
void AppendCriterion3(std::string& html, int h2);
// Criterion 4: pairs of entries, then the paragraph on anticholinergic drugs.
void AppendCriterion4(std::string& html, int h2);
// Criterion 5: dose by the creatinine clearance in DataModule2->klir (decimal point text).
void AppendCriterion5(std::string& html, int h2);

// `text` read as a decimal number with a point, whatever the locale: optional blanks around,
// optional sign, digits with an optional fraction and exponent. Throws rtl::EConvertError
// naming the text otherwise.
double ClearanceValue(const std::string& text);

}  // namespace criteria
