#pragma once
// The arithmetic behind the draw header: the issue proposed for a draw typed
// in by hand, the check of the typed number, the repeat markers of a draw
// against the draw shown before it, and the header's offset into the history.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cf {

// The most draws a day can hold in the issue numbering; a sequence at or
// above it ends the day.
inline constexpr int kMaxIssuesPerDay = 120;

// The issue proposed to follow `newest`, the newest issue held (empty when
// the history is empty):
// - a real date with sequence s: s + 1 while s is below 120, otherwise the
//   next calendar day's 001 (20190211049 -> 20190211050, 20190211059 ->
//   20190211060, 20190211120 -> 20190212001, 20200228120 -> 20200229001);
// - anything else (empty, not a number, not 11 digits, no real date, or a
//   date past the year 9999): today's 001.
std::string proposeNextIssue(std::string_view newest, std::chrono::year_month_day today);

// The local calendar date of local seconds (see Timetable.h).
std::chrono::year_month_day localDate(std::int64_t localSecs);

// The check of a number typed by hand, after blanks around it are dropped.
enum class NumberCheck {
    Ok,
    NotDigits,    // empty, or anything but '0'..'9' in it: "号码只能是数字！"
    WrongLength,  // digits, but not five of them: "号码长度不正确！"
};
struct TTypedNumber {
    NumberCheck check;
    std::string digits;  // the text without the blanks around it
};
TTypedNumber checkTypedNumber(std::string_view typed);

// For each position 万 千 百 十 个, whether `next` has the same digit as
// `shown`; nothing when either text is not exactly five characters long (the
// markers then keep their state).
std::optional<std::array<bool, 5>> repeatMarkers(std::string_view shown, std::string_view next);

// The header's offset: how many draws back from the newest the navigation
// last asked for (0 is the newest).
enum class HeaderStep {
    Older,   // "上一期"
    Newer,   // "下一期"
    Newest,  // "最新期数"
};
// The offset after a step, kept inside a history of `count` records: never
// below 0 and never past the oldest record (an offset left too large by a
// shorter history is pulled back by the next step).
int stepHeaderOffset(int offset, HeaderStep step, int count);
// The index (from the oldest) of the record shown at that offset: count -
// offset - 1, a negative offset counting as 0; -1 when there is none.
int headerRecordIndex(int offset, int count);

}  // namespace cf
