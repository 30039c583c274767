#pragma once
// Named parameters of a statement and the argument list of a user function.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac/DAValue.h"

namespace dac {

class TDAParam {
public:
    explicit TDAParam(std::string name, TFieldType type = TFieldType::ftUnknown)
        : Name(std::move(name)), DataType(type) {}

    std::string Name;
    TFieldType DataType;

    bool IsNull() const { return value_.IsNull(); }
    void Clear() { value_.Clear(); }  // NULL

    std::string AsString() const { return value_.AsString(); }
    void AsString(std::string v);
    int AsInteger() const { return value_.AsInteger(); }
    void AsInteger(int v);
    std::int64_t AsLargeInt() const { return value_.AsLargeInt(); }
    void AsLargeInt(std::int64_t v);
    double AsFloat() const { return value_.AsFloat(); }
    void AsFloat(double v);

    const TDAValue& Value() const { return value_; }
    void Value(TDAValue v) { value_ = std::move(v); }

private:
    TDAValue value_;
};

// An ordered list of parameters; names match without regard to case (ASCII).
class TDAParams {
public:
    TDAParams() = default;
    TDAParams(const TDAParams&) = delete;
    TDAParams& operator=(const TDAParams&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    // Throws rtl::EListError out of range.
    TDAParam& Items(int index);
    const TDAParam& Items(int index) const;
    TDAParam& operator[](int index) { return Items(index); }

    // Throws EDatabaseError "Parameter '<name>' not found" when there is none.
    TDAParam& ParamByName(std::string_view name);
    const TDAParam& ParamByName(std::string_view name) const;
    TDAParam* FindParam(std::string_view name);
    const TDAParam* FindParam(std::string_view name) const;

    // Appends a parameter (or returns the one of that name already there).
    TDAParam& Add(std::string name, TFieldType type = TFieldType::ftUnknown);
    void Clear() { items_.clear(); }

    // Replaces the list by parameters named `names`, in that order; a parameter of the same
    // name that was there before is kept with its type and value.
    void Rebuild(const std::vector<std::string>& names);

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<TDAParam>> items_;  // stable addresses for callers holding a TDAParam&
};

}  // namespace dac
