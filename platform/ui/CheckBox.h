#pragma once
#include <string>

#include "platform/ui/Control.h"

namespace ui {

class TfgCheckBox : public TfgControl {
public:
    static constexpr float BoxSize = 24;
    static constexpr float BoxSpacing = 8;

    explicit TfgCheckBox(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgCheckBox"; }

    std::string Text;
    TfgTextSettings TextSettings;
    // Setting it from code raises nothing.
    bool IsChecked = false;
    // Raised when the user ticks or clears the box.
    TNotifyEvent OnChanged;

    // ---- user input (backends, tests)
    bool PerformToggle();

    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;
    bool BindControlEvent(std::string_view event, std::string_view handler, rtl::TComponent& root) override;
    bool MeasuresContent() const override { return true; }
    TSizeF MeasureContent(float width, TfgMeasuringSpecification widthSpec, float height,
                          TfgMeasuringSpecification heightSpec) override;
    std::string MeasureKey() const override;
};

}  // namespace ui
