// The fast data file against the plain one, bit for bit, on random
// histories (short ones and ones with malformed records among them) and
// random selections, builders run one after another on the same objects.

#include "ReferenceDataFile.h"
#include "StatsTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace cf;
using cf::test::RefDataFile;

namespace {

// Builds n draw records, issue i from issueOf(i); pct gives 0 to 99, so about 2 records in 100 get
// a short number, 1 a non-digit and 1 a bad issue, and the rest keep five digits.
std::vector<TDrawRec> randomHistory(std::mt19937& rng, int n) {
    std::vector<TDrawRec> recs;
    recs.reserve(static_cast<std::size_t>(n));
    std::uniform_int_distribution<int> pct(0, 99);
    // A few histories lean towards some digits, so that hits of rare kinds
    // (a whole 5-star number, long repeats) happen too.
    const int digitsUsed = pct(rng) < 20 ? 3 : 10;
    const std::string odd = "x /-";
    for (int i = 0; i < n; ++i) {
        std::string hm(5, '0');
        // Digits come from rng() modulo digitsUsed, so with 3 only 0, 1 and 2 appear.
        for (char& c : hm) c = static_cast<char>('0' + rng() % static_cast<unsigned>(digitsUsed));
        std::string qs = cf::test::issueOf(i);
        const int roll = pct(rng);
        if (roll < 2) {
            // rng() % 5 leaves 0 to 4 characters, so an empty number is possible.
            hm.resize(rng() % 5);  // a short number
        } else if (roll < 3) {
            // One of the five positions, chosen by rng() % 5, takes one of the four characters of
            // odd.
            hm[rng() % 5] = odd[rng() % odd.size()];  // a character that is no digit
        } else if (roll < 4) {
            qs = roll % 2 ? "2019x" : qs.substr(0, rng() % 11);  // an issue that is no number, or short
        }
        recs.push_back(cf::test::makeRec(qs, hm));
    }
    return recs;
}

// Each character is rng() % 10 above '0'; len 0 gives an empty string, which the CountDm test
// uses.
std::string randomDigits(std::mt19937& rng, int len) {
    std::string s(static_cast<std::size_t>(len), '0');
    for (char& c : s) c = static_cast<char>('0' + rng() % 10);
    return s;
}

// For 1 star, one line of distinct digits, sometimes padded, ended by x or followed by an empty
// line; for more stars, m lines of stars digits, with about one list in ten given malformed
// extras.
TStrings randomSelection(std::mt19937& rng, int stars) {
    TStrings lines;
    std::uniform_int_distribution<int> pct(0, 99);
    if (stars == 1) {
        std::string digits = "0123456789";
        std::shuffle(digits.begin(), digits.end(), rng);
        // rng() % 11 takes 0 to 10 of the shuffled digits, so the line may be empty or hold all
        // ten.
        std::string line = digits.substr(0, rng() % 11);
        const int roll = pct(rng);
        if (roll < 10) line = " " + line + " ";
        if (roll >= 10 && roll < 15) line += "x";
        lines.push_back(line);
        if (roll >= 95) lines.push_back("");
        return lines;
    }
    int size = 1;
    for (int i = 0; i < stars; ++i) size *= 10;
    const int roll = pct(rng);
    int m;
    if (roll < 5)
        m = 0;
    else if (roll < 10)
        m = size;  // every number
    else if (roll < 50)
        m = 1 + static_cast<int>(rng() % 10);
    else
        m = static_cast<int>(rng() % static_cast<unsigned>(std::min(size, 3000)));
    // Only the second branch gives m == size, as the others stay below size; numbers are
    // zero-padded, e.g. stars 3 and i 7 give 007.
    if (m == size) {
        for (int i = 0; i < size; ++i) {
            std::string s = std::to_string(i);
            lines.push_back(std::string(static_cast<std::size_t>(stars) - s.size(), '0') + s);
        }
    } else {
        for (int i = 0; i < m; ++i) lines.push_back(randomDigits(rng, stars));
    }
    if (pct(rng) < 10) {
        // Lines of another shape: too short, too long, not digits, empty,
        // a repeat.
        lines.push_back(randomDigits(rng, stars - 1));
        lines.push_back(randomDigits(rng, stars + 1));
        lines.push_back(std::string(static_cast<std::size_t>(stars), 'x'));
        lines.push_back("");
        // lines is never empty here, so front() is valid; when m was 0 the repeat is the too-short
        // line.
        if (!lines.empty()) lines.push_back(lines.front());
    }
    return lines;
}

// One call in 20 returns -1 to 5 whatever the star count; otherwise the way lies in the range the
// switch gives, and 5 stars always get 0.
int randomWay(std::mt19937& rng, int stars) {
    if (rng() % 20 == 0) return static_cast<int>(rng() % 7) - 1;  // possibly not a way of this star count
    switch (stars) {
        case 1:
            return 1 + static_cast<int>(rng() % 5);
        case 2:
            return 1 + static_cast<int>(rng() % 2);
        case 3:
            return 1 + static_cast<int>(rng() % 3);
        case 4:
            return 1 + static_cast<int>(rng() % 2);
        default:
            return 0;
    }
}

template <class T>
bool sameBits(const T& a, const T& b) {
    // Compares the whole object representation, so floats match only with the same bits: 0.0 and
    // -0.0 differ.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The record count is checked first with ASSERT, so the loop never indexes past ref.recs; then
// records, DQS, the six percentages, iMaxYl, ArrDum and SLYIL follow.
void expectSame(const TDataFile& fast, const RefDataFile& ref, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(fast.RecordCount(), static_cast<int>(ref.recs.size()));
    for (int i = 0; i < fast.RecordCount(); ++i) {
        const TDataRec a = *fast.GetRecord(i);
        const TDataRec& b = ref.recs[static_cast<std::size_t>(i)];
        ASSERT_TRUE(sameBits(a, b)) << "record " << i << ": Issue " << a.Issue << "/" << b.Issue << " Open " << a.Open
                                    << "/" << b.Open << " Close " << a.Close << "/" << b.Close << " Draw " << a.Draw
                                    << "/" << b.Draw;
    }
    const TArrayOfSingle dqs = fast.GetDQS();
    ASSERT_EQ(dqs.size(), ref.DQS.size());
    ASSERT_EQ(std::memcmp(dqs.data(), ref.DQS.data(), dqs.size() * sizeof(float)), 0);
    EXPECT_TRUE(sameBits(fast.iWjPer(), ref.iWjPer)) << fast.iWjPer() << " " << ref.iWjPer;
    EXPECT_TRUE(sameBits(fast.i5qper(), ref.i5qper)) << fast.i5qper() << " " << ref.i5qper;
    EXPECT_TRUE(sameBits(fast.i1qper(), ref.i1qper)) << fast.i1qper() << " " << ref.i1qper;
    EXPECT_TRUE(sameBits(fast.i5bper(), ref.i5bper)) << fast.i5bper() << " " << ref.i5bper;
    EXPECT_TRUE(sameBits(fast.i1bper(), ref.i1bper)) << fast.i1bper() << " " << ref.i1bper;
    EXPECT_TRUE(sameBits(fast.iZrper(), ref.iZrper)) << fast.iZrper() << " " << ref.iZrper;
    EXPECT_EQ(fast.iMaxYl(), ref.iMaxYl);
    TArrayDM dm{};
    fast.CopyArrDum(dm);
    EXPECT_TRUE(sameBits(dm, ref.ArrDum));
    EXPECT_EQ(fast.GetSLYIL(), ref.SLYIL);
}

}  // namespace

// Each round loads one history and runs 12 random builds on the same fast and ref objects, so
// whatever one build leaves behind must match in both; sizes cycle ten times through the 20
// entries.
TEST(DataFileReference, RandomHistoriesAndSelections) {
    std::mt19937 rng(20240611);
    const int sizes[] = {0,   1,    2,    7,    60,   99,   100,   101,   499,   500,
                         999, 1003, 4999, 5000, 5001, 9999, 10000, 10001, 10100, 11500};
    int builds = 0;
    for (int round = 0; round < 200; ++round) {
        const int n = sizes[static_cast<std::size_t>(round) % std::size(sizes)];
        THisManager his(cf::test::unusedDir());
        cf::test::loadRecords(his, randomHistory(rng, n));
        TDataFile fast(his);
        RefDataFile ref(his);
        for (int step = 0; step < 12; ++step) {
            const int stars = 1 + static_cast<int>(rng() % 5);
            const int way = randomWay(rng, stars);
            // kind 0 to 3 picks the number, sum, span or omission builder.
            const int kind = static_cast<int>(rng() % 4);
            std::string what =
                "n=" + std::to_string(n) + " stars=" + std::to_string(stars) + " way=" + std::to_string(way);
            if (kind == 0) {
                const TStrings lines = randomSelection(rng, stars);
                what += " number series of " + std::to_string(lines.size()) + " lines";
                fast.BuildHmSeries(stars, way, lines);
                ref.BuildHmSeries(stars, way, lines);
            } else if (kind == 1) {
                // rng() % 48 - 1 gives -1 to 46, so an out-of-range sum is built too.
                const int sum = static_cast<int>(rng() % 48) - 1;
                what += " sum " + std::to_string(sum);
                fast.BuildHzSeries(stars, way, sum);
                ref.BuildHzSeries(stars, way, sum);
            } else if (kind == 2) {
                const int span = static_cast<int>(rng() % 12) - 1;
                what += " span " + std::to_string(span);
                fast.BuildKdSeries(stars, way, span);
                ref.BuildKdSeries(stars, way, span);
            } else {
                // Besides repeats of small values, 0, -3 and 20000 are tried, the last above the
                // largest history of 11500 records.
                const int bs[] = {1, 1, 2, 3, 5, 8, 13, 40, 100, 0, -3, 20000};
                const int b = bs[rng() % std::size(bs)];
                what += " omission b=" + std::to_string(b);
                fast.BuildYlSeries(stars, way, b);
                ref.BuildYlSeries(stars, way, b);
            }
            ++builds;
            expectSame(fast, ref, what);
            // An ASSERT inside expectSame only leaves that helper; this stops the whole test at
            // the first mismatch.
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_EQ(builds, 2400);
}

// The fast file compiles the selection once and only refreshes after each longer history is
// loaded, while ref rebuilds from the same stars, way and lines each time.
TEST(DataFileReference, RefreshAfterNewDrawsKeepsTheCompiledSelection) {
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        // n is 0 to 10299, and 30 extra records are made up front so later loads extend the same
        // history.
        const int n = static_cast<int>(rng() % 10300);
        std::vector<TDrawRec> recs = randomHistory(rng, n + 30);
        THisManager his(cf::test::unusedDir());
        cf::test::loadRecords(his, std::vector<TDrawRec>(recs.begin(), recs.begin() + n));
        const int stars = 1 + static_cast<int>(rng() % 5);
        const int way = randomWay(rng, stars);
        const TStrings lines = randomSelection(rng, stars);
        TDataFile fast(his);
        RefDataFile ref(his);
        fast.BuildHmSeries(stars, way, lines);
        // A sum series in between leaves the selection alone.
        fast.BuildHzSeries(stars, way, 9);
        // added grows in steps of 1 to 10 up to 30, e.g. 1, 4, 12, so several refreshes each see
        // more appended draws.
        for (int added = 1; added <= 30; added += 1 + static_cast<int>(rng() % 10)) {
            cf::test::loadRecords(his, std::vector<TDrawRec>(recs.begin(), recs.begin() + n + added));
            fast.RefreshHmSeries();
            // ref never builds a sum series, so a match shows RefreshHmSeries went back to the
            // number selection rather than repeating the last build.
            ref.BuildHmSeries(stars, way, lines);
            expectSame(fast, ref, "refresh n=" + std::to_string(n + added) + " stars=" + std::to_string(stars));
            if (HasFatalFailure()) return;
        }
    }
}

// CountDm is called directly on an empty history without any build; the 500 calls accumulate in
// ArrDum, with d including -1 and 20000 and hm of 0 to 5 digits.
TEST(DataFileReference, PublicCountDmMatchesTheWindowRule) {
    THisManager his(cf::test::unusedDir());
    TDataFile fast(his);
    RefDataFile ref(his);
    std::mt19937 rng(3);
    const int ds[] = {-1, 0, 99, 100, 499, 500, 999, 1000, 4999, 5000, 9999, 10000, 20000};
    for (int i = 0; i < 500; ++i) {
        const int stars = 1 + static_cast<int>(rng() % 5);
        const int way = randomWay(rng, stars);
        const int d = ds[rng() % std::size(ds)];
        std::string hm = randomDigits(rng, static_cast<int>(rng() % 6));
        fast.CountDm(d, stars, hm, way);
        ref.CountDm(d, stars, hm, way);
    }
    TArrayDM dm{};
    fast.CopyArrDum(dm);
    EXPECT_EQ(dm, ref.ArrDum);
    fast.ClearDm();
    fast.CopyArrDum(dm);
    // Rows 0 to 9 must be zero after ClearDm, while row 10 must still equal ref's, which was never
    // cleared.
    for (int x = 0; x < 10; ++x)
        for (double v : dm[static_cast<std::size_t>(x)]) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(dm[10], ref.ArrDum[10]) << "clearing keeps the theory row";
}
