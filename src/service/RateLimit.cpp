/*
 * Token buckets keep, per key, only the time at which its bucket is full again: a take pushes that
 * time one refill further, and is refused when the time would lie more than burst refills ahead.
 * Failure backoff keeps, per key, a failure count, the time of the latest failure and the earliest
 * next attempt; failed() sets them, waitMs() reads them and succeeded() drops the key. Both tables
 * are pruned through pruneMap, and only when a new key arrives in a full table.
 */
#include "service/RateLimit.h"

#include <algorithm>
#include <vector>

namespace cf::service {
namespace {

// Removes the entries of map chosen by `idle`; if that leaves it more than
// three quarters full, removes those with the smallest `age` down to half.
template <class Map, class Idle, class Age>
void pruneMap(Map& map, std::size_t maxKeys, Idle idle, Age age) {
    std::erase_if(map, [&](const auto& kv) { return idle(kv.second); });
    // Past this point size exceeds maxKeys / 2, so drop is at least 1 and ages[drop - 1] exists.
    if (map.size() <= maxKeys / 4 * 3) return;
    std::vector<std::int64_t> ages;
    ages.reserve(map.size());
    for (const auto& kv : map) ages.push_back(age(kv.second));
    // With maxKeys 65536 and 60000 left, drop is 60000 - 32768 = 27232, and cut is the 27232nd
    // smallest age.
    const std::size_t drop = map.size() - maxKeys / 2;
    std::nth_element(ages.begin(), ages.begin() + static_cast<std::ptrdiff_t>(drop - 1), ages.end());
    const std::int64_t cut = ages[drop - 1];
    std::size_t dropped = 0;
    // Ties at cut beyond the count stay; ++dropped is never 0, so it counts and selects at once.
    std::erase_if(map, [&](const auto& kv) { return dropped < drop && age(kv.second) <= cut && ++dropped; });
}

}  // namespace

TokenBuckets::TokenBuckets(std::int64_t burst, std::int64_t refillMs, std::size_t maxKeys)
    : burst_(std::max<std::int64_t>(burst, 1)),
      refillMs_(std::max<std::int64_t>(refillMs, 1)),
      maxKeys_(std::max<std::size_t>(maxKeys, 4)) {}

std::int64_t TokenBuckets::take(const std::string& key, std::int64_t nowMs) {
    // Each token taken moves the time of a full bucket one refill further;
    // a bucket may lie at most `burst` refills behind.
    auto it = due_.find(key);
    const std::int64_t due = it == due_.end() ? nowMs : std::max(it->second, nowMs);
    const std::int64_t after = due + refillMs_;
    // Example: burst 5, refill 12000; five takes at one instant leave due at now + 60000, so a
    // sixth gets after - now = 72000 and waits 12000.
    if (after - nowMs > burst_ * refillMs_) return after - nowMs - burst_ * refillMs_;
    if (it != due_.end()) {
        it->second = after;
    } else {
        if (due_.size() >= maxKeys_) prune(nowMs);
        due_.emplace(key, after);
    }
    return 0;
}

void TokenBuckets::prune(std::int64_t nowMs) {
    pruneMap(
        due_, maxKeys_, [&](std::int64_t due) { return due <= nowMs; }, [](std::int64_t due) { return due; });
}

FailureBackoff::FailureBackoff(int freeFailures, std::int64_t firstDelayMs, std::int64_t maxDelayMs,
                               std::int64_t forgetMs, std::size_t maxKeys)
    : freeFailures_(std::max(freeFailures, 0)),
      firstDelayMs_(std::max<std::int64_t>(firstDelayMs, 1)),
      maxDelayMs_(std::max(maxDelayMs, firstDelayMs_)),
      forgetMs_(std::max(forgetMs, maxDelayMs_)),
      maxKeys_(std::max<std::size_t>(maxKeys, 4)) {}

std::int64_t FailureBackoff::waitMs(const std::string& key, std::int64_t nowMs) const {
    const auto it = entries_.find(key);
    if (it == entries_.end() || forgotten(it->second, nowMs)) return 0;
    return std::max<std::int64_t>(it->second.next - nowMs, 0);
}

void FailureBackoff::failed(const std::string& key, std::int64_t nowMs) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        if (entries_.size() >= maxKeys_) prune(nowMs);
        it = entries_.emplace(key, Entry{}).first;
    }
    Entry& e = it->second;
    if (forgotten(e, nowMs)) e.failures = 0;
    // The cap keeps over and the loop count small.
    if (e.failures < 64) ++e.failures;
    e.last = nowMs;
    // Example: freeFailures 3, firstDelay 1000: failures 1 and 2 wait 0, failure 3 waits 1000, and
    // failure 4 waits 2000.
    const int over = e.failures - freeFailures_ + 1;
    std::int64_t delay = 0;
    if (over > 0) {
        delay = firstDelayMs_;
        for (int i = 1; i < over && delay < maxDelayMs_; ++i) delay *= 2;
        delay = std::min(delay, maxDelayMs_);
    }
    e.next = nowMs + delay;
}

void FailureBackoff::prune(std::int64_t nowMs) {
    pruneMap(
        entries_, maxKeys_, [&](const Entry& e) { return forgotten(e, nowMs); }, [](const Entry& e) { return e.last; });
}

}  // namespace cf::service
