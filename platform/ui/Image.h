#pragma once
#include <string>

#include "platform/ui/Control.h"

namespace ui {

enum class TfgImageScaleMode { Stretch, AspectFit, AspectFill, Center };

class TfgImage : public TfgControl {
public:
    explicit TfgImage(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgImage"; }

    std::string ImageName;  // image asset
    TfgImageScaleMode ScaleMode = TfgImageScaleMode::AspectFit;
    TAlphaColor TintColor = TAlphaColorNull;  // null: the image's own colours

    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;
};

}  // namespace ui
