#pragma once
// The first-start guide: four cards paged with "Далее"; "Приступить" on the last one writes the
// marker file "key1.txt" (the main screen shows the guide at launch while it is missing) and
// hides the guide. A new instance is made each time the guide is wanted; none is ever freed.
#include <string>

#include "platform/ui/UI.h"

class TFrameCardWizardBasic : public ui::TfgForm {
public:
    explicit TFrameCardWizardBasic(rtl::TComponent* AOwner);
    ~TFrameCardWizardBasic() override;
    std::string ClassName() const override { return "TFrameCardWizardBasic"; }
    void Loaded() override;

    // The text of card 4, set whenever the guide is shown (the stored text is never shown).
    static const std::string CardFourText;

    // ---- controls of the stored layout
    ui::TfgPageControl* fgPageControl1 = nullptr;
    ui::TfgPage* fgPage9 = nullptr;
    ui::TfgPage* fgPage8 = nullptr;
    ui::TfgPage* fgPage6 = nullptr;
    ui::TfgPage* fgPage7 = nullptr;
    ui::TfgLabel* fgLabel17 = nullptr;
    ui::TfgLabel* fgLabel18 = nullptr;
    ui::TfgImage* fgImage7 = nullptr;
    ui::TfgButton* fgButton9 = nullptr;
    ui::TfgLabel* fgLabel15 = nullptr;
    ui::TfgLabel* fgLabel16 = nullptr;
    ui::TfgImage* fgImage6 = nullptr;
    ui::TfgButton* fgButton8 = nullptr;
    ui::TfgLabel* fgLabel10 = nullptr;
    ui::TfgLabel* fgLabel11 = nullptr;
    ui::TfgImage* fgImage4 = nullptr;
    ui::TfgButton* fgButton6 = nullptr;
    ui::TfgLabel* fgLabel12 = nullptr;
    ui::TfgLabel* fgLabel13 = nullptr;
    ui::TfgButton* fgButton7 = nullptr;

    // ---- handlers (published; the stored layout binds them by name)
    void fgFormShow(rtl::TComponent* Sender);
    void fgFormHide(rtl::TComponent* Sender);
    void NextPage(rtl::TComponent* Sender);
    void fgButton6Tap(rtl::TComponent* Sender);
    // No control raises it: the guide has no button of that name.
    void fgButton3Tap(rtl::TComponent* Sender);

private:
    void BindControls();
    void HideGuide();
};

// The newest guide; earlier ones stay, hidden, until the process ends.
extern TFrameCardWizardBasic* FrameCardWizardBasic;
