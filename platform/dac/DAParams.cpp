#include "platform/dac/DAParams.h"

#include <algorithm>

#include "platform/dac/DAError.h"
#include "platform/dac/SqlText.h"
#include "platform/rtl/Exceptions.h"

namespace dac {

void TDAParam::AsString(std::string v) {
    if (DataType == TFieldType::ftUnknown) DataType = TFieldType::ftString;
    value_.AsString(std::move(v));
}

void TDAParam::AsInteger(int v) {
    if (DataType == TFieldType::ftUnknown) DataType = TFieldType::ftInteger;
    value_.AsInteger(v);
}

void TDAParam::AsLargeInt(std::int64_t v) {
    if (DataType == TFieldType::ftUnknown) DataType = TFieldType::ftLargeint;
    value_.AsLargeInt(v);
}

void TDAParam::AsFloat(double v) {
    if (DataType == TFieldType::ftUnknown) DataType = TFieldType::ftFloat;
    value_.AsFloat(v);
}

TDAParam& TDAParams::Items(int index) {
    if (index < 0 || index >= Count())
        throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return *items_[static_cast<std::size_t>(index)];
}

const TDAParam& TDAParams::Items(int index) const { return const_cast<TDAParams*>(this)->Items(index); }

TDAParam* TDAParams::FindParam(std::string_view name) {
    for (auto& p : items_)
        if (detail::SameIdentifier(p->Name, name)) return p.get();
    return nullptr;
}

const TDAParam* TDAParams::FindParam(std::string_view name) const {
    return const_cast<TDAParams*>(this)->FindParam(name);
}

TDAParam& TDAParams::ParamByName(std::string_view name) {
    if (TDAParam* p = FindParam(name)) return *p;
    throw EDatabaseError("Parameter '" + std::string(name) + "' not found");
}

const TDAParam& TDAParams::ParamByName(std::string_view name) const {
    return const_cast<TDAParams*>(this)->ParamByName(name);
}

TDAParam& TDAParams::Add(std::string name, TFieldType type) {
    if (TDAParam* p = FindParam(name)) return *p;
    items_.push_back(std::make_unique<TDAParam>(std::move(name), type));
    return *items_.back();
}

void TDAParams::Rebuild(const std::vector<std::string>& names) {
    std::vector<std::unique_ptr<TDAParam>> next;
    for (const auto& name : names) {
        auto same = [&](const std::unique_ptr<TDAParam>& p) { return p && detail::SameIdentifier(p->Name, name); };
        if (std::any_of(next.begin(), next.end(), same)) continue;
        auto old = std::find_if(items_.begin(), items_.end(), same);
        next.push_back(old != items_.end() ? std::move(*old) : std::make_unique<TDAParam>(name));
    }
    items_ = std::move(next);
}

}  // namespace dac
