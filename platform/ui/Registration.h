#pragma once
namespace ui {
// Registers every control class with the stored-layout reader's class registry. Safe to call
// more than once; TfgApplication::Initialize calls it.
void RegisterClasses();
}  // namespace ui
