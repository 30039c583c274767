#pragma once
// The help screen: the help text of the reference database. Created once at start-up, shown
// from the main screen's drawer (and from the welcome screen) and hidden by its back icon.
#include <string>

#include "platform/ui/UI.h"

class TForm7 : public ui::TfgForm {
public:
    explicit TForm7(rtl::TComponent* AOwner);
    std::string ClassName() const override { return "TForm7"; }
    void Loaded() override;

    // The help HTML as read, then loaded into the web view.
    std::string fgMemo1;

    // ---- controls of the stored layout
    ui::TfgNavigationBar* fgNavigationBar1 = nullptr;
    ui::TfgWebBrowser* fgWebBrowser1 = nullptr;

    // ---- handlers
    // Loads the help text once per run; later openings keep the page and where it was scrolled.
    void fgFormShow(rtl::TComponent* Sender);
    void fgNavigationBar1NavigationIconTap(rtl::TComponent* Sender);
};

extern TForm7* Form7;
