#pragma once
#include <string>

#include "platform/ui/Control.h"

namespace ui {

class TfgWebBrowser : public TfgControl {
public:
    explicit TfgWebBrowser(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TfgWebBrowser"; }

    // Shows `AHTML`; the browser keeps it (HTML()) until the next load. Page scripts do not run.
    void LoadHTML(const std::string& AHTML, const std::string& ABaseUrl = "");
    // Scrolls to the top of the page.
    void ScrollTop(bool AAnimated = true);

    const std::string& HTML() const { return html_; }
    const std::string& BaseUrl() const { return baseUrl_; }
    int LoadCount() const { return loadCount_; }
    // Vertical scroll offset as far as the model knows it (0 after ScrollTop).
    float ScrollY() const { return scrollY_; }

    // ---- user input (backends, tests): the user scrolled to `y`.
    void PerformScroll(float y);

    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;

private:
    std::string html_;
    std::string baseUrl_;
    int loadCount_ = 0;
    float scrollY_ = 0;
};

}  // namespace ui
