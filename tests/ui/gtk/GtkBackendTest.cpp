// The GTK backend on a virtual display: a stored layout shows, a real click reaches its
// handler, and a picture of the window goes into the build tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GuiDriver.h"
#include "VirtualDisplay.h"
#include "platform/rtl/Component.h"
#include "platform/ui/UI.h"
#include "platform/ui/gtk/GtkBackend.h"

namespace uitest {

std::optional<std::pair<unsigned, unsigned>> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(signature, signature + 8, head) || std::string(head + 12, head + 16) != "IHDR") return std::nullopt;
    auto big = [&](int at) {
        return (unsigned(head[at]) << 24) | (unsigned(head[at + 1]) << 16) | (unsigned(head[at + 2]) << 8) | head[at + 3];
    };
    return std::make_pair(big(16), big(20));
}

namespace {

const std::string Title = "Nolvira GUI test";

// A form of a label and a button, read from the stored layout "TClickForm".
class TClickForm : public ui::TfgForm {
public:
    explicit TClickForm(rtl::TComponent* AOwner) : ui::TfgForm(AOwner) {
        Publish("fgButton1Tap", &TClickForm::fgButton1Tap);
    }
    std::string ClassName() const override { return "TClickForm"; }
    void Loaded() override {
        fgLabel1 = &rtl::Field<ui::TfgLabel>(*this, "fgLabel1");
        fgButton1 = &rtl::Field<ui::TfgButton>(*this, "fgButton1");
    }

    ui::TfgLabel* fgLabel1 = nullptr;
    ui::TfgButton* fgButton1 = nullptr;
    int taps = 0;

    void fgButton1Tap(rtl::TComponent*) {
        ++taps;
        fgLabel1->Text = "Нажато: " + std::to_string(taps);
    }
};

std::string SnapshotPath(const std::string& name) {
    std::filesystem::create_directories(NOLVIRA_GUI_SNAPSHOTS);
    const std::string path = std::string(NOLVIRA_GUI_SNAPSHOTS) + "/" + name;
    std::filesystem::remove(path);
    return path;
}

class GtkBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        TVirtualDisplay& display = TVirtualDisplay::Shared();
        if (!display.Ok()) GTEST_SKIP() << display.Reason();
        for (const char* tool : {"xdotool", "import"})
            if (!ToolExists(tool)) GTEST_SKIP() << tool << " is not installed (packages xdotool, imagemagick)";
        auto owned = ui::gtk::CreateGtkBackend(ui::gtk::TGtkBackendOptions{Title});
        backend = static_cast<ui::gtk::TGtkBackend*>(owned.get());
        app = std::make_unique<ui::TfgApplication>(std::move(owned));
        app->Initialize();
    }
    void TearDown() override { app.reset(); }

    std::unique_ptr<ui::TfgApplication> app;
    ui::gtk::TGtkBackend* backend = nullptr;
};

TEST_F(GtkBackendTest, ARealClickReachesTheButtonHandler) {
    TClickForm* form = nullptr;
    app->CreateForm(form);
    const std::string snapshot = SnapshotPath("click-form.png");

    TGuiDriver driver(*backend);
    driver.Run(*app, [&] {
        const unsigned long window = driver.WaitForWindow(Title);
        if (!window) return;
        if (!driver.Click(window, [&]() -> const ui::TfgControl* { return form ? form->fgButton1 : nullptr; })) return;
        if (!driver.WaitFor("the button's handler", [&] { return form->taps > 0; })) return;
        if (!driver.WaitForPaint()) return;
        driver.Snapshot(window, snapshot);
    });

    ASSERT_EQ(driver.Failure(), "");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->taps, 1);
    EXPECT_EQ(form->fgLabel1->Text, "Нажато: 1");
    auto size = PngSize(snapshot);
    ASSERT_TRUE(size.has_value()) << snapshot << " is not a PNG picture";
    EXPECT_GE(size->first, 375u);
    EXPECT_GE(size->second, 667u);
}

}  // namespace
}  // namespace uitest
