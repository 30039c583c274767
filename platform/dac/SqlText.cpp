#include "platform/dac/SqlText.h"

#include <sqlite3.h>

#include <algorithm>

namespace dac::detail {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::size_t NameEnd(std::string_view text, std::size_t i) {
    while (i < text.size() && IsNameChar(text[i])) ++i;
    return i;
}

// Index after the closing `close` of a part that began at `i`; a doubled closing character
// stands for itself where the engine allows it (quotes and backticks, not brackets).
std::size_t SkipQuoted(std::string_view text, std::size_t i, char close, bool doubling) {
    for (std::size_t j = i + 1; j < text.size(); ++j) {
        if (text[j] != close) continue;
        if (doubling && j + 1 < text.size() && text[j + 1] == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return text.size();
}

std::string Trimmed(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

bool SameIdentifier(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::size_t SkipOpaque(std::string_view text, std::size_t i) {
    if (i >= text.size()) return i;
    switch (text[i]) {
        case '\'': return SkipQuoted(text, i, '\'', true);
        case '"': return SkipQuoted(text, i, '"', true);
        case '`': return SkipQuoted(text, i, '`', true);
        case '[': return SkipQuoted(text, i, ']', false);
        case '-':
            if (i + 1 < text.size() && text[i + 1] == '-') {
                auto nl = text.find('\n', i);
                return nl == std::string_view::npos ? text.size() : nl + 1;
            }
            return i;
        case '/':
            if (i + 1 < text.size() && text[i + 1] == '*') {
                auto end = text.find("*/", i + 2);
                return end == std::string_view::npos ? text.size() : end + 2;
            }
            return i;
        default: return i;
    }
}

std::vector<std::string> ParamNames(std::string_view text) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t skip = SkipOpaque(text, i); skip != i) {
            i = skip;
            continue;
        }
        if (text[i] == ':' && i + 1 < text.size() && IsNameChar(text[i + 1]) && (i == 0 || text[i - 1] != ':')) {
            std::size_t end = NameEnd(text, i + 1);
            std::string name(text.substr(i + 1, end - i - 1));
            if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return SameIdentifier(n, name); }))
                names.push_back(std::move(name));
            i = end;
            continue;
        }
        ++i;
    }
    return names;
}

std::string ApplyMacros(std::string_view text, const std::vector<MacroValue>& macros) {
    if (macros.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t skip = SkipOpaque(text, i); skip != i) {
            out.append(text.substr(i, skip - i));
            i = skip;
            continue;
        }
        if (text[i] == '&' && i + 1 < text.size() && IsNameChar(text[i + 1])) {
            std::size_t end = NameEnd(text, i + 1);
            std::string_view name = text.substr(i + 1, end - i - 1);
            auto m = std::find_if(macros.begin(), macros.end(),
                                  [&](const MacroValue& v) { return SameIdentifier(v.name, name); });
            if (m != macros.end()) {
                out += m->value;
                i = end;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::vector<std::string> SplitStatements(std::string_view text) {
    std::vector<std::string> statements;
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        std::string s = Trimmed(text.substr(start, end - start));
        if (!s.empty()) statements.push_back(std::move(s));
    };
    for (std::size_t i = 0; i < text.size();) {
        if (std::size_t skip = SkipOpaque(text, i); skip != i) {
            i = skip;
            continue;
        }
        if (text[i] == ';') {
            // A ";" inside a trigger body does not end the CREATE TRIGGER statement.
            std::string candidate(text.substr(start, i + 1 - start));
            if (sqlite3_complete(candidate.c_str())) {
                flush(i);
                start = i + 1;
            }
        }
        ++i;
    }
    flush(text.size());
    return statements;
}

}  // namespace dac::detail
