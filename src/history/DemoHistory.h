#pragma once
// Made-up draws for demos, benchmarks and tests, on the real draw timetable.
// The digits of a draw depend only on the seed and the issue, so the
// client's demo history and the service's demo store of the same seed hold
// the same draws, whichever of them was made first or longer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

struct DemoDraw {
    std::string issue;
    std::string number;
};

// The five digits of the demo draw of that issue.
std::string demoNumber(std::uint64_t seed, std::string_view issue);

// The span of issues a history keeps in order: the issue key leaves out the
// century, so 19991231049 would sort after every draw of this century and
// 21000101001 before them all.
inline constexpr std::string_view kFirstKeyedIssue = "20000101001";
inline constexpr std::string_view kLastKeyedIssue = "20991231049";

// How many draws makeDemoDraws(count, seed, localNow, after) makes: count,
// cut so that the run stays within the keyed span (a run ending at localNow
// starts no earlier than kFirstKeyedIssue, a run going on after `after` ends
// at kLastKeyedIssue at the latest), and 0 when `after` lies outside it.
int demoDrawsThatFit(int count, std::int64_t localNow, std::string_view after = {});

// count draws on the timetable, oldest first, ending with the latest draw
// time at or before localNow (local seconds, see Timetable.h). Draws not
// newer than `after` are not made: the run then starts right after it, and
// may reach past localNow, so that count draws always follow `after`. Only
// demoDrawsThatFit(count, localNow, after) of them are made.
std::vector<DemoDraw> makeDemoDraws(int count, std::uint64_t seed, std::int64_t localNow,
                                    std::string_view after = {});

// The same, ending at a fixed time (2019-02-11 23:50), for tests and
// benchmarks that must not depend on the clock.
std::vector<DemoDraw> makeDemoDraws(int count, std::uint64_t seed = 1);

class THisManager;
// Adds makeDemoDraws(count, seed) to an empty history (not saved).
void fillDemoHistory(THisManager& his, int count, std::uint64_t seed = 1);
// Appends count demo draws after the history's newest issue, ending at
// localNow when the history is older than that (not saved). Returns how many
// the history took.
int appendDemoHistory(THisManager& his, int count, std::uint64_t seed, std::int64_t localNow);

}  // namespace cf
