#pragma once
// The on-screen keyboard. On the desktop it is a state the backend may show; tests read it.
namespace ui {

class TfgControl;

class TfgVirtualKeyboard {
public:
    // Shows the keyboard for `AFocused` (the focused control when nullptr).
    static void Show(TfgControl* AFocused = nullptr);
    static void Hide();
    static bool IsShown();
    // The control that has the input focus, nullptr when none.
    static TfgControl* Focused();
    // Moves the focus (TfgEdit::SetFocus calls this); nullptr takes it away.
    static void SetFocused(TfgControl* control);
};

}  // namespace ui
