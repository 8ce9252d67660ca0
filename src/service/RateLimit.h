#pragma once
// Per-key limits of the web API, apart from sockets: token buckets (so many
// attempts at once, then one more every so often) and a growing wait after
// failed logins. Times are milliseconds of a steady clock, handed in by the
// caller. Both tables are bounded: when they fill up, entries that no longer
// hold anything back go first, then the oldest.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace cf::service {

class TokenBuckets {
public:
    // Each key may take `burst` tokens at once and gets one back every
    // refillMs.
    TokenBuckets(std::int64_t burst, std::int64_t refillMs, std::size_t maxKeys = 65536);
    // n tokens at once, then one more every 60/n seconds.
    static TokenBuckets perMinute(std::int64_t n) { return {n, 60 * 1000 / std::max<std::int64_t>(n, 1)}; }

    // Takes a token for key. 0 when it got one, else the milliseconds until
    // the next token (nothing is taken then).
    std::int64_t take(const std::string& key, std::int64_t nowMs);

    std::size_t keys() const { return due_.size(); }

private:
    void prune(std::int64_t nowMs);

    std::int64_t burst_, refillMs_;
    std::size_t maxKeys_;
    // Per key the time at which its bucket is full again; a key whose time
    // has passed holds nothing back.
    std::unordered_map<std::string, std::int64_t> due_;
};

class FailureBackoff {
public:
    // After `freeFailures` failures in a row the key waits firstDelayMs
    // before its next attempt, and twice as long after each further failure,
    // at most maxDelayMs. Failures further apart than forgetMs start the
    // count again.
    FailureBackoff(int freeFailures, std::int64_t firstDelayMs, std::int64_t maxDelayMs, std::int64_t forgetMs,
                   std::size_t maxKeys = 65536);

    // Milliseconds the key must still wait before its next attempt (0: none).
    std::int64_t waitMs(const std::string& key, std::int64_t nowMs) const;
    void failed(const std::string& key, std::int64_t nowMs);
    void succeeded(const std::string& key) { entries_.erase(key); }

    std::size_t keys() const { return entries_.size(); }

private:
    struct Entry {
        int failures = 0;
        std::int64_t last = 0;  // time of the latest failure
        std::int64_t next = 0;  // no attempt before this time
    };
    bool forgotten(const Entry& e, std::int64_t nowMs) const { return nowMs - e.last > forgetMs_; }
    void prune(std::int64_t nowMs);

    int freeFailures_;
    std::int64_t firstDelayMs_, maxDelayMs_, forgetMs_;
    std::size_t maxKeys_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace cf::service
