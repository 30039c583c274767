#include "platform/ui/Indicators.h"

#include <nlohmann/json.hpp>

namespace ui {

TfgProgressBar::TfgProgressBar(rtl::TComponent* AOwner) : TfgControl(AOwner) { Size.Height = 4; }

bool TfgProgressBar::SetControlProperty(std::string_view name, const nlohmann::json& value) {
    if (name == "Min") Min = props::Float(value);
    else if (name == "Max") Max = props::Float(value);
    else if (name == "Progress") Progress = props::Float(value);
    else if (name == "Color") Color = props::Color(value);
    else if (name == "ColorName") Color = props::ColorAsset(value);
    else return TfgControl::SetControlProperty(name, value);
    return true;
}

TfgActivityIndicator::TfgActivityIndicator(rtl::TComponent* AOwner) : TfgControl(AOwner) {}

bool TfgActivityIndicator::SetControlProperty(std::string_view name, const nlohmann::json& value) {
    if (name == "IsAnimating") IsAnimating = props::Bool(value);
    else return TfgControl::SetControlProperty(name, value);
    return true;
}

}  // namespace ui
