// The main screen: its state after launch and after each action, the drug list, "Очистить",
// "Сначала", the removal, the drawer and the handlers that nothing raises.
#include <gtest/gtest.h>

#include "ScreensData.h"
#include "ScreensFixture.h"
#include "screens/Unit5.h"
#include "screens/Unit6.h"
#include "screens/Unit7.h"

namespace screenstest {
namespace {

constexpr ui::TAlphaColor kDark = 0xFF222222;
constexpr ui::TAlphaColor kRed = 0xFFB00020;
const std::vector<std::string> kExample = {"Гидроксихлорохин", "Амиодарон", "Дексмедетомидин", "Атазанавир"};

class MainScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        InstallScreensDatabase();
        Launch();
    }
};

TEST_F(MainScreenTest, LaunchState) {
    EXPECT_EQ(App().TopForm(), Form1);
    EXPECT_EQ(Main().fgPageControl1->PageIndex(), 0);
    EXPECT_EQ(Main().fgNavigationBar1->Title, "Добавьте препарат ");
    EXPECT_TRUE(ActionVisible(0));
    EXPECT_FALSE(ActionVisible(1));
    EXPECT_EQ(NavigationIcon(), "Image-12");
    EXPECT_EQ(Main().fgWebBrowser1->HTML(), "");
    EXPECT_FALSE(Main().fgButton1->Enabled);
    EXPECT_EQ(Main().fgButton1->TextSettings.FontColor, kDark);
    EXPECT_EQ(Main().fgButton1->IconName, "Image-2");
    EXPECT_TRUE(Main().fgButton2->Enabled);
    EXPECT_TRUE(Main().fgButton5->Enabled);
    EXPECT_TRUE(Main().fgButton8->Enabled);
    // The create handler made the shared lists and cleared the screens' flags.
    ASSERT_NE(Data().strf1_1noGroop, nullptr);
    ASSERT_NE(Data().strf1_1Groop, nullptr);
    ASSERT_NE(Data().strF1_2, nullptr);
    ASSERT_NE(Data().Dictionary, nullptr);
    EXPECT_EQ(Data().strf1_1noGroop->Count(), 0);
    EXPECT_EQ(Data().creat5 + Data().creat6 + Data().creat7 + Data().creat8, 0);
    // The start-up order: data module, main screen, search screen, then the rest.
    std::vector<ui::TfgForm*> forms = App().Forms();
    ASSERT_GE(forms.size(), 2u);
    EXPECT_EQ(forms[0], Form1);
    EXPECT_EQ(forms[1], Form3);
    EXPECT_FALSE(Search().IsShown());
    EXPECT_EQ(Main().fgCollectionView1->ItemCount(), 0);
}

TEST_F(MainScreenTest, StoredLayoutOfTheMainScreen) {
    TForm1& f = Main();
    EXPECT_TRUE(f.dr1->Locked);
    EXPECT_FLOAT_EQ(f.fgNavigationBar1->Height(), 80);
    EXPECT_EQ(f.fgNavigationBar1->ActionButtons.Count(), 2);
    EXPECT_EQ(f.fgNavigationBar1->ActionButtons.GetItemByIndex(0)->Title, "add");
    EXPECT_EQ(f.fgNavigationBar1->ActionButtons.GetItemByIndex(0)->IconName, "outline_add_white");
    EXPECT_EQ(f.fgNavigationBar1->ActionButtons.GetItemByIndex(1)->Title, "out");
    EXPECT_EQ(f.fgNavigationBar1->ActionButtons.GetItemByIndex(1)->IconName, "baseline_share_white");
    EXPECT_EQ(f.fgNavigationBar1->ButtonsOptions.TintColorName, "Theme\\On Primary\\Text");
    EXPECT_FALSE(f.fgPageControl1->SwipeEnabled);
    EXPECT_EQ(f.fgPageControl1->TabsPosition, ui::TfgTabsPosition::Invisible);
    EXPECT_EQ(f.fgPageControl1->PageCount(), 2);
    EXPECT_FLOAT_EQ(f.drawer->Width(), 250);
    EXPECT_FLOAT_EQ(f.fgImage3->Width(), 250);
    EXPECT_FLOAT_EQ(f.fgImage3->Height(), 30);
    EXPECT_EQ(f.fgImage3->ScaleMode, ui::TfgImageScaleMode::AspectFit);
    EXPECT_FLOAT_EQ(f.fgLayout1->Height(), 52);
    EXPECT_FLOAT_EQ(f.fgButton1->Height(), 48);
    EXPECT_EQ(f.fgButton1->Kind, ui::TfgButtonKind::Flat);
    EXPECT_EQ(f.fgButton2->Kind, ui::TfgButtonKind::Text);
    EXPECT_EQ(f.fgButton2->IconName, "Image-9");
    EXPECT_EQ(f.fgButton5->IconName, "Image-3");
    EXPECT_EQ(f.fgButton8->IconName, "Image-8");
    EXPECT_EQ(f.fgButton9->IconName, "Image-18");
    EXPECT_FLOAT_EQ(f.fgProgressBar1->Max, 6);
    EXPECT_FLOAT_EQ(f.fgProgressBar1->Height(), 4);
    EXPECT_EQ(f.fgLine1->Stroke.Color, 0x8A000000u);
    // A row of the drug list.
    SetChosen({"Альфа"});
    auto* row = f.fgCollectionView1->Items(0);
    auto* label = row->FindControlByLookupName<ui::TfgLabel>("drug");
    auto* image = row->FindControlByLookupName<ui::TfgImage>("minus");
    EXPECT_EQ(label->TextSettings.MaxLines, 10);
    EXPECT_EQ(label->TextSettings.LineBreak, ui::TfgLineBreak::CharacterWrap);
    EXPECT_EQ(image->ImageName, "Image-5");
    EXPECT_FLOAT_EQ(image->Width(), 30);
    EXPECT_FLOAT_EQ(image->Height(), 30);
    EXPECT_FLOAT_EQ(image->Frame().Right(), f.Width() - 16);
    // The search screen.
    TForm3& s = Search();
    EXPECT_EQ(s.fgNavigationBar1->Title, "Поиск");
    EXPECT_EQ(s.fgNavigationBar1->ActionButtons.Count(), 0);
    EXPECT_EQ(s.fgNavigationBar1->ButtonsOptions.NavigationImageName, "Image-1");
    EXPECT_EQ(s.Edit1->TextPrompt, "Введите наименование препарата");
    EXPECT_EQ(s.Edit1->SpellCheckingType, ui::TfgSpellCheckingType::No);
    EXPECT_TRUE(s.Edit1->ShowVirtualKeyboardOnFocus);
    EXPECT_FALSE(s.fgButton1->Visible);
    EXPECT_FLOAT_EQ(s.fgImage2->Width(), 50);
    EXPECT_FLOAT_EQ(s.fgLayout1->Height(), 41);
    EXPECT_EQ(s.fgCollectionView1->SelectionMode, ui::TfgSelectionMode::Single);
}

TEST_F(MainScreenTest, StateAfterCalculateChangeAndStartOver) {
    ASSERT_TRUE(Main().fgButton2->PerformTap());
    Calculate();
    EXPECT_EQ(Main().fgPageControl1->PageIndex(), 1);
    EXPECT_EQ(Main().fgNavigationBar1->Title, "Выберите");
    EXPECT_FALSE(ActionVisible(0));
    EXPECT_TRUE(ActionVisible(1));
    EXPECT_EQ(NavigationIcon(), "Image-12");
    EXPECT_NE(Main().fgWebBrowser1->HTML().find("Результат взаимодействия препаратов:"), std::string::npos);

    ASSERT_TRUE(Main().fgButton5->PerformTap());  // "Изменить"
    EXPECT_EQ(Main().fgPageControl1->PageIndex(), 0);
    EXPECT_EQ(Main().fgNavigationBar1->Title, "Добавьте препарат");
    EXPECT_TRUE(ActionVisible(0));
    EXPECT_FALSE(ActionVisible(1));
    EXPECT_EQ(NavigationIcon(), "Image-12");
    EXPECT_EQ(Main().fgWebBrowser1->HTML(), "");
    EXPECT_EQ(Main().TMSText1, "");
    EXPECT_EQ(Chosen(), kExample);
    EXPECT_TRUE(Main().fgButton1->Enabled);

    Calculate();
    ASSERT_TRUE(Main().fgButton8->PerformTap());  // "Сначала"
    EXPECT_EQ(Main().fgPageControl1->PageIndex(), 0);
    EXPECT_EQ(Main().fgNavigationBar1->Title, "Добавьте препарат");
    EXPECT_TRUE(ActionVisible(0));
    EXPECT_FALSE(ActionVisible(1));
    EXPECT_EQ(NavigationIcon(), "Image-12");
    EXPECT_EQ(Main().fgWebBrowser1->HTML(), "");
    EXPECT_TRUE(Chosen().empty());
    EXPECT_TRUE(Working().empty());
    EXPECT_FALSE(Main().fgButton1->Enabled);
    EXPECT_EQ(Main().fgButton1->IconName, "Image-2");
}

TEST_F(MainScreenTest, OpeningTheSearchScreenResetsTheMainScreen) {
    ASSERT_TRUE(Main().fgButton2->PerformTap());
    Calculate();
    // The add action is hidden on the report page; the search screen's show handler is what
    // resets the main screen, whoever shows it.
    Search().Show();
    EXPECT_TRUE(Search().IsShown());
    EXPECT_EQ(Main().fgPageControl1->PageIndex(), 0);
    EXPECT_EQ(Main().fgNavigationBar1->Title, "Добавьте препарат");
    EXPECT_EQ(Main().TMSText1, "");
    EXPECT_EQ(Main().fgWebBrowser1->HTML(), "");
    // The action buttons and the icon stay as "Рассчитать" left them.
    EXPECT_FALSE(ActionVisible(0));
    EXPECT_TRUE(ActionVisible(1));
    EXPECT_EQ(NavigationIcon(), "Image-12");
}

class ClearTest : public MainScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(ClearTest, LeavesTheFourExampleDrugs) {
    std::vector<std::string> before;
    for (int i = 0; i < GetParam(); ++i) before.push_back("Препарат " + std::to_string(i));
    SetChosen(before);
    ASSERT_TRUE(Main().fgButton2->PerformTap());
    EXPECT_EQ(Chosen(), kExample);
    EXPECT_TRUE(Working().empty());
    EXPECT_EQ(Data().Dictionary->Count(), 0);
    EXPECT_TRUE(Main().fgButton1->Enabled);
    EXPECT_EQ(Main().fgButton1->IconName, "Image-4");
    EXPECT_TRUE(Main().fgButton2->Enabled);
    ASSERT_EQ(Main().fgCollectionView1->ItemCount(), 4);
    auto* label = Main().fgCollectionView1->Items(3)->FindControlByLookupName<ui::TfgLabel>("drug");
    EXPECT_EQ(label->Text, "Атазанавир");
}

INSTANTIATE_TEST_SUITE_P(Lists, ClearTest, ::testing::Values(0, 1, 10));

TEST_F(MainScreenTest, StartOverThenClearKeepsRedTextsUntilARemoval) {
    ASSERT_TRUE(Main().fgButton8->PerformTap());
    EXPECT_EQ(Main().fgButton1->TextSettings.FontColor, kRed);
    EXPECT_EQ(Main().fgButton2->TextSettings.FontColor, kRed);
    ASSERT_TRUE(Main().fgButton2->PerformTap());
    EXPECT_TRUE(Main().fgButton1->Enabled);
    EXPECT_EQ(Main().fgButton1->IconName, "Image-4");
    EXPECT_EQ(Main().fgButton1->TextSettings.FontColor, kRed);
    EXPECT_EQ(Main().fgButton2->TextSettings.FontColor, kRed);
    ASSERT_TRUE(TapMinus(1));
    EXPECT_EQ(Chosen(), (std::vector<std::string>{"Гидроксихлорохин", "Дексмедетомидин", "Атазанавир"}));
    EXPECT_EQ(Main().fgButton1->TextSettings.FontColor, kDark);
    EXPECT_EQ(Main().fgButton2->TextSettings.FontColor, kRed);
    EXPECT_TRUE(Main().fgButton1->Enabled);
}

TEST_F(MainScreenTest, RemovalDownToNothingDisablesCalculate) {
    SetChosen({"Альфа", "Бета"});
    Main().UpdateCalculateButton();
    ASSERT_TRUE(Main().fgButton1->Enabled);
    ASSERT_TRUE(TapMinus(0));
    EXPECT_EQ(Chosen(), std::vector<std::string>{"Бета"});
    EXPECT_FALSE(Main().fgButton1->Enabled);
    EXPECT_EQ(Main().fgButton1->TextSettings.FontColor, kRed);
    EXPECT_EQ(Main().fgButton1->IconName, "Image-2");
    ASSERT_TRUE(TapMinus(0));
    EXPECT_TRUE(Chosen().empty());
    EXPECT_FALSE(Main().fgButton1->Enabled);
    EXPECT_EQ(Main().fgCollectionView1->ItemCount(), 0);
}

TEST_F(MainScreenTest, RemovalIndicesFollowTheReload) {
    SetChosen({"Альфа", "Бета", "Гамма"});
    ASSERT_TRUE(TapMinus(0));
    EXPECT_EQ(Chosen(), (std::vector<std::string>{"Бета", "Гамма"}));
    App().ProcessEvents();
    for (int row = 0; row < Main().fgCollectionView1->ItemCount(); ++row)
        EXPECT_EQ(Main().fgCollectionView1->Items(row)->FindControlByLookupName("minus")->Tag, row);
    ASSERT_TRUE(TapMinus(0));
    EXPECT_EQ(Chosen(), std::vector<std::string>{"Гамма"});
}

TEST_F(MainScreenTest, LongNameWrapsAndGrowsItsRow) {
    const std::string longName =
        "Оченьдлинноенаименованиепрепаратакотороеневлезаетводнустрокуисноваоченьдлинноенаименование";
    SetChosen({"Альфа", longName});
    ASSERT_EQ(Main().fgCollectionView1->ItemCount(), 2);
    auto* shortRow = Main().fgCollectionView1->Items(0);
    auto* longRow = Main().fgCollectionView1->Items(1);
    auto* shortLabel = shortRow->FindControlByLookupName<ui::TfgLabel>("drug");
    auto* longLabel = longRow->FindControlByLookupName<ui::TfgLabel>("drug");
    const float oneLine = shortLabel->MeasureSize(ui::TfgMeasuringSpecification::Fixed, shortLabel->Width(),
                                                  ui::TfgMeasuringSpecification::Unspecified, 0).Height;
    const float wrapped = longLabel->MeasureSize(ui::TfgMeasuringSpecification::Fixed, longLabel->Width(),
                                                 ui::TfgMeasuringSpecification::Unspecified, 0).Height;
    EXPECT_FLOAT_EQ(shortRow->Item->Height(), oneLine + 16);
    EXPECT_FLOAT_EQ(longRow->Item->Height(), wrapped + 16);
    EXPECT_GT(wrapped, 1.5f * oneLine);
    EXPECT_LT(longLabel->Width(), Main().Width());
    // The rows stack: the second starts where the first ends.
    EXPECT_FLOAT_EQ(longRow->Item->Top(), shortRow->Item->Height());
}

TEST_F(MainScreenTest, NavigationIconOpensTheDrawerOnBothPages) {
    ASSERT_TRUE(Main().fgNavigationBar1->PerformNavigationIconTap());
    EXPECT_TRUE(Main().dr1->IsOpened());
    Main().dr1->Close(false);
    ASSERT_TRUE(Main().fgButton2->PerformTap());
    Calculate();
    ASSERT_TRUE(Main().fgNavigationBar1->PerformNavigationIconTap());
    EXPECT_TRUE(Main().dr1->IsOpened());
    EXPECT_EQ(Main().fgPageControl1->PageIndex(), 1);
    // The drawer cannot be swiped open: only the icon opens it.
    Main().dr1->Close(false);
    EXPECT_FALSE(Main().dr1->PerformSwipeOpen());
}

TEST_F(MainScreenTest, PageChangedHandlerFollowsThePage) {
    // Only a tab the user picks raises it; the strip is hidden, so the handler is called by hand.
    EXPECT_FALSE(Main().fgPageControl1->PerformSelectTab(1));
    EXPECT_FALSE(Main().fgPageControl1->PerformSwipe(+1));
    Main().fgPageControl1->SetPageIndex(1);
    Main().fgPageControl1Changed(Main().fgPageControl1);
    EXPECT_EQ(Main().fgNavigationBar1->Title, "Выберите");
    EXPECT_TRUE(ActionVisible(0));
    EXPECT_FALSE(ActionVisible(1));
    EXPECT_EQ(NavigationIcon(), "Image-1");
    ASSERT_TRUE(Main().fgNavigationBar1->PerformNavigationIconTap());
    EXPECT_EQ(Main().fgPageControl1->PageIndex(), 0);
    EXPECT_FALSE(Main().dr1->IsOpened());
    Main().fgPageControl1Changed(Main().fgPageControl1);
    EXPECT_EQ(Main().fgNavigationBar1->Title, "Добавьте препарат");
    EXPECT_EQ(NavigationIcon(), "Image-12");
}

TEST_F(MainScreenTest, DrawerItemsAndFooter) {
    ui::TfgListMenu& menu = *Main().fgListMenu1;
    ASSERT_EQ(menu.ItemCount(), 6);
    EXPECT_TRUE(menu.Items(0)->IsDivider);
    EXPECT_EQ(menu.Items(1)->Title, "Справка");
    EXPECT_EQ(menu.Items(2)->Title, "История версий");
    EXPECT_EQ(menu.Items(3)->Title, "Обучение");
    EXPECT_EQ(menu.Items(4)->Title, "Обратная связь");
    EXPECT_EQ(menu.Items(5)->Title, "О программе");

    Main().dr1->Open(false);
    ASSERT_TRUE(Main().fgImage3->PerformTap());
    const ui::TBackendEvent* url = Backend().Last(ui::TBackendEventKind::OpenURL);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->Detail.rfind("https://", 0), 0u);
    EXPECT_TRUE(Main().dr1->IsOpened());

    // "Обратная связь" does nothing; the drawer stays open.
    const std::size_t events = Backend().Events.size();
    ASSERT_TRUE(menu.PerformTapItem(4));
    EXPECT_TRUE(Main().dr1->IsOpened());
    EXPECT_EQ(Backend().Events.size(), events);

    ASSERT_TRUE(menu.PerformTapItem(3));  // "Обучение"
    EXPECT_FALSE(Main().dr1->IsOpened());
    ASSERT_NE(FrameCardWizardBasic, nullptr);
    EXPECT_EQ(App().TopForm(), FrameCardWizardBasic);
}

TEST_F(MainScreenTest, DrawerShowsTheInformationScreens) {
    const std::vector<std::pair<int, ui::TfgForm*>> items = {{1, Form7}, {2, Form6}, {5, Form5}};
    for (const auto& [item, form] : items) {
        Main().dr1->Open(false);
        ASSERT_TRUE(Main().fgListMenu1->PerformTapItem(item));
        EXPECT_EQ(App().TopForm(), form) << item;
        EXPECT_FALSE(Main().dr1->IsOpened());
        form->Hide();
        EXPECT_EQ(App().TopForm(), Form1);
    }
}

TEST_F(MainScreenTest, ShareActionAndHiddenButtonDoNothing) {
    ASSERT_TRUE(Main().fgButton2->PerformTap());
    Calculate();
    const std::string report = Main().TMSText1;
    const std::size_t events = Backend().Events.size();
    ASSERT_TRUE(Main().fgNavigationBar1->PerformActionButtonTap(1));
    Main().fgButton3Tap(Main().fgButton3);
    EXPECT_EQ(Backend().Events.size(), events);
    EXPECT_EQ(Main().TMSText1, report);
    EXPECT_FALSE(Main().fgButton3->IsShowing());
    EXPECT_FALSE(Main().fgLayout7->Visible);
}

TEST_F(MainScreenTest, EveryHandlerIsPublished) {
    for (const char* name :
         {"fgFormCreate", "fgFormShow", "fgNavigationBar1ActionButtons0Tap", "fgButton3Tap",
          "fgNavigationBar1NavigationIconTap", "fgPageControl1Changed", "fgCollectionView1GetItemCount",
          "fgCollectionView1BindItem", "fgImage1Tap", "fgButton2Tap", "fgButton1Tap", "fgButton5Tap", "fgButton8Tap",
          "fgListMenu1Items1Tap", "fgListMenu1Items2Tap", "fgListMenu1Items5Tap", "fgListMenu1Items3Tap",
          "fgListMenu1Items4Tap", "fgImage3Tap", "fgCheckBox1Changed", "fgCollectionView2GetItemCount",
          "fgCollectionView2BindItem", "fgButton4Tap", "fgButton6Tap", "run_calc", "A_birs0Execute",
          "A_birs1Execute", "A_birs2Execute", "A_birs3Execute", "A_birs4Execute", "A_birs5Execute"})
        EXPECT_TRUE(Main().Methods().Contains(name)) << name;
    for (const char* name : {"fgFormCreate", "fgFormDestroy", "fgFormShow", "fgNavigationBar1NavigationIconTap",
                             "fgButton1Tap", "Edit1Changing", "fgCollectionView1GetItemCount",
                             "fgCollectionView1BindItem", "fgCollectionView1TapItem"})
        EXPECT_TRUE(Search().Methods().Contains(name)) << name;
}

TEST_F(MainScreenTest, UnboundHandlersFollowTheirRules) {
    // fgButton4Tap: the title and the next page.
    Main().fgButton4Tap(nullptr);
    EXPECT_EQ(Main().fgNavigationBar1->Title, "Укажите значение");
    EXPECT_EQ(Main().fgPageControl1->PageIndex(), 1);

    // The second list: its count, and a check box bound to the dictionary.
    Data().strF1_2->Add("Почечная недостаточность");
    EXPECT_EQ(Main().fgCollectionView2GetItemCount(nullptr), 1);
    ui::TfgCheckBox box(nullptr);
    box.Text = "Почечная недостаточность";
    box.IsChecked = true;
    Main().fgCheckBox1Changed(&box);
    Main().fgCheckBox1Changed(&box);  // a key already there stays
    EXPECT_TRUE(Data().Dictionary->ContainsKey(box.Text));
    EXPECT_EQ(Data().Dictionary->Count(), 1);
    box.IsChecked = false;
    Main().fgCheckBox1Changed(&box);
    EXPECT_FALSE(Data().Dictionary->ContainsKey(box.Text));

    // fgButton6Tap: the title, the next page, both buttons disabled, then a check.
    Main().fgPageControl1->SetPageIndex(0);
    SetChosen({"Альфа", "Бета"});
    Main().fgButton6Tap(nullptr);
    EXPECT_EQ(Main().fgNavigationBar1->Title, "Результат");
    EXPECT_EQ(Main().fgPageControl1->PageIndex(), 1);
    EXPECT_FALSE(Main().fgButton5->Enabled);
    EXPECT_FALSE(Main().fgButton8->Enabled);
    WaitForChecks();
    EXPECT_TRUE(Main().fgButton5->Enabled);
    EXPECT_TRUE(Main().fgButton8->Enabled);
}

}  // namespace
}  // namespace screenstest
