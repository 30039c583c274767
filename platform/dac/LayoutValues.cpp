#include "platform/dac/LayoutValues.h"

#include "platform/rtl/Exceptions.h"

namespace dac::detail {

bool LayoutBool(const nlohmann::json& value, std::string_view property) {
    if (!value.is_boolean()) throw rtl::EReadError("Property '" + std::string(property) + "' takes true or false");
    return value.get<bool>();
}

std::string LayoutString(const nlohmann::json& value, std::string_view property) {
    if (value.is_null()) return {};
    if (!value.is_string()) throw rtl::EReadError("Property '" + std::string(property) + "' takes a text");
    return value.get<std::string>();
}

void LayoutLines(const nlohmann::json& value, std::string_view property, rtl::TStringList& lines) {
    lines.Clear();
    if (value.is_string()) {
        lines.SetText(value.get<std::string>());
        return;
    }
    if (!value.is_array()) throw rtl::EReadError("Property '" + std::string(property) + "' takes an array of lines");
    for (const auto& line : value) {
        if (!line.is_string()) throw rtl::EReadError("Property '" + std::string(property) + "' holds a line that is no text");
        lines.Add(line.get<std::string>());
    }
}

}  // namespace dac::detail
