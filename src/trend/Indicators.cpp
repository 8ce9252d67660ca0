#include "trend/Indicators.h"

#include "stats/DataFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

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

// Every step is a single 32-bit operation, rounded as such, exactly as the
// definitions read; nothing is reassociated or fused. What makes it fast is
// the arrangement: the running values of all periods advance side by side
// in one pass (the smoothing of the oscillator is a chain of dependent
// divisions, and the moving sums fill the time it waits), four of the
// oscillator's divisions go into one vector division, and the averages are
// divided out in a second, vectorised pass.

using v4f = float __attribute__((vector_size(16)));

constexpr std::size_t kP0 = 5, kP1 = 10, kP2 = 30, kP3 = 60, kP4 = 120, kP5 = 240;
static_assert(kMaPeriods[0] == kP0 && kMaPeriods[1] == kP1 && kMaPeriods[2] == kP2 && kMaPeriods[3] == kP3 &&
              kMaPeriods[4] == kP4 && kMaPeriods[5] == kP5);
static_assert(kRsiPeriods[0] == 5 && kRsiPeriods[1] == 10);

// The oscillators of both periods: the smoothed up and down moves as
// (up5, down5, up10, down10) and the outputs as (r5, r10, r5, r10).
struct TOscState {
    v4f move = {0, 0, 0, 0};
    v4f out = {50, 50, 50, 50};

    void step(float d) {
        const float g = d > 0.0f ? d : 0.0f;
        const float l = -d > 0.0f ? -d : 0.0f;
        const v4f q = {4, 4, 9, 9};
        const v4f p = {5, 5, 10, 10};
        const v4f gl = {g, l, g, l};
        move = (gl + q * move) / p;
        const v4f sum = move + __builtin_shufflevector(move, move, 1, 0, 3, 2);
        const v4f zero = {0, 0, 0, 0};
        const v4f r = sum == zero ? zero : move / sum;
        const v4f r2 = __builtin_shufflevector(r, r, 0, 2, 0, 2);
        const v4f hundred = {100, 100, 100, 100}, two = {2, 2, 2, 2}, three = {3, 3, 3, 3};
        out = r2 * hundred / three + out * two / three;
    }
};

// Divides the running sums of one period into averages: the first p by the
// count so far, the rest by p.
void divideSums(float* a, std::size_t n, std::size_t p) {
    const std::size_t head = std::min(p, n);
    for (std::size_t j = 0; j < head; ++j) a[j] = a[j] / static_cast<float>(j + 1);
    const float fp = static_cast<float>(p);
    const v4f vp = {fp, fp, fp, fp};
    std::size_t j = head;
    for (; j + 4 <= n; j += 4) {
        v4f v;
        std::memcpy(&v, a + j, sizeof v);
        v = v / vp;
        std::memcpy(a + j, &v, sizeof v);
    }
    for (; j < n; ++j) a[j] = a[j] / fp;
}

void calc(const float* x, std::size_t n, TIndicators& out) {
    for (auto& a : out.MA) a.resize(n);
    for (auto& a : out.RSI) a.assign(n, 0.0f);
    if (n == 0) return;
    float* m0 = out.MA[0].data();
    float* m1 = out.MA[1].data();
    float* m2 = out.MA[2].data();
    float* m3 = out.MA[3].data();
    float* m4 = out.MA[4].data();
    float* m5 = out.MA[5].data();
    float* o0 = out.RSI[0].data();
    float* o1 = out.RSI[1].data();

    // Running sums, stored where the averages go. Before a period is full
    // nothing leaves its sum.
    float s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0;
    const std::size_t head = std::min(n, kP5);
    for (std::size_t i = 0; i < head; ++i) {
        const float xi = x[i];
        s0 = s0 + xi;
        if (i >= kP0) s0 = s0 - x[i - kP0];
        s1 = s1 + xi;
        if (i >= kP1) s1 = s1 - x[i - kP1];
        s2 = s2 + xi;
        if (i >= kP2) s2 = s2 - x[i - kP2];
        s3 = s3 + xi;
        if (i >= kP3) s3 = s3 - x[i - kP3];
        s4 = s4 + xi;
        if (i >= kP4) s4 = s4 - x[i - kP4];
        s5 = s5 + xi;
        m0[i] = s0;
        m1[i] = s1;
        m2[i] = s2;
        m3[i] = s3;
        m4[i] = s4;
        m5[i] = s5;
    }

    if (n >= 2) {
        TOscState osc;
        o0[0] = 50;
        o1[0] = 50;
        std::size_t i = 1;
        for (; i < head; ++i) {
            osc.step(x[i] - x[i - 1]);
            o0[i] = osc.out[0];
            o1[i] = osc.out[1];
        }
        for (; i < n; ++i) {
            const float xi = x[i];
            osc.step(xi - x[i - 1]);
            s0 = s0 + xi;
            s0 = s0 - x[i - kP0];
            s1 = s1 + xi;
            s1 = s1 - x[i - kP1];
            s2 = s2 + xi;
            s2 = s2 - x[i - kP2];
            s3 = s3 + xi;
            s3 = s3 - x[i - kP3];
            s4 = s4 + xi;
            s4 = s4 - x[i - kP4];
            s5 = s5 + xi;
            s5 = s5 - x[i - kP5];
            m0[i] = s0;
            m1[i] = s1;
            m2[i] = s2;
            m3[i] = s3;
            m4[i] = s4;
            m5[i] = s5;
            o0[i] = osc.out[0];
            o1[i] = osc.out[1];
        }
    }

    divideSums(m0, n, kP0);
    divideSums(m1, n, kP1);
    divideSums(m2, n, kP2);
    divideSums(m3, n, kP3);
    divideSums(m4, n, kP4);
    divideSums(m5, n, kP5);
}

}  // namespace

void CalcIndicators(const std::vector<float>& closes, TIndicators& out) {
    calc(closes.data(), closes.size(), out);
}

}  // namespace cf
