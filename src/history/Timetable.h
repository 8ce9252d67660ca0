#pragma once
// The daily draw timetable and its issue arithmetic, shared by the client,
// the command line and the service.
//
// Draws fall at minutes 10, 30 and 50 of every hour from 09:50 until 01:50
// the next morning; none from 02:00 to 09:49. An issue is the calendar date
// of the draw (yyyymmdd) followed by its three-digit sequence within that
// date, counted from the first draw after midnight:
//   00:10 -> 001, 00:30 -> 002, ... 01:50 -> 006, 09:50 -> 007, ... 23:50 -> 049.
//
// Times are "local seconds": seconds since 1970-01-01 00:00 of the local
// wall clock (the UTC epoch shifted by the local offset), so every
// computation here is plain calendar arithmetic.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

inline constexpr int kDrawsPerDay = 49;

// Sequence (1..49) of a draw at hour:minute, 0 if no draw falls then.
int slotSequence(int hour, int minute);
// Minute of the day (0..1439) of sequence seq (1..49); -1 when out of range.
int slotMinuteOfDay(int seq);

// The first draw time strictly after t.
std::int64_t nextSlot(std::int64_t localSecs);
// The latest draw time at or before t.
std::int64_t lastSlotAtOrBefore(std::int64_t localSecs);
// The issue of the draw at slot time t (t must be a draw time; otherwise the
// issue of the latest draw time before it).
std::string issueAt(std::int64_t localSecs);

// The issues of the n draw times ending at the latest one at or before t,
// oldest first.
std::vector<std::string> pastIssues(int n, std::int64_t localSecs);

// True for 11 digits naming a real calendar date and a sequence from 001.
bool isValidIssue(std::string_view issue);
// The date of an issue as days since 1970-01-01; nothing unless the text is
// 11 digits whose first eight name a real date.
std::optional<std::int64_t> issueDay(std::string_view issue);
// True for exactly five characters '0'..'9'.
bool isValidNumber(std::string_view number);

// Draws that come from a peer (the data service's pushes and history
// replies) pass the same check as an imported line, and the draw's date may
// lie at most one day after the local date (`localSecs`, local seconds): a
// draw from further ahead would hold every genuine draw back, since the
// history only takes issues above its newest. Empty when the draw is taken,
// else why not ("not an issue: ...", "not five digits: ...", "from the
// future: ...").
std::string peerDrawRefusal(std::string_view issue, std::string_view number, std::int64_t localSecs);
// The largest issue key a genuine draw can carry at local time t: the last
// possible sequence (999) of the day after t's date.
std::int32_t latestPlausibleKey(std::int64_t localSecs);

// The issue that follows: the next sequence of the same date up to 049, then
// the first of the next date. Empty for an invalid issue.
std::string nextIssue(std::string_view issue);

// Now on the local wall clock, as local seconds; and as seconds since the
// UTC epoch.
std::int64_t localNowSeconds();
std::int64_t utcNowSeconds();

// The issue a demo draw made at local time t gets, after newest (may be
// empty): the issue following newest, but never before the first issue of
// t's date.
std::string nextDemoIssue(std::string_view newest, std::int64_t localSecs);

}  // namespace cf
