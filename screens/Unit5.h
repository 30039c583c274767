#pragma once
// The about screen: the program's name, the about text of the reference database and the
// number of interaction rows it holds. Created once at start-up, shown from the main screen's
// drawer and hidden by its back icon.
#include <string>

#include "platform/ui/UI.h"

class TForm5 : public ui::TfgForm {
public:
    explicit TForm5(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TForm5"; }
    void Loaded() override;

    // ---- controls of the stored layout
    ui::TfgNavigationBar* fgNavigationBar1 = nullptr;
    ui::TfgLabel* fgLabel1 = nullptr;
    ui::TfgLabel* fgLabel2 = nullptr;
    ui::TfgImage* fgImage1 = nullptr;
    ui::TfgLayout* fgLayout1 = nullptr;
    ui::TfgWebBrowser* fgWebBrowser1 = nullptr;

    // ---- handlers
    // The about text once per run (it does not change while the program runs); the row count at
    // every opening.
    void fgFormShow(rtl::TComponent* Sender);
    void fgNavigationBar1NavigationIconTap(rtl::TComponent* Sender);
};

extern TForm5* Form5;
