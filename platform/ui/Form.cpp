#include "platform/ui/Form.h"

#include <nlohmann/json.hpp>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Events.h"
#include "platform/ui/Internal.h"

namespace ui {

namespace {
TfgApplication& App() {
    if (!Application) throw rtl::Exception("No application object: forms need a TfgApplication");
    return *Application;
}
}  // namespace

TfgForm::TfgForm(rtl::TComponent* AOwner) : TfgControl(AOwner) { BackgroundColor = TAlphaColorWhite; }

TfgForm::~TfgForm() {
    if (Application) Application->FormGone(*this);
    // Told here, while this is still a form: the control's own notice comes from its base
    // destructor, where the backend can no longer tell a form from any other control.
    if (auto* backend = detail::CurrentBackend()) backend->ControlDestroyed(*this);
}

std::string TfgForm::ClassName() const { return "TfgForm"; }

bool TfgForm::IsShown() const {
    if (!Application) return false;
    for (TfgForm* f : Application->ShownForms())
        if (f == this) return true;
    return false;
}

void TfgForm::Show() { ShowAnimated(TfgFormAnimation::None, 0); }

void TfgForm::Hide() { HideAnimated(TfgFormAnimation::None, 0); }

void TfgForm::ShowAnimated(TfgFormAnimation animation, float duration) {
    TfgApplication& app = App();
    const bool wasShown = IsShown();
    app.FormShown(*this);  // on top either way
    if (wasShown) return;
    app.Backend().FormShown(*this, animation, duration);
    Layout();
    Dispatch(detail::NameOf(*this) + ".OnShow", [this] {
        TNotifyEvent handler = OnShow;
        if (handler) handler(this);
    });
}

void TfgForm::HideAnimated(TfgFormAnimation animation, float duration) {
    if (!IsShown()) return;
    TfgApplication& app = App();
    app.FormHidden(*this);
    app.Backend().FormHidden(*this, animation, duration);
    Dispatch(detail::NameOf(*this) + ".OnHide", [this] {
        TNotifyEvent handler = OnHide;
        if (handler) handler(this);
    });
}

void TfgForm::RaiseDestroy() {
    if (destroyRaised_) return;
    destroyRaised_ = true;
    Dispatch(detail::NameOf(*this) + ".OnDestroy", [this] {
        TNotifyEvent handler = OnDestroy;
        if (handler) handler(this);
    });
}

void TfgForm::Free() {
    if (IsShown()) {
        Application->FormHidden(*this);
        Application->Backend().FormHidden(*this, TfgFormAnimation::None, 0);
    }
    RaiseDestroy();
    DeferDelete(this);
}

void TfgForm::CreateFromStoredLayout() {
    rtl::TLayoutReader::ReadRootResource(*this, LayoutResourceName());
    Layout();
    Dispatch(detail::NameOf(*this) + ".OnCreate", [this] {
        TNotifyEvent handler = OnCreate;
        if (handler) handler(this);
    });
    if (Application && Application->ShownForms().empty()) Show();
}

void TfgForm::Layout() {
    TSizeF window = Application ? Application->WindowSize() : TSizeF{375, 667};
    LayoutAsRoot(window.Width, window.Height);
    if (auto* backend = detail::CurrentBackend()) backend->FormLaidOut(*this);
}

bool TfgForm::SetControlProperty(std::string_view name, const nlohmann::json& value) {
    // The size a form was designed at; a form always takes the window's size.
    if (name == "Width" || name == "Height") return true;
    return TfgControl::SetControlProperty(name, value);
}

bool TfgForm::BindControlEvent(std::string_view event, std::string_view handler, rtl::TComponent& root) {
    if (event == "OnCreate") return props::Bind(OnCreate, handler, root);
    if (event == "OnShow") return props::Bind(OnShow, handler, root);
    if (event == "OnHide") return props::Bind(OnHide, handler, root);
    if (event == "OnDestroy") return props::Bind(OnDestroy, handler, root);
    return TfgControl::BindControlEvent(event, handler, root);
}

}  // namespace ui
