#pragma once
// The application as the program starts it, headless, on the shipped reference database, in a
// documents folder of its own (with the guide's marker, so that the main screen comes first).
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "data/Unit2_DT.h"
#include "platform/rtl/Paths.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/UI.h"
#include "screens/Startup.h"
#include "screens/Unit1.h"
#include "screens/Unit3.h"

namespace bench {

class TDocuments {
public:
    TDocuments() {
        path_ = std::filesystem::temp_directory_path() / ("nolvira-bench-docs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        setenv("NOLVIRA_DOCUMENTS", path_.c_str(), 1);
        rtl::TFile::WriteAllText((path_ / "key1.txt").string(), "key\n");
    }
    ~TDocuments() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

class TAppRun {
public:
    TAppRun() {
        app_ = std::make_unique<ui::TfgApplication>();
        app_->Initialize();
        screens::CreateStartupForms(*app_);
        app_->FinishLaunching();
        app_->ProcessEvents();
    }
    ~TAppRun() {
        app_->ProcessUntil([] { return TForm1::ChecksRunning() == 0 && TForm3::SearchesRunning() == 0; });
        app_.reset();
        DataModule2 = nullptr;
    }
    TAppRun(const TAppRun&) = delete;
    TAppRun& operator=(const TAppRun&) = delete;

    ui::TfgApplication& App() { return *app_; }

    // "Рассчитать", and the wait until the report is in the web view.
    bool CalculateAndWait() {
        if (!Form1->fgButton1->PerformTap()) return false;
        app_->ProcessUntil([] { return TForm1::ChecksRunning() == 0; }, std::chrono::seconds(60));
        app_->ProcessEvents();
        return Form1->TMSText1.find("</body> </html>") != std::string::npos;
    }

private:
    std::unique_ptr<ui::TfgApplication> app_;
};

}  // namespace bench
