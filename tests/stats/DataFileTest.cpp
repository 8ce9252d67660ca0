// Worked values of the digit data file: steps and theory, the trend value,
// the hit windows, the maximum omission, the digit counts and the omission
// list.

#include "StatsTestUtil.h"
#include "history/DemoHistory.h"
#include "stats/DataFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace cf;
using cf::test::loadNumbers;

namespace {

struct Fixture {
    THisManager his{cf::test::unusedDir()};
    TDataFile df{his};
    explicit Fixture(const std::vector<std::string>& numbers) { loadNumbers(his, numbers); }
};

std::vector<std::string> repeated(const std::string& number, int count) {
    return std::vector<std::string>(static_cast<std::size_t>(count), number);
}

TDataRec rec(const TDataFile& df, int i) {
    auto r = df.GetRecord(i);
    EXPECT_TRUE(r.has_value()) << i;
    return r.value_or(TDataRec{});
}

}  // namespace

TEST(DataFile, RoundTo1TiesGoToTheEvenDigit) {
    EXPECT_EQ(RoundTo1(0.25L), 2.0L / 10);
    EXPECT_EQ(RoundTo1(0.75L), 8.0L / 10);
    EXPECT_EQ(RoundTo1(1.25L), 12.0L / 10);
    EXPECT_EQ(RoundTo1(-0.25L), -2.0L / 10);
    EXPECT_EQ(RoundTo1(0.26L), 3.0L / 10);
    EXPECT_EQ(static_cast<float>(RoundTo1(static_cast<long double>(0.9f) * 10)), 9.0f);
}

// Each case: a history whose pass has a hit and then a miss, so both steps
// show in the records.
struct StepCase {
    const char* name;
    std::vector<std::string> draws;
    std::function<void(TDataFile&)> build;
    float up, down;
    double zr;
};

TEST(DataFile, StepsAndTheory) {
    const StepCase cases[] = {
        {"sum, 2 stars", {"12000", "00000"}, [](TDataFile& d) { d.BuildHzSeries(2, 1, 3); }, 9.4f, 0.6f, 5.6},
        {"sum, 3 stars", {"12300", "00000"}, [](TDataFile& d) { d.BuildHzSeries(3, 1, 6); }, 9.5f, 0.5f, 4.6},
        {"sum, 4 stars", {"12340", "00000"}, [](TDataFile& d) { d.BuildHzSeries(4, 1, 10); }, 9.7f, 0.3f, 2.6},
        {"sum, 5 stars", {"12345", "00000"}, [](TDataFile& d) { d.BuildHzSeries(5, 0, 15); }, 9.8f, 0.2f, 2.2},
        {"span, 2 stars", {"00094", "00000"}, [](TDataFile& d) { d.BuildKdSeries(2, 2, 5); }, 9.0f, 1.0f, 10.0},
        {"span, 3 stars", {"13200", "00000"}, [](TDataFile& d) { d.BuildKdSeries(3, 1, 2); }, 9.0f, 1.0f, 10.0},
        {"span, 5 stars", {"19000", "00000"}, [](TDataFile& d) { d.BuildKdSeries(5, 0, 9); }, 9.0f, 1.0f, 10.0},
        {"1-star number series, one digit",
         {"70000", "00000"},
         [](TDataFile& d) { d.BuildHmSeries(1, 1, {"7"}); },
         9.0f,
         1.0f,
         10.0},
        // The first draw has no old draw and is skipped; "19900" repeats 1
        // of "12300" (n = 1), "55555" repeats nothing.
        {"omission trend, 3 stars, n = 1",
         {"12300", "19900", "55555"},
         [](TDataFile& d) { d.BuildYlSeries(3, 1, 1); },
         7.3f,
         2.7f,
         27.1},
        {"omission trend, 5 stars, n = 4",
         {"12345", "12340", "99999"},
         [](TDataFile& d) { d.BuildYlSeries(5, 0, 1); },
         0.8f,
         9.2f,
         92.3},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.draws);
        c.build(f.df);
        ASSERT_EQ(f.df.RecordCount(), 2);
        const TDataRec hit = rec(f.df, 0), miss = rec(f.df, 1);
        EXPECT_EQ(hit.Open, 50.0f);
        EXPECT_EQ(hit.Close, 50.0f + c.up);
        EXPECT_EQ(miss.Open, hit.Close);
        EXPECT_EQ(miss.Close, hit.Close - c.down);
        EXPECT_EQ(f.df.iZrper(), c.zr);
    }
}

TEST(DataFile, RecordsCarryIssueDrawAndBody) {
    THisManager his(cf::test::unusedDir());
    cf::test::loadRecords(his, {cf::test::makeRec("20190211001", "01234"), cf::test::makeRec("2019021100x", "98765"),
                                cf::test::makeRec("20190211003", "12"), cf::test::makeRec("20190211004", "1a345")});
    TDataFile df(his);
    df.BuildHmSeries(2, 1, {"01", "98"});
    ASSERT_EQ(df.RecordCount(), 4) << "the number series takes every draw";
    EXPECT_EQ(rec(df, 0).Issue, 20190211001);
    EXPECT_EQ(rec(df, 0).Draw, 1234.0f);
    EXPECT_EQ(rec(df, 1).Issue, 0) << "an issue that is no number";
    EXPECT_EQ(rec(df, 2).Draw, 12.0f);
    EXPECT_EQ(rec(df, 3).Draw, 0.0f) << "a number text that is no number";
    for (int i = 0; i < 4; ++i) {
        const TDataRec r = rec(df, i);
        EXPECT_EQ(r.High, std::max(r.Open, r.Close));
        EXPECT_EQ(r.Low, std::min(r.Open, r.Close));
        if (i > 0) {
            EXPECT_EQ(r.Open, rec(df, i - 1).Close);
        }
    }

    // The sum series skips the draws with fewer than five characters.
    df.BuildHzSeries(2, 1, 1);
    EXPECT_EQ(df.RecordCount(), 3);

    EXPECT_FALSE(df.GetRecordBack(-1));
    EXPECT_FALSE(df.GetRecordBack(df.RecordCount()));
    EXPECT_FALSE(df.GetRecord(-1));
    EXPECT_FALSE(df.GetRecord(df.RecordCount()));
    EXPECT_EQ(df.GetRecordBack(0)->Issue, 20190211004);
    EXPECT_EQ(df.GetRecordBack(2)->Issue, 20190211001);
}

TEST(DataFile, ArrayReaders) {
    Fixture f({"12000", "00000", "12999", "12000", "123"});
    f.df.BuildHzSeries(2, 1, 3);  // hit, miss, hit, hit; the short "123" is skipped
    const TArrayOfSingle close = f.df.GetCloseData(), diff = f.df.GetCloseDiff(), dqs = f.df.GetDQS();
    ASSERT_EQ(close.size(), 4u);
    ASSERT_EQ(diff.size(), 4u);
    ASSERT_EQ(dqs.size(), 10000u);
    EXPECT_EQ(diff[0], 0.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(close[i], rec(f.df, i).Close);
        EXPECT_EQ(dqs[i], close[i]);
        if (i > 0) {
            EXPECT_EQ(diff[i], close[i] - close[i - 1]);
        }
    }
    for (std::size_t i = 4; i < dqs.size(); ++i) ASSERT_EQ(dqs[i], 0.0f) << "no draw at " << i;

    // A shorter series leaves no trace of the longer one before it.
    f.df.BuildHmSeries(5, 0, {"12000"});
    EXPECT_EQ(f.df.RecordCount(), 5);
    EXPECT_NE(f.df.GetDQS()[4], 0.0f);
    f.df.BuildHzSeries(2, 1, 3);
    EXPECT_EQ(f.df.GetDQS()[4], 0.0f);
    TDataFile fresh(f.his);
    EXPECT_EQ(fresh.RecordCount(), 0);
    EXPECT_TRUE(fresh.GetCloseData().empty());
}

TEST(DataFile, OneStarAllTenDigitsHitsEveryDraw) {
    THisManager his(cf::test::unusedDir());
    fillDemoHistory(his, 10000);
    TDataFile df(his);
    df.BuildHmSeries(1, 3, {"0123456789"});
    ASSERT_EQ(df.RecordCount(), 10000);
    for (int i = 0; i < df.RecordCount(); ++i) ASSERT_EQ(rec(df, i).Close, 50.0f);
    EXPECT_EQ(df.iZrper(), 100.0);
    for (double p : {df.iWjPer(), df.i5qper(), df.i1qper(), df.i5bper(), df.i1bper()}) EXPECT_EQ(p, 100.0);
    EXPECT_EQ(df.iMaxYl(), 0);

    // Blanks around the line are not chosen digits.
    df.BuildHmSeries(1, 3, {" 7 "});
    EXPECT_EQ(df.iZrper(), 10.0);
}

TEST(DataFile, FiveStarSingleNumberNeverFalls) {
    THisManager his(cf::test::unusedDir());
    fillDemoHistory(his, 10000);
    const std::string wanted(his.getRec(9000)->number());
    TDataFile df(his);
    df.BuildHmSeries(5, 0, {wanted});
    EXPECT_EQ(df.iZrper(), 0.0);
    int hits = 0;
    for (int i = 0; i < df.RecordCount(); ++i) {
        const TDataRec r = rec(df, i);
        const bool hit = his.getRec(i)->number() == wanted;
        hits += hit;
        ASSERT_EQ(r.Close, hit ? r.Open + 10.0f : r.Open) << i;
    }
    EXPECT_GE(hits, 1);
    EXPECT_EQ(df.GetRecordBack(0)->Close, 50.0f + 10.0f * static_cast<float>(hits));
}

TEST(DataFile, OmissionTrendWithoutGapRepeatsThePreviousDraw) {
    THisManager his(cf::test::unusedDir());
    fillDemoHistory(his, 3000);
    TDataFile df(his);
    df.BuildYlSeries(1, 4, 1);
    ASSERT_EQ(df.RecordCount(), 2999) << "the oldest draw has no draw before it";
    for (int i = 0; i < df.RecordCount(); ++i) {
        const bool repeat = his.getRec(i + 1)->number()[3] == his.getRec(i)->number()[3];
        const TDataRec r = rec(df, i);
        ASSERT_EQ(r.Close, repeat ? r.Open + 9.0f : r.Open - 1.0f) << i;
    }
}

TEST(DataFile, OmissionTrendGapAndFreshDigits) {
    // b = 3 (N = 2), 1 star at 个: draw 3 repeats the 5 of draw 0 with no 5
    // in the gap (draws 1 and 2); draw 4 repeats the 6 of draw 1; draw 5 has
    // 5 where draw 2 had 7.
    Fixture f({"00005", "00006", "00007", "00005", "00006", "00005"});
    f.df.BuildYlSeries(1, 5, 3);
    ASSERT_EQ(f.df.RecordCount(), 3);
    EXPECT_GT(rec(f.df, 0).Close, rec(f.df, 0).Open);  // 5 after 6, 7
    EXPECT_GT(rec(f.df, 1).Close, rec(f.df, 1).Open);  // 6 after 7, 5
    EXPECT_LT(rec(f.df, 2).Close, rec(f.df, 2).Open);  // 5 != 7

    // 2 stars 前二, b = 2: E = "12" of draw 0; draw 2 = "21": 1 appeared in
    // the gap (draw 1 "10"), 2 did not; G counts only 2, and 2 comes after 1
    // in E, so L = {2}: q = 0.81.
    Fixture g({"12000", "10000", "21000", "99000"});
    g.df.BuildYlSeries(2, 1, 2);
    ASSERT_EQ(g.df.RecordCount(), 2);
    EXPECT_EQ(rec(g.df, 0).Close, 50.0f + 8.1f);
    EXPECT_EQ(rec(g.df, 1).Close, rec(g.df, 1).Open - 1.9f);
    EXPECT_EQ(g.df.iZrper(), 19.0);

    // E = "21": the fresh 2 comes first, so the stale 1 after it joins L
    // too: n = 2, q = 0.64.
    Fixture h({"21000", "10000", "12000"});
    h.df.BuildYlSeries(2, 1, 2);
    ASSERT_EQ(h.df.RecordCount(), 1);
    EXPECT_EQ(rec(h.df, 0).Close, 50.0f + 6.4f);
}

TEST(DataFile, OmissionTrendWithoutHits) {
    std::vector<std::string> draws;
    for (int i = 0; i < 300; ++i) draws.push_back(i % 2 ? "01234" : "56789");
    Fixture f(draws);
    f.df.BuildYlSeries(5, 0, 1);
    ASSERT_EQ(f.df.RecordCount(), 299);
    for (int i = 0; i < f.df.RecordCount(); ++i) ASSERT_EQ(rec(f.df, i).Close, rec(f.df, i).Open - 10.0f);
    EXPECT_EQ(f.df.iZrper(), 100.0);
    EXPECT_EQ(f.df.iWjPer(), 0.0);
}

TEST(DataFile, OmissionTrendOnShortHistories) {
    // Fewer than 10000 + b draws: the draws whose old draw would lie before
    // the oldest are skipped.
    Fixture f(repeated("11111", 10050));
    f.df.BuildYlSeries(5, 0, 100);
    EXPECT_EQ(f.df.RecordCount(), 9950);
    f.df.BuildYlSeries(5, 0, 20000);
    EXPECT_EQ(f.df.RecordCount(), 0);
    EXPECT_EQ(f.df.GetDQS()[0], 0.0f);
}

TEST(DataFile, OmissionTrendOnMalformedDrawsAndExtremeIntervals) {
    // The draw before the pass is no number: b = 1 reads it as the old draw
    // of the first draw of the pass, whose 1 is shared.
    std::vector<std::string> draws = repeated("11111", 10001);
    draws[0] = "12x45";
    Fixture f(draws);
    f.df.BuildYlSeries(5, 0, 1);
    ASSERT_EQ(f.df.RecordCount(), 10000);
    EXPECT_EQ(rec(f.df, 0).Close, 50.0f + 5.9f);
    EXPECT_EQ(f.df.iWjPer(), 100.0);

    // Intervals no draw can have: no old draw, no record.
    Fixture g({"123", "12345", "1x345", "54321", ""});
    for (int b : {INT_MIN, -20000, INT_MAX}) {
        g.df.BuildYlSeries(3, 2, b);
        EXPECT_EQ(g.df.RecordCount(), 0) << b;
    }
}

TEST(DataFile, HitWindowsEndAtTheirSize) {
    // Three hits at distances 4997-4999: 3 of W5000 (0.06 % rounds to 0.1);
    // one step older, the hit at distance 5000 leaves W5000: 0.04 % -> 0.0.
    for (int shift : {0, 1}) {
        std::vector<std::string> draws = repeated("00000", 10000);
        for (int d = 4997 + shift; d <= 4999 + shift; ++d) draws[static_cast<std::size_t>(9999 - d)] = "11000";
        Fixture f(draws);
        f.df.BuildHmSeries(2, 1, {"11"});
        EXPECT_EQ(f.df.i5qper(), shift == 0 ? 0.1 : 0.0);
        EXPECT_EQ(f.df.i1qper(), 0.0);
        EXPECT_EQ(f.df.iWjPer(), 0.0);  // 0.03 %
    }
    // Distances 99 and 100: one hit in W100, two in W500 and up.
    std::vector<std::string> draws = repeated("00000", 10000);
    draws[9999 - 99] = draws[9999 - 100] = "11000";
    Fixture f(draws);
    f.df.BuildHmSeries(2, 1, {"11"});
    EXPECT_EQ(f.df.i1bper(), 1.0);
    EXPECT_EQ(f.df.i5bper(), 0.4);
    EXPECT_EQ(f.df.i1qper(), 0.2);
}

TEST(DataFile, ShortHistoryKeepsTheWindowSizesAsDivisors) {
    Fixture f(repeated("12345", 50));
    f.df.BuildHmSeries(3, 1, {"123"});
    EXPECT_EQ(f.df.RecordCount(), 50);
    EXPECT_EQ(f.df.i1bper(), 50.0);
    EXPECT_EQ(f.df.i5bper(), 10.0);
    EXPECT_EQ(f.df.iWjPer(), 0.5);
    EXPECT_EQ(f.df.GetSLYIL()[0], "123");

    Fixture empty({});
    empty.df.BuildHmSeries(3, 1, {"123"});
    EXPECT_EQ(empty.df.RecordCount(), 0);
    EXPECT_EQ(empty.df.GetSLYIL(), TStrings(100));
}

TEST(DataFile, MaximumOmission) {
    struct Case {
        std::vector<int> hitsAt;  // indexes (oldest first) of the hits among 10000 draws
        int maxYl;
    };
    const Case cases[] = {
        {{0, 3000}, 6999},     // the run still open at the newest draw counts
        {{2000, 9999}, 7998},  // the longest run lies between two hits
        {{}, 10000},           // never a hit
    };
    for (const Case& c : cases) {
        std::vector<std::string> draws = repeated("00000", 10000);
        for (int i : c.hitsAt) draws[static_cast<std::size_t>(i)] = "11000";
        Fixture f(draws);
        f.df.BuildHmSeries(2, 1, {"11"});
        EXPECT_EQ(f.df.iMaxYl(), c.maxYl);
        if (c.hitsAt.empty()) {
            for (double p : {f.df.iWjPer(), f.df.i5qper(), f.df.i1qper(), f.df.i5bper(), f.df.i1bper()})
                EXPECT_EQ(p, 0.0);
        }
        // The other series leave it alone.
        f.df.BuildHzSeries(2, 1, 2);
        f.df.BuildYlSeries(2, 1, 1);
        EXPECT_EQ(f.df.iMaxYl(), c.maxYl);
    }
}

TEST(DataFile, DigitCounts) {
    // The draw at distance 4999 counts in W5000, the one at 5000 does not;
    // the pair 77 counts digit 7 once.
    std::vector<std::string> draws = repeated("00000", 10000);
    draws[9999 - 4999] = "11000";
    draws[9999 - 5000] = "22000";
    draws[9999 - 10] = "77000";
    Fixture f(draws);
    f.df.BuildHmSeries(2, 1, {"00"});
    TArrayDM dm{};
    f.df.CopyArrDum(dm);
    EXPECT_EQ(dm[1], (std::array<double, 5>{1, 1, 0, 0, 0}));
    EXPECT_EQ(dm[2], (std::array<double, 5>{1, 0, 0, 0, 0}));
    EXPECT_EQ(dm[7], (std::array<double, 5>{1, 1, 1, 1, 1}));
    EXPECT_EQ(dm[0], (std::array<double, 5>{9997, 4998, 999, 499, 99}));
    EXPECT_EQ(dm[10], (std::array<double, 5>{19, 19, 19, 19, 19}));

    // Theory row by star count; a sum series keeps the number series' counts.
    const double theory[] = {10.0, 19.0, 27.1, 34.4, 41.0};
    for (int stars = 1; stars <= 5; ++stars) {
        f.df.BuildHmSeries(stars, stars == 5 ? 0 : 1, {});
        f.df.BuildHzSeries(2, 1, 0);
        f.df.CopyArrDum(dm);
        EXPECT_EQ(dm[10][0], theory[stars - 1]);
    }
    // 1 star counts the digit at the way's position only.
    f.df.BuildHmSeries(1, 2, {"1"});
    f.df.CopyArrDum(dm);
    EXPECT_EQ(dm[1][0], 1);
    EXPECT_EQ(dm[0][0], 9997);
}

TEST(DataFile, OmissionList) {
    {
        // Newest way digits 33: line 0 is "3"; 3 is on no later line.
        Fixture f({"12345", "67890", "03300", "45300", "00033"});
        f.df.BuildHmSeries(2, 2, {"33"});
        const TStrings& yl = f.df.GetSLYIL();
        ASSERT_EQ(yl.size(), 100u);
        EXPECT_EQ(yl[0], "3");
        EXPECT_EQ(yl[1], "0");
        EXPECT_EQ(yl[2], "");
        EXPECT_EQ(yl[3], "9");
        EXPECT_EQ(yl[4], "45");
        for (std::size_t s = 1; s < yl.size(); ++s) EXPECT_EQ(yl[s].find('3'), std::string::npos);
    }
    {
        // All ten digits within the last 12 draws: lines 12 to 99 are empty;
        // a line lists its digits in ascending order.
        std::vector<std::string> draws = repeated("11111", 200);
        const char* last12[] = {"73000", "11111", "11111", "11111", "11111", "11111",
                                "11111", "11111", "11111", "11111", "24569", "80111"};
        for (int i = 0; i < 12; ++i) draws[188 + i] = last12[i];
        Fixture f(draws);
        f.df.BuildHmSeries(5, 0, {"12345"});
        const TStrings& yl = f.df.GetSLYIL();
        EXPECT_EQ(yl[0], "018");
        EXPECT_EQ(yl[1], "24569");
        EXPECT_EQ(yl[11], "37");
        for (std::size_t s = 12; s < yl.size(); ++s) EXPECT_EQ(yl[s], "") << s;
    }
    {
        // 1 star: the digit at the position; a digit absent for 100 draws is
        // on no line.
        Fixture f(repeated("12345", 150));
        f.df.BuildHmSeries(1, 4, {"4"});
        EXPECT_EQ(f.df.GetSLYIL()[0], "4");
        for (std::size_t s = 1; s < 100; ++s) EXPECT_EQ(f.df.GetSLYIL()[s], "");
    }
}

TEST(DataFile, RefreshRunsThePassAgainWithTheSameSelection) {
    THisManager his(cf::test::unusedDir());
    fillDemoHistory(his, 10000);
    TDataFile df(his);
    df.BuildHmSeries(3, 2, {"123", "456", "789", "000"});
    const TDataRec before = *df.GetRecordBack(0);
    his.addHis("20990101001", "00000");
    df.RefreshHmSeries();
    EXPECT_EQ(df.RecordCount(), 10000);
    EXPECT_EQ(df.GetRecordBack(1)->Issue, before.Issue);
    EXPECT_EQ(df.GetRecordBack(0)->Issue, 20990101001);
    EXPECT_GT(df.GetRecordBack(0)->Close, df.GetRecordBack(0)->Open) << "0000 of 中三 is a hit";
    EXPECT_EQ(df.GetSLYIL()[0], "0");
}

TEST(DataFile, SelectionMemoryStaysSmall) {
    THisManager his(cf::test::unusedDir());
    fillDemoHistory(his, 10000);
    TDataFile df(his);
    TStrings all;
    for (int i = 0; i < 100000; ++i) {
        std::string s = std::to_string(i);
        all.push_back(std::string(5 - s.size(), '0') + s);
    }
    df.BuildHmSeries(5, 0, all);
    EXPECT_EQ(df.iWjPer(), 100.0);
    EXPECT_LE(df.AuxHeapBytes(), 1u << 20);
}

TEST(DataFile, NameIsTrimmed) {
    THisManager his(cf::test::unusedDir());
    TDataFile df(his, "  trend 1 ");
    EXPECT_EQ(df.StockName(), "trend 1");
    std::shared_ptr<IDataFile> held = NewDataFile(his);
    EXPECT_EQ(held->RecordCount(), 0);
    EXPECT_TRUE(held->GetSLYIL().empty());
}

TEST(DataFile, OneStarTheoryCountsCharactersNotBytes) {
    // A list holding Chinese counts each character once: "7中" chooses two,
    // not four.
    TNumberSet set;
    set.Assign(1, {" 7中 "});
    EXPECT_EQ(set.TrimmedTextLength(), 2u);
    EXPECT_FLOAT_EQ(TheoryMiss(1, set), 0.8f);
    set.Assign(1, {"0358"});
    EXPECT_FLOAT_EQ(TheoryMiss(1, set), 0.6f);
}
