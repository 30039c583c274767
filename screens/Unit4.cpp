#include "screens/Unit4.h"

TForm4* Form4 = nullptr;

TForm4::TForm4(rtl::TComponent* AOwner) : ui::TfgForm(AOwner) {
    Publish("fgButton1Tap", &TForm4::fgButton1Tap);
    Publish("fgButton2Tap", &TForm4::fgButton2Tap);
    Publish("fgButton3Tap", &TForm4::fgButton3Tap);
}

void TForm4::Loaded() {
    fgLabel1 = &rtl::Field<ui::TfgLabel>(*this, "fgLabel1");
    fgActivityIndicator1 = &rtl::Field<ui::TfgActivityIndicator>(*this, "fgActivityIndicator1");
    fgButton1 = &rtl::Field<ui::TfgButton>(*this, "fgButton1");
    fgButton2 = &rtl::Field<ui::TfgButton>(*this, "fgButton2");
    fgButton3 = &rtl::Field<ui::TfgButton>(*this, "fgButton3");
}

// Through the global, as the other screens hide themselves: a screen made outside it stays.
void TForm4::fgButton1Tap(rtl::TComponent*) {
    if (Form4) Form4->Hide();
}

void TForm4::fgButton2Tap(rtl::TComponent*) { fgActivityIndicator1->IsAnimating = true; }

void TForm4::fgButton3Tap(rtl::TComponent*) { fgActivityIndicator1->IsAnimating = false; }
