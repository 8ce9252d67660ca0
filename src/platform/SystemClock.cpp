/*
 * Milliseconds since the system started, read from a clock that never goes back. Where
 * CLOCK_BOOTTIME exists, time spent suspended is counted too.
 */
#include "platform/SystemClock.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

namespace cf {

std::uint64_t systemUptimeMs() {
#if defined(_WIN32)
    return static_cast<std::uint64_t>(GetTickCount64());
#else
#if defined(CLOCK_BOOTTIME)
    const clockid_t clock = CLOCK_BOOTTIME;
#else
    const clockid_t clock = CLOCK_MONOTONIC;
#endif
    timespec ts{};
    // A failed read gives 0.
    if (clock_gettime(clock, &ts) != 0) return 0;
    // Example: 5 s and 250000000 ns give 5250 ms.
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
#endif
}

}  // namespace cf
