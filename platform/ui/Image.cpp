#include "platform/ui/Image.h"

#include <nlohmann/json.hpp>

#include "platform/rtl/Exceptions.h"

namespace ui {

TfgImage::TfgImage(rtl::TComponent* AOwner) : TfgControl(AOwner) {}

bool TfgImage::SetControlProperty(std::string_view name, const nlohmann::json& value) {
    if (name == "ImageName") ImageName = props::ImageAsset(value);
    else if (name == "ScaleMode") {
        std::string mode = props::String(value);
        if (mode == "Stretch") ScaleMode = TfgImageScaleMode::Stretch;
        else if (mode == "AspectFit") ScaleMode = TfgImageScaleMode::AspectFit;
        else if (mode == "AspectFill") ScaleMode = TfgImageScaleMode::AspectFill;
        else if (mode == "Center") ScaleMode = TfgImageScaleMode::Center;
        else throw rtl::EReadError("'" + mode + "' is not a scale mode");
    } else if (name == "TintColor") TintColor = props::Color(value);
    else if (name == "TintColorName") TintColor = props::ColorAsset(value);
    else return TfgControl::SetControlProperty(name, value);
    return true;
}

}  // namespace ui
