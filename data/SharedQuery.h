#pragma once
// How every user of the data module's shared queries gives one its statement: close it, clear
// its lines, add the new ones. Whoever calls these holds the database lock until the rows they
// need have been read.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/dac/LiteQuery.h"

namespace shared {

inline void SetStatement(dac::TLiteQuery& query, std::initializer_list<std::string_view> lines) {
    query.Close();
    query.SQL().Clear();
    for (std::string_view line : lines) query.SQL().Add(std::string(line));
}

inline void SetStatement(dac::TLiteQuery& query, std::string_view line) { SetStatement(query, {line}); }

// Gives `query` the one-line statement `line` and opens it on its first row.
inline void OpenStatement(dac::TLiteQuery& query, std::string_view line) {
    SetStatement(query, {line});
    query.Open();
}

}  // namespace shared
