#pragma once
// The start-up order of the program: the data module first (the main screen's create handler
// writes into it), then the screens that live for the whole run.
#include "platform/ui/Application.h"

namespace screens {

// Registers with `app`, in order, the data module and the main, search, about, version-history
// and help screens. Before launching has finished they are only recorded; the application
// creates them, each completely, once it has launched, and shows the main screen at once.
void CreateStartupForms(ui::TfgApplication& app);

}  // namespace screens
