#include "platform/ui/Drawer.h"

#include <nlohmann/json.hpp>

#include "platform/ui/Backend.h"
#include "platform/ui/Events.h"
#include "platform/ui/Internal.h"

namespace ui {

TfgDrawer::TfgDrawer(rtl::TComponent* AOwner) : TfgControl(AOwner) {
    Size.Width = DefaultWidth;
    BackgroundColor = TAlphaColorWhite;
}

void TfgDrawer::SyncStyle() {
    // The drawer lies over the content along the left edge, whatever the layout says of its place.
    Flex.PositionType = TfgPositionType::Absolute;
    Position = TfgPosition{0, 0, Auto, 0};
    TfgControl::SyncStyle();
}

TfgDrawerLayout::TfgDrawerLayout(rtl::TComponent* AOwner) : TfgControl(AOwner) {}

TfgDrawer* TfgDrawerLayout::Drawer() const {
    for (TfgControl* c : ChildList())
        if (auto* d = dynamic_cast<TfgDrawer*>(c)) return d;
    return nullptr;
}

void TfgDrawerLayout::Open(bool AAnimated) {
    if (opened_) return;
    opened_ = true;
    if (auto* backend = detail::CurrentBackend()) backend->DrawerOpened(*this, AAnimated);
}

void TfgDrawerLayout::Close(bool AAnimated) {
    if (!opened_) return;
    opened_ = false;
    if (auto* backend = detail::CurrentBackend()) backend->DrawerClosed(*this, AAnimated);
}

bool TfgDrawerLayout::PerformSwipeOpen() {
    if (Locked || opened_ || !IsShowing()) return false;
    Dispatch(detail::NameOf(*this) + " swipe", [this] { Open(true); });
    return true;
}

bool TfgDrawerLayout::PerformTapOutside() {
    if (!opened_) return false;
    Dispatch(detail::NameOf(*this) + " tap outside", [this] { Close(true); });
    return true;
}

bool TfgDrawerLayout::SetControlProperty(std::string_view name, const nlohmann::json& value) {
    if (name == "Locked") Locked = props::Bool(value);
    else return TfgControl::SetControlProperty(name, value);
    return true;
}

}  // namespace ui
