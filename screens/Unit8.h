#pragma once
// A welcome screen: the welcome text of the reference database and two buttons that leave it,
// each writing the marker "key.txt" (which nothing reads). The program never creates it; it can
// be created with TfgApplication::CreateForm into Form8. Leaving it frees it and sets Form8 to nil.
#include <string>

#include "platform/ui/UI.h"

class TForm8 : public ui::TfgForm {
public:
    explicit TForm8(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TForm8"; }
    void Loaded() override;

    // The welcome HTML loaded into the web view.
    std::string fgMemo1;

    // ---- controls of the stored layout
    ui::TfgNavigationBar* fgNavigationBar1 = nullptr;
    ui::TfgWebBrowser* fgWebBrowser1 = nullptr;
    ui::TfgLine* fgLine1 = nullptr;
    ui::TfgLayout* fgLayout1 = nullptr;
    ui::TfgButton* fgButton1 = nullptr;
    ui::TfgButton* fgButton2 = nullptr;

    // ---- handlers
    void fgFormShow(rtl::TComponent* Sender);    // the welcome text, once per run
    void fgButton1Tap(rtl::TComponent* Sender);  // "Справка": leave, then show the help screen
    void fgButton2Tap(rtl::TComponent* Sender);  // "Начать работу": leave

private:
    // Writes the marker, hides the screen (it is freed when the hiding ends) and forgets it.
    void Leave();
};

extern TForm8* Form8;
