#pragma once
// Reading SQL text the way the engine does where it matters to the layer: quoted strings,
// quoted identifiers ("...", [...], `...`) and comments are opaque; parameters and macros and
// statement ends are found only outside them.
#include <string>
#include <string_view>
#include <vector>

namespace dac::detail {

// Names compare without regard to ASCII case.
bool SameIdentifier(std::string_view a, std::string_view b);

// Index just after the quoted part or comment that starts at `i`, or `i` when none starts there.
// An unterminated one runs to the end of the text.
std::size_t SkipOpaque(std::string_view text, std::size_t i);

// Names of ":name" parameters in order of first appearance, each once (case-insensitive).
std::vector<std::string> ParamNames(std::string_view text);

struct MacroValue {
    std::string name;
    std::string value;
};
// Replaces every "&name" outside quotes and comments whose name is one of `macros`.
std::string ApplyMacros(std::string_view text, const std::vector<MacroValue>& macros);

// Statements separated by ";" (trigger bodies kept whole), trimmed, empty ones dropped; the
// separating ";" is not part of a statement.
std::vector<std::string> SplitStatements(std::string_view text);

}  // namespace dac::detail
