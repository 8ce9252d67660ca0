#pragma once
// A deterministic made-up history for demos, benchmarks and tests: draws
// numbered day by day (yyyymmdd + a three-digit sequence, 120 a day) with
// pseudo-random digits from a fixed seed.

#include <cstdint>
#include <string>
#include <vector>

namespace cf {

struct DemoDraw {
    std::string issue;
    std::string number;
};

// count draws, oldest first, the first on 2018-01-01 with sequence 001
// (every later day follows the calendar). Same seed, same draws.
std::vector<DemoDraw> makeDemoDraws(int count, std::uint32_t seed = 1);

class THisManager;
// Fills an empty history with makeDemoDraws(count, seed) (not saved).
void fillDemoHistory(THisManager& his, int count, std::uint32_t seed = 1);

}  // namespace cf
