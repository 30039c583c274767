// Soak: 1000 checks of the example drugs in one process, as the user makes them ("Рассчитать",
// the report, "Изменить", again), with the heap in use measured through glibc's mallinfo2 after
// 10, 100, 500 and 1000 checks. A heap that grows with the number of checks is a leak even when
// every allocation is freed at exit (which LeakSanitizer would not report).
//
//   soak_bench [--checks=N]        (default 1000)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "BenchRun.h"

namespace {

int checks = 1000;

// Bytes the program holds: the main arena's and the other arenas' blocks in use plus the blocks
// mapped on their own.
double HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd);
}

double PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

void BM_SoakChecksOfTheExampleDrugs(benchmark::State& state) {
    bench::TDocuments documents;
    for (auto _ : state) {
        bench::TAppRun run;
        Form1->fgButton2->PerformTap();  // "Очистить": the four example drugs
        std::map<int, double> heap;
        std::string first;
        for (int i = 1; i <= checks; ++i) {
            if (!run.CalculateAndWait()) {
                state.SkipWithError("a check gave no report");
                return;
            }
            if (i == 1) first = Form1->TMSText1;
            if (Form1->TMSText1 != first) {
                state.SkipWithError("a later report differs from the first");
                return;
            }
            Form1->fgButton5->PerformTap();  // "Изменить"
            run.App().ProcessEvents();
            // The headless backend keeps a record of what it was asked to show, for tests; it is
            // no part of the program, which on screen runs the GTK backend.
            run.App().Headless()->Clear();
            if (i == 10 || i == 100 || i == 500 || i == checks) heap[i] = HeapInUse();
        }
        state.counters["heap_kib_10"] = heap[10] / 1024;
        state.counters["heap_kib_100"] = heap[100] / 1024;
        state.counters["heap_kib_500"] = heap[500] / 1024;
        state.counters["heap_kib_last"] = heap[checks] / 1024;
        // Growth per check from the 100th on, when every cache has filled.
        state.counters["growth_b_per_check"] = (heap[checks] - heap[100]) / (checks - 100);
        state.counters["checks"] = checks;
    }
    state.counters["peak_rss_kib"] = PeakRssKiB();
}

BENCHMARK(BM_SoakChecksOfTheExampleDrugs)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--checks=", 9) == 0) checks = std::max(101, std::atoi(argv[i] + 9));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
