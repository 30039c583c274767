#pragma once
// A screen: the root of a tree of controls, built from the stored layout named after its class,
// laid out at the window's size, shown over the forms below it.
#include <functional>
#include <string>

#include "platform/ui/Backend.h"
#include "platform/ui/Control.h"

namespace ui {

class TfgForm : public TfgControl {
public:
    explicit TfgForm(rtl::TComponent* AOwner);
    ~TfgForm() override;
    // A form class overrides this with its own name ("TForm1"): it names the stored layout.
    std::string ClassName() const override;
    // The embedded resource holding the stored layout; the class name unless overridden.
    virtual std::string LayoutResourceName() const { return ClassName(); }

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnDestroy;

    // Puts the form on top of the shown forms and raises OnShow; a form already shown only
    // comes to the top (no event).
    void Show();
    // Takes the form off the screen and raises OnHide; the form below gets no event. Hiding a
    // form that is not shown does nothing.
    void Hide();
    bool IsShown() const;

    // Raises OnDestroy and deletes the form (after the current event when one runs).
    void Free();

    // The creation sequence that TfgApplication::CreateForm runs once the constructor has
    // published the form's methods: read the stored layout (Loaded() runs at its end, where a
    // form binds its fields), lay out at the window size, raise OnCreate, then show the form when
    // no form is shown.
    void CreateFromStoredLayout();

    // Lays the form out at the window's size and tells the backend.
    void Layout();

    // Publishes `method` under `name` for the stored layout's event bindings, e.g.
    //   Publish("fgButton1Tap", &TForm1::fgButton1Tap);
    template <class C, class R, class... A>
    void Publish(std::string name, R (C::*method)(A...)) {
        C* self = static_cast<C*>(this);
        Methods().Add<R(A...)>(std::move(name),
                               std::function<R(A...)>([self, method](A... args) -> R {
                                   return (self->*method)(std::forward<A>(args)...);
                               }));
    }
    template <class C, class R, class... A>
    void Publish(std::string name, R (C::*method)(A...) const) {
        const C* self = static_cast<const C*>(this);
        Methods().Add<R(A...)>(std::move(name),
                               std::function<R(A...)>([self, method](A... args) -> R {
                                   return (self->*method)(std::forward<A>(args)...);
                               }));
    }

    bool SetControlProperty(std::string_view name, const nlohmann::json& value) override;
    bool BindControlEvent(std::string_view event, std::string_view handler, rtl::TComponent& root) override;

    // Show and Hide as the animation helper does them; the backend animates.
    void ShowAnimated(TfgFormAnimation animation, float duration);
    void HideAnimated(TfgFormAnimation animation, float duration);

private:
    friend class TfgApplication;
    bool destroyRaised_ = false;
    void RaiseDestroy();
};

}  // namespace ui
