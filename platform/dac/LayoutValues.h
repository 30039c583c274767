#pragma once
// Reading the values of stored-layout properties, with messages that name the property.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/rtl/StringList.h"

namespace dac::detail {

bool LayoutBool(const nlohmann::json& value, std::string_view property);
std::string LayoutString(const nlohmann::json& value, std::string_view property);
// An array of lines, or one text split at line breaks.
void LayoutLines(const nlohmann::json& value, std::string_view property, rtl::TStringList& lines);

}  // namespace dac::detail
