#pragma once
// Pages over one another; one is shown at a time.
#include "platform/ui/Control.h"

namespace ui {

class TfgPage : public TfgControl {
public:
    explicit TfgPage(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgPage"; }
    std::string Title;  // on the tab strip
    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;
    void SyncStyle() override;  // every page fills its page control
};

enum class TfgTabsPosition { Top, Bottom, Invisible };

class TfgPageControl : public TfgControl {
public:
    explicit TfgPageControl(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgPageControl"; }

    // Setting the page from code (also GoToNextPage and GoToPreviousPage) never raises OnChanged.
    int PageIndex() const { return pageIndex_; }
    void SetPageIndex(int index, bool animated = false);
    // The next (previous) visible page; nothing when there is none.
    void GoToNextPage(bool AAnimated = true);
    void GoToPreviousPage(bool AAnimated = true);
    int PageCount() const;
    TfgPage* Pages(int index) const;
    TfgPage* ActivePage() const;

    bool SwipeEnabled = true;
    TfgTabsPosition TabsPosition = TfgTabsPosition::Top;
    // Raised only when the user picks a page on the tab strip (or swipes to it).
    TNotifyEvent OnChanged;

    // ---- user input (backends, tests). False when the strip is invisible (or swiping off),
    // the page is hidden or is the current one.
    bool PerformSelectTab(int index);
    bool PerformSwipe(int direction);  // +1: next visible page, -1: previous

    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;
    bool BindControlEvent(std::string_view event, std::string_view handler, rtl::TComponent& root) override;
    void Loaded() override;

private:
    int NeighbourVisiblePage(int direction) const;
    int pageIndex_ = 0;
};

}  // namespace ui
