#pragma once
// Fields of a query's result: each reads the value of its column in the current row.
#include <cstdint>
#include <string>

#include "platform/dac/DAValue.h"

namespace dac {

class TLiteQuery;

class TField {
public:
    TField(const TLiteQuery& owner, int column) : owner_(&owner), column_(column) {}

    std::string FieldName;
    TFieldType DataType = TFieldType::ftUnknown;

    // The value in the current row; NULL (also on an empty result) reads as "" / 0.
    const TDAValue& Value() const;
    bool IsNull() const { return Value().IsNull(); }
    std::string AsString() const { return Value().AsString(); }
    int AsInteger() const { return Value().AsInteger(); }
    std::int64_t AsLargeInt() const { return Value().AsLargeInt(); }
    double AsFloat() const { return Value().AsFloat(); }

    int Index() const { return column_; }
    void Rebind(int column) { column_ = column; }

private:
    const TLiteQuery* owner_;
    int column_;  // column of the result this field reads, -1 when the result lacks it
};

// A field declared in the stored layout (a persistent field): the query then offers exactly the
// declared fields, in declaration order, each reading its column by name.
struct TFieldDecl {
    std::string Name;       // component name, e.g. "Q_birs_nameid"
    std::string ClassName;  // "TIntegerField", "TWideMemoField", "TStringField", ...
    std::string FieldName;  // column of the result
};

}  // namespace dac
