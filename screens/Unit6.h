#pragma once
// The version-history screen: a page built from the rows of the table history. Created once at
// start-up, shown from the main screen's drawer and hidden by its back icon.
#include <string>

#include "platform/ui/UI.h"

class TForm6 : public ui::TfgForm {
public:
    explicit TForm6(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TForm6"; }
    void Loaded() override;

    // The version-history HTML as built, then loaded into the web view.
    std::string fgMemo1;

    // ---- controls of the stored layout
    ui::TfgNavigationBar* fgNavigationBar1 = nullptr;
    ui::TfgWebBrowser* fgWebBrowser1 = nullptr;

    // ---- handlers
    // Builds the page once per run; every opening starts at the top of it.
    void fgFormShow(rtl::TComponent* Sender);
    void fgNavigationBar1NavigationIconTap(rtl::TComponent* Sender);
};

extern TForm6* Form6;
