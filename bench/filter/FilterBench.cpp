// The number filter's generation.
//   BM_Filter/5star_all    every 5-digit number through every test (banker digits, kill
//                          digits, span and sum sets) with all 100000 kept: the
//                          599,999-character text (target: 5 ms)
//   BM_Filter/5star_direct the same in direct mode with a few digits per column

#include "filter/NumberFilter.h"

#include <benchmark/benchmark.h>

namespace {

void BM_Filter(benchmark::State& state, bool direct) {
    cf::TFilterChoices choices;
    choices.stars = 5;
    choices.direct = direct;
    choices.bankers.fill(direct ? cf::DigitMask("13579") : cf::kAllDigits);
    // Every test in use: nothing killed, no span or sum excluded but each one tested.
    choices.kill = 0;
    choices.spanInclude = false;
    choices.spans = 0;
    choices.sumInclude = true;
    choices.sums = ~std::uint64_t(0);
    std::size_t size = 0;
    for (auto _ : state) {
        const cf::TFilterResult r = cf::GenerateNumbers(choices);
        size = r.text.size();
        benchmark::DoNotOptimize(r.text.data());
    }
    state.counters["chars"] = double(size);
}
BENCHMARK_CAPTURE(BM_Filter, 5star_all, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, 5star_direct, true)->Unit(benchmark::kMillisecond);

}  // namespace
