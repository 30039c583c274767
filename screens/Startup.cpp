#include "screens/Startup.h"

#include "data/Unit2_DT.h"
#include "screens/Unit1.h"
#include "screens/Unit3.h"
#include "screens/Unit5.h"
#include "screens/Unit6.h"
#include "screens/Unit7.h"

namespace screens {

void CreateStartupForms(ui::TfgApplication& app) {
    app.CreateForm(DataModule2);
    app.CreateForm(Form1);
    app.CreateForm(Form3);
    app.CreateForm(Form5);
    app.CreateForm(Form6);
    app.CreateForm(Form7);
}

}  // namespace screens
