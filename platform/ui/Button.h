#pragma once
#include <string>

#include "platform/ui/Control.h"

namespace ui {

enum class TfgButtonKind { Text, Flat, Contained };

class TfgButton : public TfgControl {
public:
    static constexpr float IconSize = 24;
    static constexpr float IconSpacing = 8;
    static constexpr float HorizontalPadding = 16;
    static constexpr float MinimumHeight = 36;

    explicit TfgButton(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgButton"; }

    std::string Text;
    TfgButtonKind Kind = TfgButtonKind::Text;
    std::string IconName;  // image asset; empty: no icon
    TfgTextSettings TextSettings;
    TAlphaColor IconTintColor = TAlphaColorNull;  // null: the icon's own colours

    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;
    bool MeasuresContent() const override { return true; }
    TSizeF MeasureContent(float width, TfgMeasuringSpecification widthSpec, float height,
                          TfgMeasuringSpecification heightSpec) override;
    std::string MeasureKey() const override;
};

}  // namespace ui
