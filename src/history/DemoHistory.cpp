#include "history/DemoHistory.h"

#include "history/DrawRecord.h"
#include "history/HisManager.h"
#include "history/Timetable.h"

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

}  // namespace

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
    std::vector<DemoDraw> out;
    if (count <= 0) return out;
    std::vector<std::string> issues = pastIssues(count, localNow);
    const bool hasAfter = isValidIssue(after);
    if (hasAfter && issueKey(issues.front()) <= issueKey(after)) {
        // The history reaches into the span: go on right after it.
        issues.clear();
        std::string issue(after);
        for (int i = 0; i < count; ++i) issues.push_back(issue = nextIssue(issue));
    }
    out.reserve(issues.size());
    for (std::string& issue : issues) {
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
