/*
 * Computes the countdown text and the shutdown decision from a time of day alone. Neither function
 * keeps state, so the caller carries the drawing flag from one tick to the next.
 */
#include "shell/clock/DrawClock.h"

#include <cstdio>

namespace cf {

TCountdownTick countdownTick(const TTimeOfDay& now, bool drawing) {
    TCountdownTick out;
    out.drawing = drawing;
    const int h = now.hour;
    const int m = now.minute;
    if (h >= 2 && h <= 8) {
        out.text = "待开奖";
        return out;
    }
    if (h == 9 && m < 50) {
        out.text = "即将开奖";
        return out;
    }
    if (drawing) {
        out.keepText = true;
        return out;
    }
    if (m == 10 || m == 30 || m == 50) {
        out.drawing = true;
        out.text = "开奖中，请稍后...";
        return out;
    }
    // The next draw minute, at second 0 (minute 70 is 10 past the next hour,
    // also across midnight).
    const int target = m < 10 ? 10 : m < 30 ? 30 : m < 50 ? 50 : 70;
    // Seconds left, rounded down. At 10:12:05.300 the target is 30, so 18*60-5 = 1075; one is
    // taken off for the second already begun, giving 1074, shown as 17:54.
    int secs = (target - m) * 60 - now.second;
    if (now.msec > 0) --secs;
    char buf[64];
    std::snprintf(buf, sizeof buf, "开奖倒计时：%02d:%02d", secs / 60, secs % 60);
    out.text = buf;
    return out;
}

ShutdownAction shutdownCheck(const TShutdownSchedule& s, const TTimeOfDay& now, std::uint64_t uptimeMs) {
    if (!s.taskclose || uptimeMs <= kShutdownMinUptimeMs) return ShutdownAction::None;
    if (now.hour != s.closehour) return ShutdownAction::None;
    // The minute range is inclusive and never wraps past the hour, because the hour must equal
    // closehour. So closemin 58 matches only minutes 58 and 59.
    if (now.minute < s.closemin || now.minute > s.closemin + kShutdownWindowMinutes) return ShutdownAction::None;
    return s.closeenable ? ShutdownAction::DisableAndPowerOff : ShutdownAction::PowerOff;
}

}  // namespace cf
