#include "platform/ui/Animation.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Events.h"
#include "platform/ui/Form.h"

namespace ui {

namespace {

TfgApplication& App() {
    if (!Application) throw rtl::Exception("No application object: animations need a TfgApplication");
    return *Application;
}

// What runs when a hiding ends: release the form if asked, then the caller's callback.
std::function<void()> HidingFinished(TfgForm* form, bool release, std::function<void()> callback) {
    std::weak_ptr<const void> alive = form->Alive();
    return [form, alive, release, callback = std::move(callback)] {
        if (release && !alive.expired()) form->Free();
        if (callback) Dispatch("animation finished", callback);
    };
}

void Hide(TfgForm* form, TfgAnimationOptions options, float duration, std::function<void()> callback) {
    if (!form) return;
    TfgApplication& app = App();
    form->HideAnimated(TfgFormAnimation::Hide, duration);
    app.Backend().AnimateForm(*form, TfgFormAnimation::Hide, duration,
                              HidingFinished(form, options.Contains(TfgAnimationOption::ReleaseOnFinish),
                                             std::move(callback)));
}

}  // namespace

void TfgAnimationHelper::ShowForm(TfgForm* AForm, TfgAnimationOptions, float ADuration,
                                  std::function<void()> AFinishCallback) {
    if (!AForm) return;
    TfgApplication& app = App();
    if (app.TopForm() == AForm) return;
    AForm->ShowAnimated(TfgFormAnimation::Show, ADuration);
    std::function<void()> finished;
    if (AFinishCallback)
        finished = [callback = std::move(AFinishCallback)] { Dispatch("animation finished", callback); };
    app.Backend().AnimateForm(*AForm, TfgFormAnimation::Show, ADuration, std::move(finished));
}

void TfgAnimationHelper::HideForm(TfgForm* AForm, TfgAnimationOptions AOptions, float ADuration,
                                  std::function<void()> AFinishCallback) {
    Hide(AForm, AOptions, ADuration, std::move(AFinishCallback));
}

void TfgAnimationHelper::HideModalForm(TfgForm* AForm, TfgAnimationOptions AOptions, float ADuration,
                                       std::function<void()> AFinishCallback) {
    Hide(AForm, AOptions, ADuration, std::move(AFinishCallback));
}

}  // namespace ui
