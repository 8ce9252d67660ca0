/*
 * Maps between local seconds and issues on a fixed daily timetable, checks issues and numbers, and
 * reads the clock. Local seconds are wall-clock time counted as if it were UTC, so floorDiv by a
 * day gives the local day number, and sys_days turns that number into a date. slotSequence and
 * slotMinuteOfDay convert between time of day and sequence. The slot searches, issueAt and
 * pastIssues are built on these two.
 */
#include "history/Timetable.h"

#include "history/DrawRecord.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace cf {
namespace {

constexpr std::int64_t kDay = 86400;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // This rounds toward minus infinity, unlike '/': floorDiv(-1, 86400) is -1, so a moment before
    // the epoch belongs to the previous day.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::string dateText(std::int64_t dayNumber) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{days{dayNumber}}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()));
    return buf;
}

std::optional<std::int64_t> dayOfIssue(std::string_view issue) {
    using namespace std::chrono;
    if (issue.size() != 11) return std::nullopt;
    for (char c : issue)
        if (c < '0' || c > '9') return std::nullopt;
    auto num = [&](std::size_t pos, std::size_t len) {
        int v = 0;
        for (std::size_t i = pos; i < pos + len; ++i) v = v * 10 + (issue[i] - '0');
        return v;
    };
    const year_month_day ymd{year{num(0, 4)}, month{static_cast<unsigned>(num(4, 2))},
                             day{static_cast<unsigned>(num(6, 2))}};
    if (!ymd.ok()) return std::nullopt;
    return sys_days{ymd}.time_since_epoch().count();
}

int seqOfIssue(std::string_view issue) {
    return (issue[8] - '0') * 100 + (issue[9] - '0') * 10 + (issue[10] - '0');
}

std::string makeIssue(std::int64_t dayNumber, int seq) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", seq);
    return dateText(dayNumber) + buf;
}

}  // namespace

int slotSequence(int hour, int minute) {
    if (minute != 10 && minute != 30 && minute != 50) return 0;
    const int inHour = minute / 20 + 1;  // 10 -> 1, 30 -> 2, 50 -> 3
    // Slots run every 20 minutes from 00:10 to 01:50 (sequences 1 to 6), then 09:50 (7), then
    // 10:10 to 23:50 (8 onward). For 23:50 this gives 7 + 13 * 3 + 3 = 49; any other time gives 0.
    if (hour == 0 || hour == 1) return hour * 3 + inHour;
    if (hour == 9) return minute == 50 ? 7 : 0;
    if (hour >= 10 && hour <= 23) return 7 + (hour - 10) * 3 + inHour;
    return 0;
}

int slotMinuteOfDay(int seq) {
    if (seq < 1 || seq > kDrawsPerDay) return -1;
    // For seq 5: (4 / 3) * 60 + 10 + (4 % 3) * 20 = 90, which is 01:30.
    if (seq <= 6) return ((seq - 1) / 3) * 60 + 10 + ((seq - 1) % 3) * 20;
    if (seq == 7) return 9 * 60 + 50;
    const int k = seq - 8;  // 10:10 is sequence 8
    // For seq 49: k = 41, and (10 + 13) * 60 + 10 + 2 * 20 = 1430, which is 23:50.
    return (10 + k / 3) * 60 + 10 + (k % 3) * 20;
}

std::int64_t nextSlot(std::int64_t t) {
    const std::int64_t day = floorDiv(t, kDay);
    // Today and tomorrow are enough, because every day has a slot at 00:10.
    for (std::int64_t d = day; d <= day + 1; ++d)
        for (int seq = 1; seq <= kDrawsPerDay; ++seq) {
            const std::int64_t s = d * kDay + slotMinuteOfDay(seq) * 60;
            if (s > t) return s;
        }
    return (day + 2) * kDay + slotMinuteOfDay(1) * 60;  // not reached
}

std::int64_t lastSlotAtOrBefore(std::int64_t t) {
    const std::int64_t day = floorDiv(t, kDay);
    // Before 00:10 no slot of today qualifies, so yesterday's last slot is returned.
    for (std::int64_t d = day; d >= day - 1; --d)
        for (int seq = kDrawsPerDay; seq >= 1; --seq) {
            const std::int64_t s = d * kDay + slotMinuteOfDay(seq) * 60;
            if (s <= t) return s;
        }
    return (day - 1) * kDay;  // not reached
}

std::string issueAt(std::int64_t t) {
    const std::int64_t s = lastSlotAtOrBefore(t);
    const std::int64_t day = floorDiv(s, kDay);
    const std::int64_t minute = (s - day * kDay) / 60;
    return makeIssue(day, slotSequence(static_cast<int>(minute / 60), static_cast<int>(minute % 60)));
}

std::vector<std::string> pastIssues(int n, std::int64_t t) {
    std::vector<std::string> out;
    if (n <= 0) return out;
    const std::string newest = issueAt(t);
    std::int64_t day = *dayOfIssue(newest);
    int seq = seqOfIssue(newest);
    out.resize(static_cast<std::size_t>(n));
    // The list is filled from the newest backwards; going below sequence 1 wraps to the previous
    // day's sequence kDrawsPerDay.
    for (int i = n - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = makeIssue(day, seq);
        if (--seq < 1) {
            seq = kDrawsPerDay;
            --day;
        }
    }
    return out;
}

std::optional<std::int64_t> issueDay(std::string_view issue) {
    return dayOfIssue(issue);
}

bool isValidIssue(std::string_view issue) {
    // Only the lower end of the sequence is checked, so a sequence past the timetable is accepted.
    return dayOfIssue(issue).has_value() && seqOfIssue(issue) >= 1;
}

bool isValidNumber(std::string_view number) {
    if (number.size() != 5) return false;
    for (char c : number)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string peerDrawRefusal(std::string_view issue, std::string_view number, std::int64_t localSecs) {
    auto shown = [](std::string_view text) {
        // A peer's text goes into a log line: short and printable.
        std::string out;
        for (char c : text.substr(0, 24)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
        if (text.size() > 24) out += "...";
        return "\"" + out + "\"";
    };
    auto trim = [](std::string_view& t) {
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    };
    trim(issue);
    trim(number);
    if (!isValidIssue(issue)) return "not an issue: " + shown(issue);
    if (!isValidNumber(number)) return "not five digits: " + shown(number);
    // Issues up to tomorrow's date are accepted, and later ones are refused; an empty result means
    // the draw is acceptable.
    if (*dayOfIssue(issue) > floorDiv(localSecs, kDay) + 1) return "from the future: " + std::string(issue);
    return {};
}

std::int32_t latestPlausibleKey(std::int64_t localSecs) {
    // Tomorrow's date with sequence 999 lies above any real issue of that day: tomorrow's yyyymmdd
    // gives the key yymmdd999.
    return issueKey(makeIssue(floorDiv(localSecs, kDay) + 1, 999));
}

std::string nextIssue(std::string_view issue) {
    if (!isValidIssue(issue)) return {};
    const std::int64_t day = *dayOfIssue(issue);
    const int seq = seqOfIssue(issue);
    // A sequence at or past kDrawsPerDay moves to the next day's 001.
    if (seq < kDrawsPerDay) return makeIssue(day, seq + 1);
    return makeIssue(day + 1, 1);
}

std::int64_t utcNowSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t localNowSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#if defined(_WIN32)
    localtime_s(&tm, &now);
    std::tm utc{};
    gmtime_s(&utc, &now);
    utc.tm_isdst = tm.tm_isdst;
    // mktime reads both tm values as local time, so their difference is the local offset from UTC,
    // which is then added to now.
    return static_cast<std::int64_t>(now) + static_cast<std::int64_t>(std::difftime(std::mktime(&tm), std::mktime(&utc)));
#else
    localtime_r(&now, &tm);
    return static_cast<std::int64_t>(now) + tm.tm_gmtoff;
#endif
}

std::string nextDemoIssue(std::string_view newest, std::int64_t t) {
    const std::string first = makeIssue(floorDiv(t, kDay), 1);
    const std::string next = nextIssue(newest);
    // The comparison uses the issue key, without the century. An empty or invalid newest, or one
    // older than t's day, gives that day's first issue.
    if (next.empty() || issueKey(next) < issueKey(first)) return first;
    return next;
}

}  // namespace cf
