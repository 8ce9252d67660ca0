#pragma once
// How long the computer has been running.

#include <cstdint>

namespace cf {

// Milliseconds since the system started, time spent suspended included
// where the system counts it (the boot clock).
std::uint64_t systemUptimeMs();

}  // namespace cf
