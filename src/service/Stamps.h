#pragma once
// Server stamps of the web login: "<UTC seconds>-<8 hex digits>", issued by
// GetServer and by every successful login. The random part keeps two stamps
// of the same second apart; the time part lets the service refuse stale ones.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cf::service {

std::string makeStamp(std::int64_t utcSecs, std::uint32_t nonce);
// The time of a well-formed stamp; nothing otherwise.
std::optional<std::int64_t> stampTime(std::string_view stamp);

// A stamp is current when it was issued at most ttl seconds before now (and
// not more than a minute after it, to allow for a clock step).
bool stampCurrent(std::int64_t stampSecs, std::int64_t nowSecs, std::int64_t ttl);

}  // namespace cf::service
