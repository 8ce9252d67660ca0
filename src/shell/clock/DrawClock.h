#pragma once
// What the clock shows and decides, as functions of the local time: the draw
// countdown's text and the scheduled shutdown's check.

#include <cstdint>
#include <string>

namespace cf {

// A local wall-clock time of day.
struct TTimeOfDay {
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59
    int msec = 0;    // 0..999
};

// One tick of the countdown. `drawing` is the drawing-in-progress flag: set
// from a draw minute until the next draw is shown.
struct TCountdownTick {
    bool keepText = false;  // leave the text as it is
    std::string text;       // the new text, unless keepText
    bool drawing = false;   // the flag after the tick
};
// Draws fall at minutes 10, 30 and 50 from 09:50 until 01:50. From 02:00 to
// 08:59 "待开奖", from 09:00 to 09:49 "即将开奖"; otherwise, while drawing, the
// text stays; at a draw minute drawing starts ("开奖中，请稍后..."); else
// "开奖倒计时：mm:ss", the whole seconds (rounded down) to the next draw
// minute.
TCountdownTick countdownTick(const TTimeOfDay& now, bool drawing);

// The schedule of the shutdown, as the settings hold it.
struct TShutdownSchedule {
    bool taskclose = false;   // the schedule is on
    bool closeenable = true;  // it switches itself off after one run
    int closehour = 0;
    int closemin = 0;
};
enum class ShutdownAction {
    None,
    PowerOff,            // power the computer off
    DisableAndPowerOff,  // switch the schedule off, save, then power off
};
// The computer goes off when the schedule is on, it has been running for
// more than three minutes (so a computer started inside the window stays
// on), and the time lies in the closing hour between the closing minute and
// three minutes later, both included.
ShutdownAction shutdownCheck(const TShutdownSchedule& schedule, const TTimeOfDay& now, std::uint64_t uptimeMs);

inline constexpr std::uint64_t kShutdownMinUptimeMs = 180000;
inline constexpr int kShutdownWindowMinutes = 3;

}  // namespace cf
