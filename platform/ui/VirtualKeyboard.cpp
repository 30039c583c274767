#include "platform/ui/VirtualKeyboard.h"

#include "platform/ui/Backend.h"
#include "platform/ui/Internal.h"

namespace ui {

namespace {
bool shown = false;
TfgControl* focused = nullptr;
}  // namespace

void TfgVirtualKeyboard::Show(TfgControl* AFocused) {
    shown = true;
    if (auto* backend = detail::CurrentBackend()) backend->KeyboardShown(AFocused ? AFocused : focused);
}

void TfgVirtualKeyboard::Hide() {
    const bool was = shown;
    shown = false;
    if (!was) return;
    if (auto* backend = detail::CurrentBackend()) backend->KeyboardHidden();
}

bool TfgVirtualKeyboard::IsShown() { return shown; }

TfgControl* TfgVirtualKeyboard::Focused() { return focused; }

void TfgVirtualKeyboard::SetFocused(TfgControl* control) {
    if (focused == control) return;
    focused = control;
    if (auto* backend = detail::CurrentBackend()) backend->FocusChanged(control);
}

}  // namespace ui
