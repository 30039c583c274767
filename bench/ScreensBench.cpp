// The road of one check as the user feels it, on the shipped reference database, headless:
// from the tap on "Рассчитать" to the report loaded in the web view (the four example drugs, and
// twenty drugs of the register), and from a change of the search text to the results shown.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "data/Unit2_DT.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Paths.h"
#include "platform/ui/UI.h"
#include "screens/Startup.h"
#include "screens/Unit1.h"
#include "screens/Unit3.h"

namespace {

// A run of the application in a documents folder of its own, with a clock the benchmark moves
// past the search screen's throttle.
class Run {
public:
    Run() {
        folder_ = std::filesystem::temp_directory_path() / ("nolvira-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        setenv("NOLVIRA_DOCUMENTS", folder_.c_str(), 1);
        rtl::TFile::WriteAllText(rtl::TPath::Combine(folder_.string(), "key1.txt"), "key\n");
        rtl::SetClock([this] { return clock_; });
        app_ = std::make_unique<ui::TfgApplication>();
        app_->Initialize();
        screens::CreateStartupForms(*app_);
        app_->FinishLaunching();
        app_->ProcessEvents();
    }
    ~Run() {
        app_->ProcessUntil([] { return TForm1::ChecksRunning() == 0 && TForm3::SearchesRunning() == 0; });
        app_.reset();
        DataModule2 = nullptr;
        rtl::SetClock({});
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    ui::TfgApplication& App() { return *app_; }
    void Advance(int ms) { clock_ += std::chrono::milliseconds(ms); }

    // "Рассчитать" on the list page, and the wait until the report is in the web view.
    void CalculateAndWait() {
        Form1->fgButton1->PerformTap();
        app_->ProcessUntil([] { return TForm1::ChecksRunning() == 0; });
        app_->ProcessEvents();
    }

private:
    std::filesystem::path folder_;
    std::unique_ptr<ui::TfgApplication> app_;
    rtl::TDateTime clock_{std::chrono::milliseconds(1'700'000'000'000)};
};

void CalculateLoop(benchmark::State& state, Run& run) {
    run.CalculateAndWait();  // the first check also writes the database copy and connects
    for (auto _ : state) {
        state.PauseTiming();
        Form1->fgButton5->PerformTap();  // "Изменить": back to the list
        state.ResumeTiming();
        run.CalculateAndWait();
    }
    if (Form1->TMSText1.find("</body> </html>") == std::string::npos) state.SkipWithError("no report");
    state.counters["working_list"] = DataModule2->strf1_1Groop->Count();
}

void BM_CalculateExampleDrugs(benchmark::State& state) {
    Run run;
    Form1->fgButton2->PerformTap();  // "Очистить": the four example drugs
    CalculateLoop(state, run);
}

void BM_CalculateTwentyDrugs(benchmark::State& state) {
    Run run;
    Form1->fgButton2->PerformTap();
    {
        std::lock_guard lock(DataModule2->DatabaseLock());
        dac::TLiteQuery& q = *DataModule2->LQfree1;
        q.Close();
        q.SQL().Clear();
        q.SQL().Add("select distinct replace([mnn_lo], ' + ', '+') from [grls_main3] order by [id] limit 20");
        q.Open();
        DataModule2->strf1_1noGroop->Clear();
        for (int i = 0; i < q.RecordCount(); ++i) {
            DataModule2->strf1_1noGroop->Add(q.Fields(0).AsString());
            q.Next();
        }
    }
    Form1->fgCollectionView1->ReloadItems();
    Form1->UpdateCalculateButton();
    CalculateLoop(state, run);
}

void BM_SearchTextChangeToResults(benchmark::State& state) {
    Run run;
    Form1->fgNavigationBar1->PerformActionButtonTap(0);
    const char* texts[] = {"амиод", "калет", "гидро"};
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        run.Advance(1000);  // past the throttle
        const char* text = texts[turn++ % 3];
        state.ResumeTiming();
        Form3->Edit1->PerformTextChange(text);
        run.App().ProcessUntil([] { return TForm3::SearchesRunning() == 0; });
        run.App().ProcessEvents();
    }
    if (Form3->cou == 0) state.SkipWithError("no results");
}

}  // namespace

BENCHMARK(BM_CalculateExampleDrugs)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CalculateTwentyDrugs)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchTextChangeToResults)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
