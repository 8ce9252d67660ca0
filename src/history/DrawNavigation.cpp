/*
 * Stateless helpers for the draw header that work only on the strings, dates and counters passed
 * in. proposeNextIssue reads the newest issue through asNumberText and digitsAt, and falls back to
 * today's first issue whenever that reading fails. The two offset functions turn header steps into
 * a clamped offset, and that offset into a record index.
 */
#include "history/DrawNavigation.h"

#include "history/Timetable.h"

#include <algorithm>
#include <cstdio>

namespace cf {
namespace {

std::string firstIssueOf(std::chrono::year_month_day date) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u001", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buf;
}

// The issue read as a number and written back: what a 64-bit reading of it
// keeps (leading zeros go). Empty when it is not a decimal number.
std::string asNumberText(std::string_view issue) {
    // At most 18 digits are read, so the value stays below 10^18 and cannot overflow the 64-bit
    // total.
    if (issue.empty() || issue.size() > 18) return {};
    std::int64_t v = 0;
    for (char c : issue) {
        if (c < '0' || c > '9') return {};
        v = v * 10 + (c - '0');
    }
    return std::to_string(v);
}

int digitsAt(std::string_view s, std::size_t pos, std::size_t len) {
    int v = 0;
    for (std::size_t i = pos; i < pos + len; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

}  // namespace

std::string proposeNextIssue(std::string_view newest, std::chrono::year_month_day today) {
    using namespace std::chrono;
    const std::string v = asNumberText(newest);
    // Leading zeros are lost in v, so "01902110049" comes out as ten digits and falls back to
    // today.
    if (v.size() != 11) return firstIssueOf(today);
    const year_month_day date{year{digitsAt(v, 0, 4)}, month{static_cast<unsigned>(digitsAt(v, 4, 2))},
                              day{static_cast<unsigned>(digitsAt(v, 6, 2))}};
    if (!date.ok()) return firstIssueOf(today);
    // The numbering gives a day up to 120 issues, whatever the countdown's
    // timetable says: a real day may hold more draws than the timetable.
    const int seq = digitsAt(v, 8, 3);
    // Below 120 the last three digits grow without a carry, so adding one to the whole number is
    // enough: 20190211119 becomes 20190211120.
    if (seq < kMaxIssuesPerDay) return std::to_string(std::stoll(v) + 1);
    const year_month_day next{sys_days{date} + days{1}};
    if (static_cast<int>(next.year()) > 9999) return firstIssueOf(today);
    return firstIssueOf(next);
}

std::chrono::year_month_day localDate(std::int64_t localSecs) {
    using namespace std::chrono;
    return year_month_day{floor<days>(sys_seconds{seconds{localSecs}})};
}

TTypedNumber checkTypedNumber(std::string_view typed) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
    TTypedNumber out{NumberCheck::Ok, std::string(typed)};
    const bool digits =
        !typed.empty() && std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Digits are checked before length, so "12a" is NotDigits, not WrongLength.
    if (!digits)
        out.check = NumberCheck::NotDigits;
    else if (typed.size() != 5)
        out.check = NumberCheck::WrongLength;
    return out;
}

std::optional<std::array<bool, 5>> repeatMarkers(std::string_view shown, std::string_view next) {
    if (shown.size() != 5 || next.size() != 5) return std::nullopt;
    std::array<bool, 5> same{};
    for (std::size_t k = 0; k < 5; ++k) same[k] = shown[k] == next[k];
    return same;
}

int stepHeaderOffset(int offset, HeaderStep step, int count) {
    switch (step) {
        case HeaderStep::Older: ++offset; break;
        case HeaderStep::Newer: --offset; break;
        case HeaderStep::Newest: offset = 0; break;
    }
    // The upper bound is never below 0, so an empty history clamps to 0. An offset of 5 in a
    // history of 3 becomes 4 after Newer, then is clamped to 2.
    return std::clamp(offset, 0, std::max(count - 1, 0));
}

int headerRecordIndex(int offset, int count) {
    const int index = count - std::max(offset, 0) - 1;
    // With count 10, offset 0 gives 9, the newest record; offset 12 gives -3, which is reported as
    // -1.
    return index >= 0 ? index : -1;
}

}  // namespace cf
