#pragma once
// Animated showing and hiding of forms.
#include <functional>
#include <initializer_list>

namespace ui {

class TfgForm;

enum class TfgAnimationOption {
    StartFromCurrent,  // start from where the form is now instead of its resting place
    ReleaseOnFinish,   // free the form when the hiding has ended
};

class TfgAnimationOptions {
public:
    TfgAnimationOptions() = default;
    TfgAnimationOptions(std::initializer_list<TfgAnimationOption> options) {
        for (auto o : options) bits_ |= Bit(o);
    }
    bool Contains(TfgAnimationOption o) const { return (bits_ & Bit(o)) != 0; }

private:
    static unsigned Bit(TfgAnimationOption o) { return 1u << static_cast<unsigned>(o); }
    unsigned bits_ = 0;
};

class TfgAnimationHelper {
public:
    static constexpr float DefaultDuration = 0.25f;  // seconds

    // Shows `AForm` (OnShow at once) and animates it in, unless it is already the top-most form,
    // in which case nothing happens. AFinishCallback runs on the main thread when the animation
    // ends (after the current event).
    static void ShowForm(TfgForm* AForm, TfgAnimationOptions AOptions = {}, float ADuration = DefaultDuration,
                         std::function<void()> AFinishCallback = nullptr);
    // Hides `AForm` (OnHide at once) and animates it out; with ReleaseOnFinish the form is freed
    // when the animation ends, before AFinishCallback runs.
    static void HideForm(TfgForm* AForm, TfgAnimationOptions AOptions = {}, float ADuration = DefaultDuration,
                         std::function<void()> AFinishCallback = nullptr);
    // As HideForm, for a form shown over the others as a modal one.
    static void HideModalForm(TfgForm* AForm, TfgAnimationOptions AOptions = {},
                              float ADuration = DefaultDuration, std::function<void()> AFinishCallback = nullptr);
};

}  // namespace ui
