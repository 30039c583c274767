#pragma once
// Parameters as a stored layout lists them: [{"name": "id", "dataType": "ftInteger"}] or ["id"].
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/dac/DAParams.h"

namespace dac::detail {

void ReadLayoutParams(const nlohmann::json& value, std::string_view property, TDAParams& params);

}  // namespace dac::detail
