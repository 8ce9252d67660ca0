// Loading a large "Data.db" and walking every record.
//   BM_LoadHis/1000000: LoadHis of a 1,000,000-record file (18 MB)
//   BM_WalkAll/1000000: getRec for every record, touching its fields

#include "history/DemoHistory.h"
#include "history/HisManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

// Keeps a history of count records in a temporary directory named by count. A file from an earlier
// run is reused when it loads with exactly count records; otherwise a fresh demo history is
// written.
struct BigHistory {
    std::filesystem::path dir;
    explicit BigHistory(int count) {
        dir = std::filesystem::temp_directory_path() / ("cf-bench-history-" + std::to_string(count));
        std::filesystem::create_directories(dir);
        cf::THisManager his(dir);
        his.LoadHis();
        if (his.getCount() != count) {
            cf::THisManager fresh(dir);
            cf::fillDemoHistory(fresh, count, 1);
            fresh.Save();
        }
    }
};

const BigHistory& bigHistory() {
    // Built on first use and shared by both benchmarks; the directory is left in place for later
    // runs.
    static BigHistory h(1000000);
    return h;
}

void BM_LoadHis(benchmark::State& state) {
    const auto& big = bigHistory();
    for (auto _ : state) {
        cf::THisManager his(big.dir);
        his.LoadHis();
        benchmark::DoNotOptimize(his.getCount());
    }
    // Counts 18 bytes per record, so 1,000,000 records make the 18 MB file.
    state.SetBytesProcessed(state.iterations() * std::int64_t(state.range(0)) * 18);
}
BENCHMARK(BM_LoadHis)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_WalkAll(benchmark::State& state) {
    // The load is outside the timed loop, so only the walk is measured.
    cf::THisManager his(bigHistory().dir);
    his.LoadHis();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        const int n = his.getCount();
        for (int i = 0; i < n; ++i) {
            const cf::TDrawRec* r = his.getRec(i);
            // Summing two fields of each record keeps the reads from being optimized away.
            sum += static_cast<unsigned char>(r->hm[4]) + r->qsLen;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * his.getCount());
}
BENCHMARK(BM_WalkAll)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
