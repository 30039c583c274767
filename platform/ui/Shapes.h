#pragma once
// Containers and shapes: plain flex container, card, rectangle, line.
#include "platform/ui/Control.h"

namespace ui {

class TfgLayout : public TfgControl {
public:
    explicit TfgLayout(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgLayout"; }
};

struct TfgStroke {
    TAlphaColor Color = 0x1F000000;
    std::string ColorName;
    float Thickness = 1;
    bool Visible = true;  // false: no outline
};

struct TfgFill {
    TAlphaColor Color = TAlphaColorWhite;
    std::string ColorName;
};

class TfgCardPanel : public TfgControl {
public:
    explicit TfgCardPanel(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgCardPanel"; }
    TfgFill Fill;
    float CornerRadius = 4;
    float Elevation = 2;
    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;
};

class TfgRectangle : public TfgControl {
public:
    explicit TfgRectangle(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgRectangle"; }
    TfgFill Fill;
    TfgStroke Stroke;
    float CornerRadius = 0;
    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;
};

// A horizontal divider drawn along the middle of its frame.
class TfgLine : public TfgControl {
public:
    explicit TfgLine(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgLine"; }
    TfgStroke Stroke;
    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;
};

}  // namespace ui
