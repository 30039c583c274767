#include "platform/ui/PageControl.h"

#include <nlohmann/json.hpp>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Events.h"
#include "platform/ui/Internal.h"

namespace ui {

TfgPage::TfgPage(rtl::TComponent* AOwner) : TfgControl(AOwner) {}

bool TfgPage::SetControlProperty(std::string_view name, const nlohmann::json& value) {
    if (name == "Title") Title = props::String(value);
    else return TfgControl::SetControlProperty(name, value);
    return true;
}

void TfgPage::SyncStyle() {
    // Every page fills its page control; which one shows is the page index's matter.
    Flex.PositionType = TfgPositionType::Absolute;
    Position = TfgPosition{0, 0, 0, 0};
    TfgControl::SyncStyle();
}

TfgPageControl::TfgPageControl(rtl::TComponent* AOwner) : TfgControl(AOwner) {}

int TfgPageControl::PageCount() const {
    int n = 0;
    for (TfgControl* c : ChildList()) n += dynamic_cast<TfgPage*>(c) != nullptr;
    return n;
}

TfgPage* TfgPageControl::Pages(int index) const {
    int n = 0;
    for (TfgControl* c : ChildList())
        if (auto* page = dynamic_cast<TfgPage*>(c)) {
            if (n == index) return page;
            ++n;
        }
    throw rtl::EListError("Page index out of bounds (" + std::to_string(index) + ")");
}

TfgPage* TfgPageControl::ActivePage() const {
    return pageIndex_ >= 0 && pageIndex_ < PageCount() ? Pages(pageIndex_) : nullptr;
}

void TfgPageControl::SetPageIndex(int index, bool animated) {
    if (index < 0 || index >= PageCount()) return;
    if (index == pageIndex_) return;
    pageIndex_ = index;
    if (auto* backend = detail::CurrentBackend()) backend->PageChanged(*this, animated);
}

int TfgPageControl::NeighbourVisiblePage(int direction) const {
    for (int i = pageIndex_ + direction; i >= 0 && i < PageCount(); i += direction)
        if (Pages(i)->Visible) return i;
    return -1;
}

void TfgPageControl::GoToNextPage(bool AAnimated) {
    int next = NeighbourVisiblePage(+1);
    if (next >= 0) SetPageIndex(next, AAnimated);
}

void TfgPageControl::GoToPreviousPage(bool AAnimated) {
    int previous = NeighbourVisiblePage(-1);
    if (previous >= 0) SetPageIndex(previous, AAnimated);
}

bool TfgPageControl::PerformSelectTab(int index) {
    if (TabsPosition == TfgTabsPosition::Invisible || !IsShowing() || !IsEffectivelyEnabled()) return false;
    if (index < 0 || index >= PageCount() || index == pageIndex_ || !Pages(index)->Visible) return false;
    Dispatch(detail::NameOf(*this) + ".OnChanged", [this, index] {
        SetPageIndex(index, true);
        TNotifyEvent handler = OnChanged;
        if (handler) handler(this);
    });
    return true;
}

bool TfgPageControl::PerformSwipe(int direction) {
    if (!SwipeEnabled || !IsShowing() || !IsEffectivelyEnabled()) return false;
    int target = NeighbourVisiblePage(direction >= 0 ? +1 : -1);
    if (target < 0) return false;
    Dispatch(detail::NameOf(*this) + ".OnChanged", [this, target] {
        SetPageIndex(target, true);
        TNotifyEvent handler = OnChanged;
        if (handler) handler(this);
    });
    return true;
}

bool TfgPageControl::SetControlProperty(std::string_view name, const nlohmann::json& value) {
    if (name == "PageIndex") pageIndex_ = value.get<int>();  // checked once the pages are read
    else if (name == "SwipeEnabled") SwipeEnabled = props::Bool(value);
    else if (name == "TabsPosition") {
        std::string p = props::String(value);
        if (p == "Top") TabsPosition = TfgTabsPosition::Top;
        else if (p == "Bottom") TabsPosition = TfgTabsPosition::Bottom;
        else if (p == "Invisible") TabsPosition = TfgTabsPosition::Invisible;
        else throw rtl::EReadError("'" + p + "' is not a tabs position");
    } else return TfgControl::SetControlProperty(name, value);
    return true;
}

bool TfgPageControl::BindControlEvent(std::string_view event, std::string_view handler, rtl::TComponent& root) {
    if (event == "OnChanged") return props::Bind(OnChanged, handler, root);
    return TfgControl::BindControlEvent(event, handler, root);
}

void TfgPageControl::Loaded() {
    if (pageIndex_ < 0 || pageIndex_ >= PageCount()) pageIndex_ = 0;
}

}  // namespace ui
