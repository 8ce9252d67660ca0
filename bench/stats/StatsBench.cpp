// The statistics passes on a deterministic 10000-draw history, against the
// floor of copying about the bytes a pass reads and writes.
//   BM_Floor_Memcpy                         512 KiB from one buffer to another
//   BM_BuildHmSeries/<selection>            a rebuild with the selection already compiled (after a new draw)
//   BM_CompileSelection/5star_all_100000    compiling 100000 five-digit texts never seen before
//   BM_BuildHzSeries, BM_BuildKdSeries, BM_BuildYlSeries
//   BM_GetNum/<count>                       the cold digits of the newest draws
// The counter aux_bytes is what a data file holds besides its records and
// DQS, from the containers' capacities.

#include "FloorBench.h"
#include "history/DemoHistory.h"
#include "history/HisManager.h"
#include "stats/DataFile.h"
#include "stats/TxSetting.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const cf::THisManager& history() {
    static cf::THisManager his = [] {
        cf::THisManager h(std::filesystem::temp_directory_path() / "cf-bench-stats-unused");
        cf::fillDemoHistory(h, 10000);
        return h;
    }();
    return his;
}

std::string padded(int value, int digits) {
    std::string s = std::to_string(value);
    return std::string(static_cast<std::size_t>(digits) - s.size(), '0') + s;
}

cf::TStrings allNumbers(int digits) {
    int size = 1;
    for (int i = 0; i < digits; ++i) size *= 10;
    cf::TStrings lines;
    lines.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) lines.push_back(padded(i, digits));
    return lines;
}

// The 271 three-digit numbers that hold a 7.
cf::TStrings group271() {
    cf::TStrings lines;
    for (const std::string& s : allNumbers(3))
        if (s.find('7') != std::string::npos) lines.push_back(s);
    return lines;
}

void BM_BuildHmSeries(benchmark::State& state, int stars, int way, cf::TStrings lines) {
    cf::TDataFile df(history());
    df.BuildHmSeries(stars, way, lines);
    for (auto _ : state) {
        df.RefreshHmSeries();
        benchmark::DoNotOptimize(df.iWjPer());
    }
    state.counters["records"] = df.RecordCount();
    state.counters["aux_bytes"] = static_cast<double>(df.AuxHeapBytes());
}
BENCHMARK_CAPTURE(BM_BuildHmSeries, 1star, 1, 3, cf::TStrings{"0358"});
BENCHMARK_CAPTURE(BM_BuildHmSeries, 2star_direct_100, 2, 1, allNumbers(2));
BENCHMARK_CAPTURE(BM_BuildHmSeries, 3star_group_271, 3, 3, group271());
BENCHMARK_CAPTURE(BM_BuildHmSeries, 5star_all_100000, 5, 0, allNumbers(5));

void BM_CompileSelection(benchmark::State& state, int stars, cf::TStrings lines) {
    for (auto _ : state) {
        cf::TNumberSet set;
        set.Assign(stars, lines);
        benchmark::DoNotOptimize(set.ContainsIndex(12345));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK_CAPTURE(BM_CompileSelection, 5star_all_100000, 5, allNumbers(5));

void BM_BuildHzSeries(benchmark::State& state, int stars, int way, int sum) {
    cf::TDataFile df(history());
    for (auto _ : state) {
        df.BuildHzSeries(stars, way, sum);
        benchmark::DoNotOptimize(df.iWjPer());
    }
}
BENCHMARK_CAPTURE(BM_BuildHzSeries, 3star, 3, 1, 13);

void BM_BuildKdSeries(benchmark::State& state, int stars, int way, int span) {
    cf::TDataFile df(history());
    for (auto _ : state) {
        df.BuildKdSeries(stars, way, span);
        benchmark::DoNotOptimize(df.iWjPer());
    }
}
BENCHMARK_CAPTURE(BM_BuildKdSeries, 3star, 3, 1, 5);

void BM_BuildYlSeries(benchmark::State& state, int stars, int way, int b) {
    cf::TDataFile df(history());
    for (auto _ : state) {
        df.BuildYlSeries(stars, way, b);
        benchmark::DoNotOptimize(df.iWjPer());
    }
    state.counters["records"] = df.RecordCount();
}
BENCHMARK_CAPTURE(BM_BuildYlSeries, 5star_b1, 5, 0, 1);
BENCHMARK_CAPTURE(BM_BuildYlSeries, 5star_b100, 5, 0, 100);

void BM_GetNum(benchmark::State& state) {
    cf::TTxSetting tx(history());
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        tx.GetNum(count, 5);
        benchmark::DoNotOptimize(tx.SLNumW.data());
    }
}
BENCHMARK(BM_GetNum)->Arg(10)->Arg(10000);

}  // namespace
