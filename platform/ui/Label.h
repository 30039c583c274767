#pragma once
#include <string>

#include "platform/ui/Control.h"

namespace ui {

class TfgLabel : public TfgControl {
public:
    explicit TfgLabel(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgLabel"; }

    std::string Text;
    TfgTextSettings TextSettings;

    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;
    bool MeasuresContent() const override { return true; }
    TSizeF MeasureContent(float width, TfgMeasuringSpecification widthSpec, float height,
                          TfgMeasuringSpecification heightSpec) override;
    std::string MeasureKey() const override;
};

}  // namespace ui
