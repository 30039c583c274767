#pragma once
// A waiting screen with a spinner and three buttons. The program never creates it; it can be
// created with TfgApplication::CreateForm into Form4 and shown like the other screens.
#include <string>

#include "platform/ui/UI.h"

class TForm4 : public ui::TfgForm {
public:
    explicit TForm4(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TForm4"; }
    void Loaded() override;

    // ---- controls of the stored layout (each at a fixed place)
    ui::TfgLabel* fgLabel1 = nullptr;
    ui::TfgActivityIndicator* fgActivityIndicator1 = nullptr;
    ui::TfgButton* fgButton1 = nullptr;
    ui::TfgButton* fgButton2 = nullptr;
    ui::TfgButton* fgButton3 = nullptr;

    // ---- handlers
    void fgButton1Tap(rtl::TComponent* Sender);  // hides the screen
    void fgButton2Tap(rtl::TComponent* Sender);  // starts the spinner
    void fgButton3Tap(rtl::TComponent* Sender);  // stops the spinner
};

extern TForm4* Form4;
