#include "screens/Startup.h"

#include "data/Unit2_DT.h"
#include "screens/Unit1.h"
#include "screens/Unit3.h"
#if __has_include("screens/Unit5.h")
#include "screens/Unit5.h"
#include "screens/Unit6.h"
#include "screens/Unit7.h"
#define NOLVIRA_INFORMATION_SCREENS 1
#endif

namespace screens {

void CreateStartupForms(ui::TfgApplication& app) {
    app.CreateForm(DataModule2);
    app.CreateForm(Form1);
    app.CreateForm(Form3);
#ifdef NOLVIRA_INFORMATION_SCREENS
    app.CreateForm(Form5);
    app.CreateForm(Form6);
    app.CreateForm(Form7);
#endif
}

}  // namespace screens
