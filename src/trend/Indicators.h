#pragma once
// The indicators drawn over and under the candles of a trend window: six
// moving averages of the close values and a two-period oscillator of their
// changes, one entry per record, in 32-bit floats. They are computed once
// per load, never per paint.

#include <array>
#include <vector>

namespace cf {

class IDataFile;
class TDataFile;

inline constexpr std::array<int, 6> kMaPeriods{5, 10, 30, 60, 120, 240};
inline constexpr std::array<int, 2> kRsiPeriods{5, 10};

struct TIndicators {
    std::array<std::vector<float>, 6> MA;   // by kMaPeriods, oldest first
    std::array<std::vector<float>, 2> RSI;  // by kRsiPeriods, oldest first
    // Empties every array (the capacity stays for the next load).
    void Clear();
};

// Moving averages: a running 32-bit sum S of the closes; while fewer than p
// closes are summed the average is S / (i + 1), after that the close p
// places back leaves the sum and the average is S / p.
// Oscillator: with d the close differences, smoothed up and down moves
// up := (max(d, 0) + (p - 1) up) / p, down likewise, r := up / (up + down)
// (0 when both are 0), out := r 100 / 3 + out' 2 / 3 from out[0] = 50; all
// zero with fewer than 2 records.
void CalcIndicators(const IDataFile& df, TIndicators& out);
void CalcIndicators(const TDataFile& df, TIndicators& out);

// The same from the close values themselves (oldest first).
void CalcIndicators(const std::vector<float>& closes, TIndicators& out);

}  // namespace cf
