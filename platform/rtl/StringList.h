#pragma once
// A plain string list (unsorted, duplicates allowed), with delimited text as the program splits
// names and lists.
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

class TStringList {
public:
    TStringList() = default;

    int Count() const { return static_cast<int>(items_.size()); }
    // Entry `index`; throws EListError out of range.
    const std::string& operator[](int index) const;
    const std::string& Strings(int index) const { return (*this)[index]; }
    void Put(int index, std::string value);
    int Add(std::string value);
    void Insert(int index, std::string value);
    void Delete(int index);  // throws EListError out of range
    void Clear() { items_.clear(); }
    // Index of the first entry equal to `value` (exact text), -1 when none.
    int IndexOf(std::string_view value) const;

    // The entries joined, each followed by a line break ("\n"); setting splits at line breaks
    // ("\r\n" or "\n"), a final break making no empty last entry.
    std::string Text() const;
    void SetText(std::string_view text);

    char Delimiter = ',';
    char QuoteChar = '"';
    bool StrictDelimiter = false;
    // Splits `text` into the entries, replacing them. With StrictDelimiter only the delimiter
    // separates; otherwise blanks and control characters separate too (and are skipped around
    // entries). A part that starts with QuoteChar runs to the closing quote, a doubled quote
    // standing for one, the quotes removed; text after the closing quote up to the next separator
    // becomes an entry of its own. A delimiter at the start, at the end or next to another gives
    // an empty entry; an empty text gives none.
    void SetDelimitedText(std::string_view text);
    // The entries joined with the delimiter, quoting an entry that holds the delimiter, a quote
    // or (without StrictDelimiter) a blank or control character; a lone empty entry is written
    // as two quotes.
    std::string DelimitedText() const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::string> items_;
};

}  // namespace rtl
