/*
 * Checks the plain helpers behind the draw header against fixed tables of inputs and expected
 * outputs. The helpers covered propose the issue after the newest one, turn local seconds into a
 * calendar date, check a typed five-digit number, mark positions where two draws share a digit,
 * and step the header offset inside the history. A current date is always passed in, so no result
 * depends on the real clock.
 */
#include "history/DrawNavigation.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace cf;
using namespace std::chrono;

namespace {
// Passed wherever a current date is needed. Cases with nothing valid to follow expect this day's
// first issue, 20240305001.
const year_month_day kToday{2024y / March / 5d};
}

TEST(DrawNavigation, ProposedNextIssue) {
    struct Case {
        const char* newest;
        const char* next;
    };
    // An issue is eight date digits followed by a three-digit sequence. The next issue adds one to
    // the sequence up to 120. Sequence 120 or anything higher rolls to the next calendar day's
    // 001, and 000 becomes 001. For example, 20191231120 passes through the year end to
    // 20200101001. February 29 exists only in leap years, so 2000 has one and 2100 does not.
    for (const Case c : {
             // Up to 120 a day, whatever the countdown's timetable holds,
             // with a real calendar.
             Case{"20190211001", "20190211002"},
             {"20190211048", "20190211049"},
             {"20190211049", "20190211050"},
             {"20190228049", "20190228050"},
             {"20190211059", "20190211060"},
             {"20190211119", "20190211120"},
             {"20190211120", "20190212001"},
             {"20190211999", "20190212001"},
             {"20190211000", "20190211001"},
             {"20191231120", "20200101001"},
             {"20200228120", "20200229001"},
             {"20200229120", "20200301001"},
             {"20190228120", "20190301001"},
             {"21000228120", "21000301001"},  // not a leap year
             {"20000228120", "20000229001"},  // a leap year
             {"20190430120", "20190501001"},
             // Nothing to follow: today's first issue.
             {"", "20240305001"},
             {"2019021100", "20240305001"},
             {"201902110011", "20240305001"},
             {"2019021a001", "20240305001"},
             {"20191301001", "20240305001"},
             {"20190230120", "20240305001"},
             {"00190211001", "20240305001"},  // read as a number it has 9 digits
             {"99991231120", "20240305001"},
         }) {
        // A newest value that is not eleven digits forming a real date falls back to kToday's 001.
        // That covers a wrong length, a letter, month 13, day 30 of February, and a leading zero
        // year; the table also expects this for the 9999 case.
        EXPECT_EQ(proposeNextIssue(c.newest, kToday), c.next) << c.newest;
    }
}

TEST(DrawNavigation, LocalDateOfLocalSeconds) {
    // Builds a local-seconds value as days since the epoch times 86400, plus seconds into the day.
    // So 86399 is the last second of kToday and 86400 is the first second of the next day.
    const auto at = [](year_month_day d, int secs) {
        return sys_days{d}.time_since_epoch().count() * std::int64_t{86400} + secs;
    };
    EXPECT_EQ(localDate(at(kToday, 0)), kToday);
    EXPECT_EQ(localDate(at(kToday, 86399)), kToday);
    EXPECT_EQ(localDate(at(kToday, 86400)), year_month_day{2024y / March / 6d});
}

// Surrounding whitespace is trimmed first, and digits holds the trimmed text. Empty or all-space
// input reports NotDigits rather than WrongLength. Only ASCII 0 to 9 count as digits, so
// full-width digits fail.
TEST(DrawNavigation, TypedNumberCheck) {
    struct Case {
        const char* typed;
        NumberCheck check;
        const char* digits;
    };
    for (const Case c : {
             Case{"01234", NumberCheck::Ok, "01234"},
             {"  01234\t", NumberCheck::Ok, "01234"},
             {"\r\n98765 ", NumberCheck::Ok, "98765"},
             {"0123", NumberCheck::WrongLength, "0123"},
             {"012345", NumberCheck::WrongLength, "012345"},
             {"0", NumberCheck::WrongLength, "0"},
             {"01a34", NumberCheck::NotDigits, "01a34"},
             {"0 234", NumberCheck::NotDigits, "0 234"},
             {"-1234", NumberCheck::NotDigits, "-1234"},
             {"", NumberCheck::NotDigits, ""},
             {"     ", NumberCheck::NotDigits, ""},
             {"０１２３４", NumberCheck::NotDigits, "０１２３４"},  // full-width digits
         }) {
        const TTypedNumber t = checkTypedNumber(c.typed);
        EXPECT_EQ(t.check, c.check) << '"' << c.typed << '"';
        EXPECT_EQ(t.digits, c.digits) << '"' << c.typed << '"';
    }
}

TEST(DrawNavigation, RepeatMarkersComparePositions) {
    using M = std::array<bool, 5>;
    EXPECT_EQ(repeatMarkers("01234", "01234"), (M{true, true, true, true, true}));
    // Positions are compared one by one. In 01234 against 91284, the second, third and fifth
    // digits match.
    EXPECT_EQ(repeatMarkers("01234", "91284"), (M{false, true, true, false, true}));
    EXPECT_EQ(repeatMarkers("01234", "56789"), (M{false, false, false, false, false}));
    // Either text not five long: the markers keep their state.
    EXPECT_EQ(repeatMarkers("获取中...", "01234"), std::nullopt);
    EXPECT_EQ(repeatMarkers("01234", "0123"), std::nullopt);
    EXPECT_EQ(repeatMarkers("", ""), std::nullopt);
}

// Offset 0 is the newest record. headerRecordIndex turns an offset into a record index counted
// from the oldest, so with three records offset 0 gives 2 and offset 2 gives 0.
TEST(DrawNavigation, HeaderOffsetStaysInsideTheHistory) {
    // Three records: offsets 0 (newest) to 2 (oldest).
    int offset = 0;
    offset = stepHeaderOffset(offset, HeaderStep::Newer, 3);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(headerRecordIndex(offset, 3), 2);
    for (int expected : {1, 2, 2, 2}) {
        offset = stepHeaderOffset(offset, HeaderStep::Older, 3);
        EXPECT_EQ(offset, expected);
    }
    EXPECT_EQ(headerRecordIndex(offset, 3), 0);
    offset = stepHeaderOffset(offset, HeaderStep::Newer, 3);
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(stepHeaderOffset(offset, HeaderStep::Newest, 3), 0);

    // A history cut shorter than the offset: the next step pulls it back.
    EXPECT_EQ(stepHeaderOffset(500, HeaderStep::Older, 10), 9);
    EXPECT_EQ(stepHeaderOffset(500, HeaderStep::Newer, 10), 9);
    EXPECT_EQ(headerRecordIndex(500, 10), -1);
    // An empty history shows nothing.
    EXPECT_EQ(stepHeaderOffset(0, HeaderStep::Older, 0), 0);
    EXPECT_EQ(headerRecordIndex(0, 0), -1);
    // A negative offset is read as the newest, so with four records it gives index 3.
    EXPECT_EQ(headerRecordIndex(-3, 4), 3);
}
