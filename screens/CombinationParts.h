#pragma once
// How the check run splits a combination name ("Лопинавир+Ритонавир") into the parts it looks up.
#include <string>

#include "platform/rtl/StringList.h"

namespace screens {

// Parts of a combination name: split at every "+" only, blanks inside kept, a quoted part read
// as quoted text; the name is trimmed first.
rtl::TStringList CombinationParts(const std::string& entry);

}  // namespace screens
