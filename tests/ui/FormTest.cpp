#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"

namespace uitest {
namespace {

// Events of every probe form, in order, as "<form>.<event>".
std::vector<std::string> journal;
// A form variable that create handlers look at, when set.
void** watched = nullptr;

// A form whose layout is the small one below; its handlers write to the journal.
template <int N>
class TProbe : public ui::TfgForm {
public:
    explicit TProbe(rtl::TComponent* AOwner) : ui::TfgForm(AOwner) {
        journal.push_back(Id() + ".constructed");
        Publish("FormCreate", &TProbe::FormCreate);
        Publish("FormShow", &TProbe::FormShow);
        Publish("FormHide", &TProbe::FormHide);
        Publish("FormDestroy", &TProbe::FormDestroy);
    }
    std::string ClassName() const override { return "TProbe" + std::to_string(N); }
    static std::string Id() { return "P" + std::to_string(N); }
    void FormCreate(rtl::TComponent*) {
        if (watched) journal.push_back(*watched == this ? "variable set" : "variable not set");
        journal.push_back(Id() + ".create");
    }
    void FormShow(rtl::TComponent*) { journal.push_back(Id() + ".show"); }
    void FormHide(rtl::TComponent*) { journal.push_back(Id() + ".hide"); }
    void FormDestroy(rtl::TComponent*) { journal.push_back(Id() + ".destroy"); }
};

using TProbe1 = TProbe<1>;
using TProbe2 = TProbe<2>;
using TProbe3 = TProbe<3>;

// A component that is not a form (as the data module).
class TModule : public rtl::TComponent {
public:
    explicit TModule(rtl::TComponent* AOwner) : rtl::TComponent(AOwner) { journal.push_back("M.constructed"); }
    std::string ClassName() const override { return "TModule"; }
};

constexpr const char* kProbeLayout = R"({
  "events": { "OnCreate": "FormCreate", "OnShow": "FormShow", "OnHide": "FormHide", "OnDestroy": "FormDestroy" },
  "children": [ { "class": "TfgButton", "name": "fgButton1", "properties": { "Text": "OK" } } ]
})";

class FormTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        journal.clear();
        for (const char* name : {"TProbe1", "TProbe2", "TProbe3"}) InstallLayout(name, kProbeLayout);
    }
};

TEST_F(FormTest, CreateFormBeforeLaunchRecordsAndCreatesInOrderAtLaunch) {
    TModule* module = nullptr;
    TProbe1* p1 = nullptr;
    TProbe2* p2 = nullptr;
    app->CreateForm(module);
    app->CreateForm(p1);
    app->CreateForm(p2);
    EXPECT_EQ(module, nullptr);
    EXPECT_EQ(p1, nullptr);
    EXPECT_TRUE(journal.empty());

    app->FinishLaunching();
    ASSERT_NE(module, nullptr);
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    // Each completely before the next; the first form is shown as soon as it exists.
    const std::vector<std::string> expected{"M.constructed", "P1.constructed", "P1.create", "P1.show",
                                            "P2.constructed", "P2.create"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(app->TopForm(), p1);
    EXPECT_FALSE(p2->IsShown());
    EXPECT_EQ(module->Owner(), app.get());
}

TEST_F(FormTest, CreateFormAfterLaunchCreatesAtOnceWithTheVariableSetFirst) {
    app->FinishLaunching();
    TProbe1* p1 = nullptr;
    app->CreateForm(p1);
    ASSERT_NE(p1, nullptr);
    TProbe2* p2 = nullptr;
    watched = reinterpret_cast<void**>(&p2);
    journal.clear();
    // Created from a handler, as a screen creates another: it exists when CreateForm returns.
    p1->OnTap = [&](rtl::TComponent*) { app->CreateForm(p2); };
    ASSERT_TRUE(p1->PerformTap());
    watched = nullptr;
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"P2.constructed", "variable set", "P2.create"}));
    EXPECT_EQ(rtl::Field<ui::TfgButton>(*p2, "fgButton1").Text, "OK");
    EXPECT_FALSE(p2->IsShown());
}

TEST_F(FormTest, FormCreatedWhileNoneIsShownIsShownAtOnce) {
    app->FinishLaunching();
    TProbe1* p1 = nullptr;
    app->CreateForm(p1);
    EXPECT_TRUE(p1->IsShown());
    p1->Hide();
    journal.clear();
    TProbe2* p2 = nullptr;
    app->CreateForm(p2);
    EXPECT_TRUE(p2->IsShown());
    EXPECT_EQ(journal, (std::vector<std::string>{"P2.constructed", "P2.create", "P2.show"}));
}

TEST_F(FormTest, HidingAFormRaisesNoShowEventBelow) {
    app->FinishLaunching();
    TProbe1* p1 = nullptr;
    TProbe2* p2 = nullptr;
    app->CreateForm(p1);
    app->CreateForm(p2);
    p2->Show();
    EXPECT_EQ(app->TopForm(), p2);
    journal.clear();
    p2->Hide();
    EXPECT_EQ(journal, (std::vector<std::string>{"P2.hide"}));
    EXPECT_EQ(app->TopForm(), p1);
    EXPECT_TRUE(p1->IsShown());
    // Hiding again, or showing a shown form, raises nothing.
    p2->Hide();
    p1->Show();
    EXPECT_EQ(journal, (std::vector<std::string>{"P2.hide"}));
}

TEST_F(FormTest, ShowFormDoesNothingForTheTopMostForm) {
    app->FinishLaunching();
    TProbe1* p1 = nullptr;
    TProbe2* p2 = nullptr;
    app->CreateForm(p1);
    app->CreateForm(p2);
    journal.clear();
    ui::TfgAnimationHelper::ShowForm(p2, {ui::TfgAnimationOption::StartFromCurrent}, 0);
    ui::TfgAnimationHelper::ShowForm(p2, {ui::TfgAnimationOption::StartFromCurrent}, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"P2.show"}));
    EXPECT_EQ(Backend().Count(ui::TBackendEventKind::FormAnimated, "TProbe2"), 1);
}

TEST_F(FormTest, HideModalFormWithReleaseOnFinishFreesTheFormAfterTheEvent) {
    app->FinishLaunching();
    TProbe1* p1 = nullptr;
    TProbe2* p2 = nullptr;
    app->CreateForm(p1);
    app->CreateForm(p2);
    p2->Show();
    bool finished = false;
    std::weak_ptr<const void> alive = p2->Alive();
    auto& button = rtl::Field<ui::TfgButton>(*p2, "fgButton1");
    button.OnTap = [&](rtl::TComponent*) {
        ui::TfgAnimationHelper::HideModalForm(p2, {ui::TfgAnimationOption::ReleaseOnFinish}, 0,
                                              [&] { finished = true; });
        p2 = nullptr;
    };
    journal.clear();
    ASSERT_TRUE(button.PerformTap());
    EXPECT_EQ(journal, (std::vector<std::string>{"P2.hide"}));
    EXPECT_FALSE(alive.expired());
    app->ProcessEvents();
    EXPECT_TRUE(alive.expired());
    EXPECT_TRUE(finished);
    EXPECT_EQ(journal, (std::vector<std::string>{"P2.hide", "P2.destroy"}));
    EXPECT_EQ(app->Forms().size(), 1u);
    // The backend learns that a form went, so it can drop what it built for it.
    EXPECT_EQ(app->Headless()->Count(ui::TBackendEventKind::ControlDestroyed), 1);
}

TEST_F(FormTest, HideFormWithoutReleaseKeepsTheForm) {
    app->FinishLaunching();
    TProbe1* p1 = nullptr;
    TProbe2* p2 = nullptr;
    app->CreateForm(p1);
    app->CreateForm(p2);
    ui::TfgAnimationHelper::ShowForm(p2, {ui::TfgAnimationOption::StartFromCurrent}, 0);
    ui::TfgAnimationHelper::HideForm(p2, {ui::TfgAnimationOption::StartFromCurrent}, 0);
    app->ProcessEvents();
    EXPECT_EQ(app->Forms().size(), 2u);
    EXPECT_FALSE(p2->IsShown());
}

TEST_F(FormTest, ApplicationDestroysItsFormsWithTheirDestroyEvent) {
    app->FinishLaunching();
    TProbe1* p1 = nullptr;
    TProbe2* p2 = nullptr;
    app->CreateForm(p1);
    app->CreateForm(p2);
    journal.clear();
    app.reset();
    EXPECT_EQ(journal, (std::vector<std::string>{"P2.destroy", "P1.destroy"}));
}

TEST_F(FormTest, MissingStoredLayoutFailsCreationWithItsName) {
    rtl::Resources::Remove("TProbe3");
    app->FinishLaunching();
    TProbe3* p3 = nullptr;
    try {
        app->CreateForm(p3);
        FAIL() << "creation should fail";
    } catch (const rtl::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("TProbe3"), std::string::npos) << e.what();
    }
    EXPECT_EQ(p3, nullptr);
    EXPECT_TRUE(app->Forms().empty());
}

TEST_F(FormTest, BadStoredLayoutNamesThePlaceOfTheFault) {
    InstallLayout("TProbe1", R"({ "children": [ { "class": "TfgLabel", "name": "fgLabel1",
                                    "properties": { "TextSettings.FontColorName": "Theme\\No Such\\Colour" } } ] })");
    app->FinishLaunching();
    TProbe1* p1 = nullptr;
    try {
        app->CreateForm(p1);
        FAIL() << "creation should fail";
    } catch (const rtl::EReadError& e) {
        std::string message = e.what();
        EXPECT_NE(message.find("fgLabel1"), std::string::npos) << message;
        EXPECT_NE(message.find("No Such"), std::string::npos) << message;
    }
}

TEST_F(FormTest, FaultsInSpecialEntriesNameTheirControl) {
    struct Case {
        const char* layout;
        const char* expected;
    };
    const Case cases[] = {
        {R"({ "children": [ { "class": "TfgListMenu", "name": "fgListMenu1",
              "items": [ { "Title": "Справка", "events": { "OnTap": "NoSuchHandler" } } ] } ] })",
         "fgListMenu1"},
        {R"({ "children": [ { "class": "TfgNavigationBar", "name": "fgNavigationBar1",
              "actionButtons": [ { "Title": "add", "IconName": "no such icon" } ] } ] })",
         "fgNavigationBar1"},
        {R"({ "children": [ { "class": "TfgCollectionView", "name": "fgCollectionView1",
              "itemStyles": [ { "name": "Style-1", "children": [ { "class": "TfgLabel", "name": "fgLabel9",
                                "properties": { "TextSettings.MaxLines": "ten" } } ] } ] } ] })",
         "fgLabel9"},
        {R"({ "children": [ { "class": "TfgButton", "name": "fgButton7", "events": { "OnTap": "NoSuchHandler" } } ] })",
         "fgButton7"},
    };
    app->FinishLaunching();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        InstallLayout("TProbe1", c.layout);
        TProbe1* p1 = nullptr;
        try {
            app->CreateForm(p1);
            ADD_FAILURE() << "creation should fail";
        } catch (const rtl::EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST_F(FormTest, LaunchStopsAtTheFirstFormThatFails) {
    rtl::Resources::Remove("TProbe1");
    TProbe1* p1 = nullptr;
    TProbe2* p2 = nullptr;
    app->CreateForm(p1);
    app->CreateForm(p2);
    testing::internal::CaptureStderr();
    app->FinishLaunching();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p1, nullptr);
    EXPECT_EQ(p2, nullptr);  // made after the failed one, it might rely on it
    EXPECT_TRUE(app->LaunchFailed());
    EXPECT_TRUE(app->ShownForms().empty());
    EXPECT_NE(log.find("TProbe1"), std::string::npos) << log;
}

}  // namespace
}  // namespace uitest
