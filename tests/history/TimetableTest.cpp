/*
 * Checks the draw timetable: mapping clock times to sequence numbers within a day, finding the
 * next and latest draw times, naming issues, and stepping from one issue to the next. Times are
 * built by at(), so each expectation reads as a wall-clock date and time.
 */
#include "history/Timetable.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace cf;

namespace {

// Local seconds of a wall-clock time.
std::int64_t at(int y, unsigned m, unsigned d, int hh, int mm, int ss = 0) {
    using namespace std::chrono;
    // Days since the epoch times 86400, plus the time of day, with no time-zone offset applied.
    const auto dayNo = sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count();
    return dayNo * 86400 + hh * 3600 + mm * 60 + ss;
}

}  // namespace

TEST(Timetable, SequencesFollowTheDailyDrawTimes) {
    struct Case {
        int h, m, seq;
    };
    // Draws run every 20 minutes from 00:10 to 01:50 (sequences 1–6), pause, then run from 09:50
    // to 23:50 (sequences 7–49). For 12:30, (750 − 590) / 20 + 7 = 15. Times in the pause or off
    // the grid, such as 10:20, give 0.
    for (const Case c : {Case{0, 10, 1},
                         {0, 30, 2},
                         {1, 50, 6},
                         {2, 10, 0},
                         {9, 30, 0},
                         {9, 50, 7},
                         {10, 10, 8},
                         {12, 30, 15},
                         {23, 50, 49},
                         {10, 20, 0},
                         {14, 0, 0}}) {
        EXPECT_EQ(slotSequence(c.h, c.m), c.seq) << c.h << ":" << c.m;
        if (c.seq) {
            EXPECT_EQ(slotMinuteOfDay(c.seq), c.h * 60 + c.m);
        }
    }
    // Every sequence must round-trip through its minute of the day.
    for (int seq = 1; seq <= kDrawsPerDay; ++seq) {
        const int m = slotMinuteOfDay(seq);
        EXPECT_EQ(slotSequence(m / 60, m % 60), seq);
    }
}

TEST(Timetable, NextAndLatestDrawTimes) {
    EXPECT_EQ(nextSlot(at(2026, 3, 1, 12, 35, 7)), at(2026, 3, 1, 12, 50));
    EXPECT_EQ(nextSlot(at(2026, 3, 1, 12, 50)), at(2026, 3, 1, 13, 10));  // strictly after
    EXPECT_EQ(nextSlot(at(2026, 3, 1, 23, 55)), at(2026, 3, 2, 0, 10));
    EXPECT_EQ(nextSlot(at(2026, 3, 1, 2, 0)), at(2026, 3, 1, 9, 50));  // night pause
    EXPECT_EQ(lastSlotAtOrBefore(at(2026, 3, 1, 5, 0)), at(2026, 3, 1, 1, 50));
    // Before the day's first draw, the latest draw is 23:50 of the previous day. 2026 is not a
    // leap year, so that day is 28 February.
    EXPECT_EQ(lastSlotAtOrBefore(at(2026, 3, 1, 0, 5)), at(2026, 2, 28, 23, 50));
    EXPECT_EQ(issueAt(at(2026, 3, 1, 9, 50)), "20260301007");
    // 00:09 is before 00:10, so the issue is the previous day's sequence 049.
    EXPECT_EQ(issueAt(at(2026, 3, 1, 0, 9)), "20260228049");
}

TEST(Timetable, PastIssuesCrossMidnightOldestFirst) {
    // At 00:35 the four latest draws are 00:30, 00:10, and the previous day's 23:50 and 23:30,
    // returned oldest first.
    const auto v = pastIssues(4, at(2026, 1, 1, 0, 35));
    EXPECT_EQ(v, (std::vector<std::string>{"20251231048", "20251231049", "20260101001", "20260101002"}));
    EXPECT_TRUE(pastIssues(0, at(2026, 1, 1, 0, 35)).empty());
}

TEST(Timetable, IssueArithmetic) {
    EXPECT_EQ(nextIssue("20260228049"), "20260301001");
    EXPECT_EQ(nextIssue("20240228049"), "20240229001");  // leap day
    EXPECT_EQ(nextIssue("20261213007"), "20261213008");
    // A sequence past 49 still rolls over to the next day's 001. An issue of the wrong length
    // gives an empty string.
    EXPECT_EQ(nextIssue("20261213100"), "20261214001");  // imported issue beyond the timetable
    EXPECT_EQ(nextIssue("2026121300"), "");
    EXPECT_FALSE(isValidIssue("20260230001"));
    EXPECT_FALSE(isValidIssue("20260101000"));
    EXPECT_FALSE(isValidIssue("2026010100a"));
    EXPECT_TRUE(isValidNumber("01234"));
    EXPECT_FALSE(isValidNumber("1234"));
    EXPECT_FALSE(isValidNumber("1234x"));
    // Demo issues follow the newest held, but never start before today.
    EXPECT_EQ(nextDemoIssue("", at(2026, 5, 5, 12, 0)), "20260505001");
    EXPECT_EQ(nextDemoIssue("20200101005", at(2026, 5, 5, 12, 0)), "20260505001");
    EXPECT_EQ(nextDemoIssue("20260505030", at(2026, 5, 5, 12, 0)), "20260505031");
    EXPECT_EQ(nextDemoIssue("20260505049", at(2026, 5, 5, 12, 0)), "20260506001");
}
