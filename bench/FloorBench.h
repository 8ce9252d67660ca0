#pragma once
// The floor every benchmark of a pass over the history is measured against:
// copying 512 KiB from one buffer to another. Included by a benchmark
// program, it registers BM_Floor_Memcpy there.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace cf::bench {

inline void BM_Floor_Memcpy(benchmark::State& state) {
    const std::size_t bytes = 512 * 1024;
    std::vector<char> from(bytes, 'x'), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Floor_Memcpy);

}  // namespace cf::bench
