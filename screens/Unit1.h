#pragma once
// The main screen: the user's drug list (page 0), the report page (page 1) under the navigation
// bar, and the side drawer with the menu. Created second at start-up, right after the data
// module, and never hidden; the other screens and the guide are shown over it.
//
// Every handler runs on the main thread. The check itself runs on a worker thread of its own
// (run_calc), and its report comes back in one call queued to the main thread.
#include <memory>
#include <string>

#include "platform/rtl/StringList.h"
#include "platform/ui/UI.h"

class TForm1 : public ui::TfgForm {
public:
    explicit TForm1(rtl::TComponent* AOwner);
    ~TForm1() override;
    std::string ClassName() const override { return "TForm1"; }
    void Loaded() override;

    // ---- public fields (other screens and the section builders use them)
    int h1 = 0;    // font size of the report title
    int h2 = 0;    // font size of the report's items
    int h3 = 0;    // font size of section headings
    int plus = 0;  // 1 while the entry being handled by run_calc is a combination
    // Scratch list of the main screen's own section builders; each call gives it a new one.
    std::unique_ptr<rtl::TStringList> respSL;
    std::string TMSText1;  // the HTML report of the report page
    std::string html1;     // first half of the head of the in-progress page
    std::string html2;     // second half of the head of the in-progress page

    // ---- controls of the stored layout
    ui::TfgDrawerLayout* dr1 = nullptr;
    ui::TfgNavigationBar* fgNavigationBar1 = nullptr;
    ui::TfgPageControl* fgPageControl1 = nullptr;
    ui::TfgPage* fgPage1 = nullptr;
    ui::TfgLayout* fgLayout3 = nullptr;
    ui::TfgCollectionView* fgCollectionView1 = nullptr;
    ui::TfgLine* fgLine1 = nullptr;
    ui::TfgLayout* fgLayout1 = nullptr;
    ui::TfgButton* fgButton2 = nullptr;  // "Очистить"
    ui::TfgButton* fgButton1 = nullptr;  // "Рассчитать"
    ui::TfgPage* fgPage4 = nullptr;
    ui::TfgProgressBar* fgProgressBar1 = nullptr;
    ui::TfgLayout* fgLayout7 = nullptr;
    ui::TfgButton* fgButton9 = nullptr;
    ui::TfgButton* fgButton3 = nullptr;
    ui::TfgLine* fgLine5 = nullptr;
    ui::TfgWebBrowser* fgWebBrowser1 = nullptr;
    ui::TfgLine* fgLine4 = nullptr;
    ui::TfgLayout* fgLayout6 = nullptr;
    ui::TfgButton* fgButton5 = nullptr;  // "Изменить"
    ui::TfgButton* fgButton8 = nullptr;  // "Сначала"
    ui::TfgDrawer* drawer = nullptr;
    ui::TfgImage* fgImage2 = nullptr;
    ui::TfgListMenu* fgListMenu1 = nullptr;
    ui::TfgImage* fgImage3 = nullptr;

    // ---- handlers (published; the stored layout binds them by name)
    void fgFormCreate(rtl::TComponent* Sender);
    void fgFormShow(rtl::TComponent* Sender);
    void fgNavigationBar1ActionButtons0Tap(rtl::TComponent* Sender);
    void fgButton3Tap(rtl::TComponent* Sender);
    void fgNavigationBar1NavigationIconTap(rtl::TComponent* Sender);
    void fgPageControl1Changed(rtl::TComponent* Sender);
    int fgCollectionView1GetItemCount(rtl::TComponent* Sender);
    void fgCollectionView1BindItem(rtl::TComponent* Sender, int AIndex, const std::string& AStyle,
                                   ui::TfgItemWrapper* AItem);
    void fgImage1Tap(rtl::TComponent* Sender);
    void fgButton2Tap(rtl::TComponent* Sender);
    void fgButton1Tap(rtl::TComponent* Sender);
    void fgButton5Tap(rtl::TComponent* Sender);
    void fgButton8Tap(rtl::TComponent* Sender);
    void fgListMenu1Items1Tap(rtl::TComponent* Sender);
    void fgListMenu1Items2Tap(rtl::TComponent* Sender);
    void fgListMenu1Items5Tap(rtl::TComponent* Sender);
    void fgListMenu1Items3Tap(rtl::TComponent* Sender);
    void fgListMenu1Items4Tap(rtl::TComponent* Sender);
    void fgImage3Tap(rtl::TComponent* Sender);
    // Handlers that no control of the stored layout raises (the screen has no second list).
    void fgCheckBox1Changed(rtl::TComponent* Sender);
    int fgCollectionView2GetItemCount(rtl::TComponent* Sender);
    void fgCollectionView2BindItem(rtl::TComponent* Sender, int AIndex, const std::string& AStyle,
                                   ui::TfgItemWrapper* AItem);
    void fgButton4Tap(rtl::TComponent* Sender);
    void fgButton6Tap(rtl::TComponent* Sender);

    // ---- the check run (Unit1_Calc.cpp)
    // Builds the working list under the database lock, writes the report head, shows the
    // in-progress page and starts the check's worker; returns once the worker has started.
    void run_calc();
    // The in-progress page for a screen `formHeight` points high; the height is written with a
    // decimal point whatever the locale says.
    std::string ProgressPage(float formHeight) const;
    // Checks started and not yet ended (their workers still run). For shutting down cleanly.
    static int ChecksRunning();

    // ---- the main screen's own section builders (Unit1_Builders.cpp); nothing calls them
    int A_birs0Execute(int s);
    int A_birs1Execute(int s);
    int A_birs2Execute(int s);
    int A_birs3Execute(int s);
    int A_birs4Execute(int s);
    int A_birs5Execute(int s);

    // ---- the calculate button in step with the drug list
    // The rule: enabled with dark text and the enabled icon from 2 drugs on, else disabled with
    // red text and the disabled icon. "Очистить" stays enabled.
    void UpdateCalculateButton();
    // The search screen's pick: the rule, and "Очистить" takes the text colour of "Рассчитать".
    void UpdateCalculateButtonAfterPick();

private:
    void PublishHandlers();
    void BindControls();
    void SetTitle(const std::string& title);
    void SetActionButtons(bool addVisible, bool outVisible);
    // "Изменить" and "Сначала" share their first steps: top of the page, the title, the report
    // emptied, the menu icon.
    void ResetReportPage(bool pageToListFirst);
    void ShowGuide();
    // run_calc's parts.
    void BuildWorkingList();
    void StartCheck();
    static void CalcTask(const std::string& head, int itemSize, int headingSize);
    void ShowCalcReport(const std::string& report);
};

extern TForm1* Form1;
