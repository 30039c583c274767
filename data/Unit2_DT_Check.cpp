// The interaction check: section I (pairs from the drugs' instructions, the QT warning, notes on
// single drugs) and section II (interactions at the level of cytochrome P450). The writer is
// shared with the main screen's own builder; the module's variant fixes what differs.
#include <string>
#include <utility>

#include "data/SectionBuilders.h"
#include "data/Unit2_DT.h"

TDataModule2::TMyHtml TDataModule2::birs0Execute(std::string sss1, int h2, int h3) {
    sections::AppendCheck(*this, sss1, h2, sections::ModuleVariant(*this));
    return TMyHtml{std::move(sss1)};
}
