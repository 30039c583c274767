#pragma once
// A side drawer over the content of a drawer layout.
#include "platform/ui/Control.h"

namespace ui {

// The drawer itself: a column at the left edge of its drawer layout, over the content.
class TfgDrawer : public TfgControl {
public:
    static constexpr float DefaultWidth = 280;
    explicit TfgDrawer(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgDrawer"; }
    void SyncStyle() override;
};

// Holds the main content (its other children, stacked by the flex rules) and one TfgDrawer.
class TfgDrawerLayout : public TfgControl {
public:
    explicit TfgDrawerLayout(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgDrawerLayout"; }

    // True: the user cannot swipe the drawer open; only Open does.
    bool Locked = false;

    void Open(bool AAnimated = true);
    void Close(bool AAnimated = true);
    bool IsOpened() const { return opened_; }
    TfgDrawer* Drawer() const;

    // ---- user input (backends, tests): a swipe from the edge; false while Locked.
    bool PerformSwipeOpen();
    // A tap outside the open drawer closes it.
    bool PerformTapOutside();

    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;

private:
    bool opened_ = false;
};

}  // namespace ui
