/*
 * Builds and reads the web login's server stamps and decides whether a stamp's time is still
 * current.
 */
#include "service/Stamps.h"

#include <cstdio>

namespace cf::service {

std::string makeStamp(std::int64_t utcSecs, std::uint32_t nonce) {
    char buf[40];
    // For example, 42 seconds and nonce 255 give "42-000000ff". Forty bytes hold the longest
    // signed 64-bit number, the dash, eight digits and the NUL.
    std::snprintf(buf, sizeof buf, "%lld-%08x", static_cast<long long>(utcSecs), nonce);
    return buf;
}

std::optional<std::int64_t> stampTime(std::string_view s) {
    const std::size_t dash = s.find('-');
    // At most 12 digits keeps t far below the int64 limit. Exactly eight lowercase hex characters
    // must follow the first dash, so a leading minus sign is refused.
    if (dash == std::string_view::npos || dash == 0 || dash > 12 || s.size() != dash + 9) return std::nullopt;
    std::int64_t t = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        t = t * 10 + (s[i] - '0');
    }
    for (std::size_t i = dash + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    }
    return t;
}

bool stampCurrent(std::int64_t stampSecs, std::int64_t nowSecs, std::int64_t ttl) {
    // With now at 1000 and a ttl of 600, stamp times from 400 to 1060 are current.
    return stampSecs <= nowSecs + 60 && nowSecs - stampSecs <= ttl;
}

}  // namespace cf::service
