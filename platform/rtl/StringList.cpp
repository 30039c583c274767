#include "platform/rtl/StringList.h"

#include "platform/rtl/Exceptions.h"

namespace rtl {

namespace {

// Blanks and control characters: every byte up to the space. Bytes of multi-byte UTF-8
// sequences are all above it, so a byte test never splits a character.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

void CheckIndex(int index, std::size_t size) {
    if (index < 0 || static_cast<std::size_t>(index) >= size)
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// Reads a quoted part starting at the opening quote `pos`; a doubled quote stands for one, the
// part ends at the closing quote or, unterminated, at the end of the text. `pos` ends after it.
std::string ReadQuoted(std::string_view text, std::size_t& pos, char quote) {
    std::string out;
    ++pos;
    while (pos < text.size()) {
        if (text[pos] == quote) {
            if (pos + 1 < text.size() && text[pos + 1] == quote) {
                out += quote;
                pos += 2;
                continue;
            }
            ++pos;
            return out;
        }
        out += text[pos++];
    }
    return out;
}

std::string Quoted(const std::string& s, char quote) {
    std::string out(1, quote);
    for (char c : s) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

}  // namespace

const std::string& TStringList::operator[](int index) const {
    CheckIndex(index, items_.size());
    return items_[static_cast<std::size_t>(index)];
}

void TStringList::Put(int index, std::string value) {
    CheckIndex(index, items_.size());
    items_[static_cast<std::size_t>(index)] = std::move(value);
}

int TStringList::Add(std::string value) {
    items_.push_back(std::move(value));
    return Count() - 1;
}

void TStringList::Insert(int index, std::string value) {
    if (index != Count()) CheckIndex(index, items_.size());
    items_.insert(items_.begin() + index, std::move(value));
}

void TStringList::Delete(int index) {
    CheckIndex(index, items_.size());
    items_.erase(items_.begin() + index);
}

int TStringList::IndexOf(std::string_view value) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == value) return static_cast<int>(i);
    return -1;
}

std::string TStringList::Text() const {
    std::string out;
    for (const auto& s : items_) {
        out += s;
        out += '\n';
    }
    return out;
}

void TStringList::SetText(std::string_view text) {
    items_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::size_t stop = (nl != std::string_view::npos && end > start && text[end - 1] == '\r') ? end - 1 : end;
        items_.emplace_back(text.substr(start, stop - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

void TStringList::SetDelimitedText(std::string_view text) {
    items_.clear();
    const bool loose = !StrictDelimiter;
    std::size_t pos = 0;
    auto skipBlanks = [&] {
        if (loose)
            while (pos < text.size() && IsBlank(text[pos])) ++pos;
    };
    skipBlanks();
    while (pos < text.size()) {
        if (text[pos] == QuoteChar) {
            items_.push_back(ReadQuoted(text, pos, QuoteChar));
        } else {
            std::size_t start = pos;
            while (pos < text.size() && text[pos] != Delimiter && !(loose && IsBlank(text[pos]))) ++pos;
            items_.emplace_back(text.substr(start, pos - start));
        }
        skipBlanks();
        if (pos < text.size() && text[pos] == Delimiter) {
            // A delimiter that ends the text closes an empty last entry.
            if (pos + 1 == text.size()) items_.emplace_back();
            ++pos;
            skipBlanks();
        }
    }
}

std::string TStringList::DelimitedText() const {
    // A single empty entry must not read back as no entry at all.
    if (items_.size() == 1 && items_[0].empty()) return std::string(2, QuoteChar);
    std::string out;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string& s = items_[i];
        bool quote = false;
        for (char c : s)
            if (c == Delimiter || c == QuoteChar || c == '\0' || (!StrictDelimiter && IsBlank(c))) quote = true;
        if (i > 0) out += Delimiter;
        out += quote ? Quoted(s, QuoteChar) : s;
    }
    return out;
}

}  // namespace rtl
