#include "platform/ui/Shapes.h"

#include <nlohmann/json.hpp>

#include "platform/ui/Internal.h"

namespace ui {

namespace {

bool SetFill(TfgFill& fill, std::string_view rest, const nlohmann::json& value) {
    if (rest == "Color") fill.Color = props::Color(value);
    else if (rest == "ColorName") {
        fill.Color = props::ColorAsset(value);
        fill.ColorName = props::String(value);
    } else return false;
    return true;
}

bool SetStroke(TfgStroke& stroke, std::string_view rest, const nlohmann::json& value) {
    if (rest == "Color") stroke.Color = props::Color(value);
    else if (rest == "ColorName") {
        stroke.Color = props::ColorAsset(value);
        stroke.ColorName = props::String(value);
    } else if (rest == "Thickness") stroke.Thickness = props::Float(value);
    else if (rest == "Visible") stroke.Visible = props::Bool(value);
    else return false;
    return true;
}

}  // namespace

TfgLayout::TfgLayout(rtl::TComponent* AOwner) : TfgControl(AOwner) {}

TfgCardPanel::TfgCardPanel(rtl::TComponent* AOwner) : TfgControl(AOwner) {}

bool TfgCardPanel::SetControlProperty(std::string_view name, const nlohmann::json& value) {
    std::string_view rest;
    if (detail::SplitPrefix(name, "Fill", rest)) return SetFill(Fill, rest, value);
    if (name == "CornerRadius") CornerRadius = props::Float(value);
    else if (name == "Elevation") Elevation = props::Float(value);
    else return TfgControl::SetControlProperty(name, value);
    return true;
}

TfgRectangle::TfgRectangle(rtl::TComponent* AOwner) : TfgControl(AOwner) {}

bool TfgRectangle::SetControlProperty(std::string_view name, const nlohmann::json& value) {
    std::string_view rest;
    if (detail::SplitPrefix(name, "Fill", rest)) return SetFill(Fill, rest, value);
    if (detail::SplitPrefix(name, "Stroke", rest)) return SetStroke(Stroke, rest, value);
    if (name == "CornerRadius") CornerRadius = props::Float(value);
    else return TfgControl::SetControlProperty(name, value);
    return true;
}

TfgLine::TfgLine(rtl::TComponent* AOwner) : TfgControl(AOwner) { Size.Height = 1; }

bool TfgLine::SetControlProperty(std::string_view name, const nlohmann::json& value) {
    std::string_view rest;
    if (detail::SplitPrefix(name, "Stroke", rest)) return SetStroke(Stroke, rest, value);
    return TfgControl::SetControlProperty(name, value);
}

}  // namespace ui
