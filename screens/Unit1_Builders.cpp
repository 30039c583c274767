// The main screen's own builders of the report's sections. Each writes the section of its data
// module twin (birs0Execute to birs5Execute) straight into the report field TMSText1 of the main
// screen, so the field grows while the builder runs and keeps what was written before a failure.
//
// Nothing calls them; they stand among the screen's published methods. They work on the one main
// screen and the one data module, whatever instance they are called on. The caller holds the
// database lock for the whole call, on the main thread, while no check runs.
#include <memory>

#include "data/SectionBuilders.h"
#include "data/Unit2_DT.h"
#include "data/Unit2_DT_Criteria.h"
#include "platform/rtl/StringList.h"
#include "screens/Unit1.h"

// The interaction and cytochrome P450 sections. What sets this copy apart from the data module's
// (pair items, "nothing found" sentences, its own finding count, the progress bar, respSL) is
// sections::ScreenVariant.
int TForm1::A_birs0Execute(int) {
    TForm1& screen = *Form1;
    screen.respSL = std::make_unique<rtl::TStringList>();
    ui::TfgProgressBar& bar = *screen.fgProgressBar1;
    int findings = 0;
    sections::AppendCheck(*DataModule2, screen.TMSText1, screen.h2,
                          sections::ScreenVariant(findings, *screen.respSL, [&bar] { bar.Progress += 1; }));
    return 0;
}

int TForm1::A_birs1Execute(int) {
    criteria::AppendCriterion1(Form1->TMSText1, Form1->h2, Form1->h3);
    return 0;
}

int TForm1::A_birs2Execute(int) {
    criteria::AppendCriterion2(Form1->TMSText1, Form1->h2);
    return 0;
}

int TForm1::A_birs3Execute(int) {
    criteria::AppendCriterion3(Form1->TMSText1, Form1->h2);
    return 0;
}

int TForm1::A_birs4Execute(int) {
    criteria::AppendCriterion4(Form1->TMSText1, Form1->h2);
    return 0;
}

int TForm1::A_birs5Execute(int) {
    criteria::AppendCriterion5(Form1->TMSText1, Form1->h2);
    return 0;
}
