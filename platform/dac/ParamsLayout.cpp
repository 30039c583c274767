#include "platform/dac/ParamsLayout.h"

#include "platform/dac/DAError.h"
#include "platform/rtl/Exceptions.h"

namespace dac::detail {

void ReadLayoutParams(const nlohmann::json& value, std::string_view property, TDAParams& params) {
    const std::string what(property);
    if (!value.is_array()) throw rtl::EReadError("Property '" + what + "' takes an array of parameters");
    params.Clear();
    for (const auto& item : value) {
        if (item.is_string()) {
            params.Add(item.get<std::string>());
            continue;
        }
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
            throw rtl::EReadError("Property '" + what + "' holds a parameter without a name");
        TFieldType type = TFieldType::ftUnknown;
        if (auto t = item.find("dataType"); t != item.end() && !t->is_null()) {
            try {
                type = FieldTypeFromName(t->get<std::string>());
            } catch (const EDatabaseError& e) {
                throw rtl::EReadError("Property '" + what + "': " + e.Message());
            }
        }
        TDAParam& p = params.Add(item["name"].get<std::string>(), type);
        p.DataType = type;
        if (auto v = item.find("value"); v != item.end()) {
            if (v->is_number_integer()) p.Value(TDAValue(v->get<std::int64_t>()));
            else if (v->is_number()) p.Value(TDAValue(v->get<double>()));
            else if (v->is_string()) p.Value(TDAValue(v->get<std::string>()));
        }
    }
}

}  // namespace dac::detail
