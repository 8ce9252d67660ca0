// The indicators against a plain reference written straight from their
// definitions (one period at a time, from GetCloseDiff), to the bit.

#include "TrendTestUtil.h"
#include "trend/Indicators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace cf;
using cf::test::TSeriesFixture;

namespace {

// Keeps a running float sum: for the first p entries it divides by the count so far, and after
// that it subtracts the value leaving the window and divides by p. With x = {2, 4, 6} and p = 2
// this gives 2/1 = 2, then 6/2 = 3, then (12 - 2)/2 = 5. A p of 0 or an empty input gives an empty
// result.
std::vector<float> referenceMa(const std::vector<float>& x, int p) {
    std::vector<float> out;
    if (p == 0 || x.empty()) return out;
    float s = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        // Each step is its own float operation in a fixed order, because sameBits compares bit for
        // bit and a different order or a wider accumulator could round differently.
        s = s + x[i];
        if (static_cast<int>(i) < p) {
            out.push_back(s / static_cast<float>(i + 1));
        } else {
            s = s - x[i - static_cast<std::size_t>(p)];
            out.push_back(s / static_cast<float>(p));
        }
    }
    return out;
}

// Smooths the up and down moves with weight 1/p, then blends the up share times 100 as one third
// of the new value with two thirds of the previous one, starting from 50. With d = {0, 2} and p =
// 2: up = (2 + 0)/2 = 1, down = 0, r = 1, so out[1] = 100/3 + 50·2/3 ≈ 66.67. With fewer than two
// diffs or p ≤ 1 every entry stays 0.
std::vector<float> referenceRsi(const std::vector<float>& d, int p) {
    std::vector<float> out(d.size(), 0.0f);
    if (d.size() < 2 || p <= 1) return out;
    float up = std::max(d[0], 0.0f);
    float down = std::max(-d[0], 0.0f);
    out[0] = 50;
    for (std::size_t i = 1; i < d.size(); ++i) {
        up = (std::max(d[i], 0.0f) + static_cast<float>(p - 1) * up) / static_cast<float>(p);
        down = (std::max(-d[i], 0.0f) + static_cast<float>(p - 1) * down) / static_cast<float>(p);
        // When up + down is 0, r is taken as 0 instead of dividing by zero, so a series that never
        // moves decays from 50 by two thirds per step.
        const float r = up + down == 0 ? 0.0f : up / (up + down);
        out[i] = r * 100.0f / 3.0f + out[i - 1] * 2.0f / 3.0f;
    }
    return out;
}

::testing::AssertionResult sameBits(const std::vector<float>& got, const std::vector<float>& want) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << "size " << got.size() << " instead of " << want.size();
    for (std::size_t i = 0; i < got.size(); ++i)
        if (std::memcmp(&got[i], &want[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "entry " << i << ": " << got[i] << " instead of " << want[i];
    return ::testing::AssertionSuccess();
}

// SCOPED_TRACE adds the series name to every failure below; the closes feed the averages and the
// close differences feed the oscillator.
void expectMatchesReference(const TDataFile& df, const std::string& what) {
    SCOPED_TRACE(what);
    TIndicators ind;
    CalcIndicators(df, ind);
    const std::vector<float> closes = df.GetCloseData();
    const std::vector<float> diffs = df.GetCloseDiff();
    for (std::size_t k = 0; k < kMaPeriods.size(); ++k)
        EXPECT_TRUE(sameBits(ind.MA[k], referenceMa(closes, kMaPeriods[k]))) << "MA " << kMaPeriods[k];
    for (std::size_t k = 0; k < kRsiPeriods.size(); ++k)
        EXPECT_TRUE(sameBits(ind.RSI[k], referenceRsi(diffs, kRsiPeriods[k]))) << "RSI " << kRsiPeriods[k];
}

}  // namespace

TEST(Indicators, MatchTheReferenceOnLongSeries) {
    TSeriesFixture f(10000, 3);
    const std::pair<const char*, std::function<void(TDataFile&)>> builds[] = {
        {"1 star, three digits", [](TDataFile& d) { d.BuildHmSeries(1, 3, {"035"}); }},
        {"1 star, one digit", [](TDataFile& d) { d.BuildHmSeries(1, 1, {"7"}); }},
        {"3 stars, 100 numbers",
         [](TDataFile& d) {
             TStrings lines;
             // Dropping the leading 1 zero-pads to three digits: i = 0 gives "000", i = 10 gives
             // "010", i = 990 gives "990", which makes 100 numbers.
             for (int i = 0; i < 1000; i += 10) lines.push_back(std::to_string(1000 + i).substr(1));
             d.BuildHmSeries(3, 2, lines);
         }},
        {"sum, 2 stars", [](TDataFile& d) { d.BuildHzSeries(2, 2, 9); }},
        {"omission trend, 5 stars", [](TDataFile& d) { d.BuildYlSeries(5, 0, 3); }},
        {"5 stars, one number (never falls)", [](TDataFile& d) { d.BuildHmSeries(5, 0, {"12345"}); }},
    };
    // Each build replaces the fixture's series, so every kind is checked in turn on the same
    // history.
    for (const auto& [name, build] : builds) {
        build(f.df);
        expectMatchesReference(f.df, name);
    }
}

TEST(Indicators, MatchTheReferenceAroundThePeriods) {
    // Lengths around the periods, where the averages change from the count
    // so far to the period and the oscillator starts.
    for (int count : {1, 2, 3, 5, 6, 11, 239, 240, 241, 250}) {
        std::vector<std::string> numbers;
        // (i * 7) % 3 is 0 exactly when i is a multiple of 3, so draws 0, 3, 6, … put 5 in 万 and
        // the one-digit series on 5 mixes hits and misses.
        for (int i = 0; i < count; ++i) numbers.push_back((i * 7) % 3 == 0 ? "50000" : "10000");
        TSeriesFixture f(numbers);
        f.df.BuildHmSeries(1, 1, {"5"});
        // Guards that the series really has count records before the comparison relies on it.
        ASSERT_EQ(f.df.RecordCount(), count);
        expectMatchesReference(f.df, std::to_string(count) + " records");
    }
}

TEST(Indicators, FlatSeriesAndEmptySeries) {
    // Every draw a hit with no up-step: the value never moves, the
    // oscillator decays from 50 with up + down = 0.
    TSeriesFixture flat(std::vector<std::string>(300, "12345"));
    // All ten digits are chosen at one position, so every draw is a hit.
    flat.df.BuildHmSeries(1, 1, {"0123456789"});
    expectMatchesReference(flat.df, "flat");
    TIndicators ind;
    CalcIndicators(flat.df, ind);
    EXPECT_EQ(ind.MA[5].back(), 50.0f);
    EXPECT_EQ(ind.RSI[0][0], 50.0f);
    // The second entry is 0·100/3 + 50·2/3, because r is 0 when up + down = 0.
    EXPECT_EQ(ind.RSI[0][1], 50.0f * 2 / 3);
    // Shrinking by two thirds per step over 300 entries ends far below 1e-30.
    EXPECT_LT(ind.RSI[1].back(), 1e-30f);

    // No records: every array empty; one record: averages of it, oscillator 0.
    TSeriesFixture none(std::vector<std::string>{});
    CalcIndicators(none.df, ind);
    for (const auto& a : ind.MA) EXPECT_TRUE(a.empty());
    for (const auto& a : ind.RSI) EXPECT_TRUE(a.empty());
    TSeriesFixture one(std::vector<std::string>{"50000"});
    one.df.BuildHmSeries(1, 1, {"5"});
    CalcIndicators(one.df, ind);
    EXPECT_EQ(ind.MA[0], std::vector<float>{59.0f});
    // With a single difference the reference returns one zero, matching the d.size() < 2 case.
    EXPECT_EQ(ind.RSI[1], std::vector<float>{0.0f});

    // Clear must leave the arrays empty even after a non-empty run.
    ind.Clear();
    for (const auto& a : ind.MA) EXPECT_TRUE(a.empty());
}
