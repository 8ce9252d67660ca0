#include "stats/PercentText.h"

#include <cmath>
#include <cstdio>

namespace cf {

std::string FormatPic1(double value) {
    if (!std::isfinite(value)) return "0";
    // Tenths, halves away from zero; a tiny nudge keeps 12.35 (stored as
    // 12.3499999...) rounding the way it reads.
    const double tenths = std::round(value * 10.0 + (value >= 0 ? 1e-9 : -1e-9));
    if (tenths == 0) return "0";
    const bool negative = tenths < 0;
    const long long t = static_cast<long long>(std::fabs(tenths));
    std::string out = negative ? "-" : "";
    if (t / 10 != 0) out += std::to_string(t / 10);
    if (t % 10 != 0) out += "." + std::to_string(t % 10);
    return out;
}

}  // namespace cf
