#include "history/DemoHistory.h"

#include "history/DrawRecord.h"
#include "history/HisManager.h"
#include "history/Timetable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace cf {

namespace {

// 2019-02-11 23:50 as local seconds.
constexpr std::int64_t kFixedEnd = 1549929000;

// SplitMix64: a well-mixed 64-bit value from any input.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Draw times counted from 1970-01-01 001, kDrawsPerDay a day. Sequences
// beyond the timetable (an imported issue may carry one) count as the day's
// last, so that the index of the draw after them is one more.
// The issues given are valid (isValidIssue).
std::int64_t drawIndex(std::string_view issue) {
    const int seq = (issue[8] - '0') * 100 + (issue[9] - '0') * 10 + (issue[10] - '0');
    return issueDay(issue).value_or(0) * kDrawsPerDay + std::min(seq, kDrawsPerDay) - 1;
}

std::string issueOfIndex(std::int64_t index) {
    using namespace std::chrono;
    const std::int64_t dayNumber = index / kDrawsPerDay;  // indices of the keyed span are positive
    const year_month_day ymd{sys_days{days{dayNumber}}};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u%03d", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(index % kDrawsPerDay) + 1);
    return buf;
}

struct DemoRun {
    std::int64_t first = 0;  // draw index of the oldest draw
    std::int64_t count = 0;
};

DemoRun planDemoRun(int count, std::int64_t localNow, std::string_view after) {
    if (count <= 0) return {};
    const std::int64_t lo = drawIndex(kFirstKeyedIssue), hi = drawIndex(kLastKeyedIssue);
    const std::int64_t newest = std::min(drawIndex(issueAt(localNow)), hi);
    DemoRun run;
    run.count = std::max<std::int64_t>(0, std::min<std::int64_t>(count, newest - lo + 1));
    run.first = newest - run.count + 1;
    if (isValidIssue(after)) {
        // Nothing sorts after a newest draw outside the span.
        if (after < kFirstKeyedIssue || after > kLastKeyedIssue) return {};
        const std::int64_t a = drawIndex(after);
        if (run.count == 0 || run.first <= a) {
            // The history reaches into the span: go on right after it.
            run.first = a + 1;
            run.count = std::min<std::int64_t>(count, hi - a);
        }
    }
    return run;
}

}  // namespace

int demoDrawsThatFit(int count, std::int64_t localNow, std::string_view after) {
    return static_cast<int>(planDemoRun(count, localNow, after).count);
}

std::string demoNumber(std::uint64_t seed, std::string_view issue) {
    std::uint64_t key = 0;
    for (char c : issue) key = key * 10 + static_cast<std::uint64_t>(c - '0');
    std::uint64_t v = mix(mix(seed) ^ key);
    std::string n(5, '0');
    for (char& c : n) {
        c = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return n;
}

std::vector<DemoDraw> makeDemoDraws(int count, std::uint64_t seed, std::int64_t localNow, std::string_view after) {
    const DemoRun run = planDemoRun(count, localNow, after);
    std::vector<DemoDraw> out;
    out.reserve(static_cast<std::size_t>(run.count));
    for (std::int64_t i = run.first; i < run.first + run.count; ++i) {
        std::string issue = issueOfIndex(i);
        std::string number = demoNumber(seed, issue);
        out.push_back({std::move(issue), std::move(number)});
    }
    return out;
}

std::vector<DemoDraw> makeDemoDraws(int count, std::uint64_t seed) {
    return makeDemoDraws(count, seed, kFixedEnd);
}

void fillDemoHistory(THisManager& his, int count, std::uint64_t seed) {
    his.MoveLast();
    for (const DemoDraw& d : makeDemoDraws(count, seed)) his.addHis(d.issue, d.number);
}

int appendDemoHistory(THisManager& his, int count, std::uint64_t seed, std::int64_t localNow) {
    const TDrawRec* last = his.getLast();
    const std::string newest = last ? std::string(last->issue()) : std::string();
    const int before = his.getCount();
    his.MoveLast();
    for (const DemoDraw& d : makeDemoDraws(count, seed, localNow, newest)) his.addHis(d.issue, d.number);
    return his.getCount() - before;
}

}  // namespace cf
