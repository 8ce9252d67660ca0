#include "trend/Indicators.h"

#include "stats/DataFile.h"

#include <algorithm>
#include <cstddef>

namespace cf {

void TIndicators::Clear() {
    for (auto& a : MA) a.clear();
    for (auto& a : RSI) a.clear();
}

void CalcIndicators(const IDataFile& df, TIndicators& out) {
    CalcIndicators(df.GetCloseData(), out);
}

void CalcIndicators(const TDataFile& df, TIndicators& out) {
    CalcIndicators(static_cast<const IDataFile&>(df), out);
}

namespace {

// Every step is a single 32-bit operation, rounded as such; the loops are
// arranged so that the independent running values of the different periods
// advance side by side (the sums and the smoothing are sequential by nature,
// one rounding after the other).

void movingAverages(const std::vector<float>& x, TIndicators& out) {
    const std::size_t n = x.size();
    for (auto& a : out.MA) a.resize(n);
    if (n == 0) return;
    // The running sums of all six periods, stored where the averages go.
    float s[6] = {0, 0, 0, 0, 0, 0};
    float* sum[6];
    for (int k = 0; k < 6; ++k) sum[k] = out.MA[static_cast<std::size_t>(k)].data();
    std::size_t i = 0;
    // Before a period is full nothing leaves its sum.
    for (int k = 0; k <= 6; ++k) {
        const std::size_t full = k < 6 ? std::min<std::size_t>(static_cast<std::size_t>(kMaPeriods[static_cast<std::size_t>(k)]), n) : n;
        for (; i < full; ++i) {
            const float xi = x[i];
            for (int j = 0; j < k; ++j) {
                s[j] = s[j] + xi;
                s[j] = s[j] - x[i - static_cast<std::size_t>(kMaPeriods[static_cast<std::size_t>(j)])];
                sum[j][i] = s[j];
            }
            for (int j = k; j < 6; ++j) {
                s[j] = s[j] + xi;
                sum[j][i] = s[j];
            }
        }
    }
    for (int k = 0; k < 6; ++k) {
        const std::size_t p = static_cast<std::size_t>(kMaPeriods[static_cast<std::size_t>(k)]);
        float* a = sum[k];
        const std::size_t head = std::min(p, n);
        for (std::size_t j = 0; j < head; ++j) a[j] = a[j] / static_cast<float>(j + 1);
        const float fp = static_cast<float>(p);
        for (std::size_t j = head; j < n; ++j) a[j] = a[j] / fp;
    }
}

void oscillators(const std::vector<float>& x, TIndicators& out) {
    const std::size_t n = x.size();
    for (auto& a : out.RSI) a.assign(n, 0.0f);
    if (n < 2) return;
    float* o0 = out.RSI[0].data();
    float* o1 = out.RSI[1].data();
    constexpr float p0 = static_cast<float>(kRsiPeriods[0]), p1 = static_cast<float>(kRsiPeriods[1]);
    constexpr float q0 = p0 - 1, q1 = p1 - 1;
    // d[0] = 0: both smoothed moves start at 0 and the first entry is 50.
    float up0 = 0, down0 = 0, up1 = 0, down1 = 0;
    float r0 = 50, r1 = 50;
    o0[0] = 50;
    o1[0] = 50;
    for (std::size_t i = 1; i < n; ++i) {
        const float d = x[i] - x[i - 1];
        const float g = std::max(d, 0.0f);
        const float l = std::max(-d, 0.0f);
        up0 = (g + q0 * up0) / p0;
        down0 = (l + q0 * down0) / p0;
        up1 = (g + q1 * up1) / p1;
        down1 = (l + q1 * down1) / p1;
        const float t0 = up0 + down0, t1 = up1 + down1;
        const float v0 = t0 == 0 ? 0.0f : up0 / t0;
        const float v1 = t1 == 0 ? 0.0f : up1 / t1;
        r0 = v0 * 100 / 3 + r0 * 2 / 3;
        r1 = v1 * 100 / 3 + r1 * 2 / 3;
        o0[i] = r0;
        o1[i] = r1;
    }
}

}  // namespace

void CalcIndicators(const std::vector<float>& closes, TIndicators& out) {
    movingAverages(closes, out);
    oscillators(closes, out);
}

}  // namespace cf
