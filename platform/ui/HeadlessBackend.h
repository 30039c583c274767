#pragma once
// The backend without a display: it records what it is told, so tests can assert on it.
// Animations end at once (their end is queued to the main thread).
#include <atomic>
#include <string>
#include <vector>

#include "platform/ui/Backend.h"

namespace ui {

enum class TBackendEventKind {
    FormShown,
    FormHidden,
    FormLaidOut,
    FormAnimated,
    ControlDestroyed,
    HTMLLoaded,
    ScrollTop,
    DrawerOpened,
    DrawerClosed,
    PageChanged,
    KeyboardShown,
    KeyboardHidden,
    FocusChanged,
    OpenURL,
};

struct TBackendEvent {
    TBackendEventKind Kind;
    std::string Target;  // name of the form or control ("" when none)
    std::string Detail;  // HTML, URL, page index, "animated"/"still", ...
};

class THeadlessBackend : public TBackend {
public:
    void Run(TfgApplication& app) override;
    void Terminate() override { terminated_ = true; }
    void WakeUp() override {}

    void FormShown(TfgForm& form, TfgFormAnimation animation, float duration) override;
    void FormHidden(TfgForm& form, TfgFormAnimation animation, float duration) override;
    void FormLaidOut(TfgForm& form) override;
    void AnimateForm(TfgForm& form, TfgFormAnimation animation, float duration,
                     std::function<void()> finished) override;
    void ControlDestroyed(TfgControl& control) override;
    void WebViewHTMLLoaded(TfgWebBrowser& view, const std::string& html, const std::string& baseUrl) override;
    void WebViewScrollTop(TfgWebBrowser& view, bool animated) override;
    void DrawerOpened(TfgDrawerLayout& layout, bool animated) override;
    void DrawerClosed(TfgDrawerLayout& layout, bool animated) override;
    void PageChanged(TfgPageControl& control, bool animated) override;
    void KeyboardShown(TfgControl* focused) override;
    void KeyboardHidden() override;
    void FocusChanged(TfgControl* focused) override;
    void OpenURL(const std::string& url) override;

    // What the backend was told, in order. FormLaidOut entries are left out unless
    // RecordLayouts is set (there is one after every event).
    std::vector<TBackendEvent> Events;
    bool RecordLayouts = false;
    int Count(TBackendEventKind kind) const;
    int Count(TBackendEventKind kind, std::string_view target) const;
    // The last event of `kind`, nullptr when none.
    const TBackendEvent* Last(TBackendEventKind kind) const;
    void Clear() { Events.clear(); }

private:
    void Record(TBackendEventKind kind, std::string target, std::string detail = {});
    std::atomic<bool> terminated_{false};
};

}  // namespace ui
