#pragma once
#include "platform/ui/Control.h"

namespace ui {

class TfgProgressBar : public TfgControl {
public:
    explicit TfgProgressBar(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgProgressBar"; }
    float Min = 0;
    float Max = 100;
    float Progress = 0;
    TAlphaColor Color = 0xFF1565C0;
    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;
};

class TfgActivityIndicator : public TfgControl {
public:
    explicit TfgActivityIndicator(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgActivityIndicator"; }
    bool IsAnimating = false;
    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;
};

}  // namespace ui
