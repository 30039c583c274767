#include "platform/ui/WebBrowser.h"

#include "platform/ui/Backend.h"
#include "platform/ui/Events.h"
#include "platform/ui/Internal.h"

namespace ui {

TfgWebBrowser::TfgWebBrowser(rtl::TComponent* AOwner) : TfgControl(AOwner) {}

void TfgWebBrowser::LoadHTML(const std::string& AHTML, const std::string& ABaseUrl) {
    html_ = AHTML;
    baseUrl_ = ABaseUrl;
    ++loadCount_;
    scrollY_ = 0;
    if (auto* backend = detail::CurrentBackend()) backend->WebViewHTMLLoaded(*this, html_, baseUrl_);
}

void TfgWebBrowser::ScrollTop(bool AAnimated) {
    scrollY_ = 0;
    if (auto* backend = detail::CurrentBackend()) backend->WebViewScrollTop(*this, AAnimated);
}

void TfgWebBrowser::PerformScroll(float y) { scrollY_ = y < 0 ? 0 : y; }

bool TfgWebBrowser::SetControlProperty(std::string_view name, const nlohmann::json& value) {
    return TfgControl::SetControlProperty(name, value);
}

}  // namespace ui
