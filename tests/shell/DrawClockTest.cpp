/*
 * Table tests for two clock functions. countdownTick turns a time of day and a drawing flag into
 * either new countdown text or an instruction to keep the current text, together with the next
 * drawing flag. shutdownCheck turns a schedule, the time and the uptime in milliseconds into a
 * ShutdownAction. Each failing case prints the time it used.
 */
#include "shell/clock/DrawClock.h"

#include <gtest/gtest.h>

using namespace cf;

namespace {

// Seconds and milliseconds default to 0.
TTimeOfDay at(int h, int m, int s = 0, int ms = 0) {
    return {h, m, s, ms};
}

}  // namespace

TEST(DrawClock, CountdownText) {
    struct Case {
        TTimeOfDay now;
        bool drawing;
        const char* text;  // nullptr: the text stays
        bool drawingAfter;
    };
    // From the rows, draws fall at minutes 10, 30 and 50. At 12:35:07 the next mark is 12:50:00,
    // 14:53 away, and leftover milliseconds round down, so 10:09:30.500 shows 00:29. From 02:00 up
    // to 09:50 fixed texts replace the countdown, whatever the flag.
    for (const Case c : {
             Case{at(10, 9, 30), false, "开奖倒计时：00:30", false},
             {at(10, 9, 30, 500), false, "开奖倒计时：00:29", false},  // rounded down
             {at(10, 10, 0), false, "开奖中，请稍后...", true},
             {at(10, 10, 59), true, nullptr, true},
             {at(10, 11, 5), true, nullptr, true},  // stays until a draw is shown
             {at(10, 11, 5), false, "开奖倒计时：18:55", false},
             {at(23, 55, 0), false, "开奖倒计时：15:00", false},  // to 00:10 of the next day
             {at(0, 5, 0), false, "开奖倒计时：05:00", false},
             {at(1, 50, 0), false, "开奖中，请稍后...", true},
             {at(1, 59, 59), false, "开奖倒计时：10:01", false},  // the night's text starts at 02:00
             {at(2, 0, 0), true, "待开奖", true},                 // night wins over drawing
             {at(5, 0, 0), false, "待开奖", false},
             {at(8, 59, 59), false, "待开奖", false},
             {at(9, 0, 0), false, "即将开奖", false},
             {at(9, 20, 0), false, "即将开奖", false},
             {at(9, 49, 59), true, "即将开奖", true},
             {at(9, 50, 0), false, "开奖中，请稍后...", true},
             {at(12, 35, 7), false, "开奖倒计时：14:53", false},
             {at(12, 49, 59, 1), false, "开奖倒计时：00:00", false},
             {at(12, 51, 0), false, "开奖倒计时：19:00", false},
         }) {
        const TCountdownTick t = countdownTick(c.now, c.drawing);
        // The time is formatted as text, for the failure message only.
        const std::string when = std::to_string(c.now.hour) + ":" + std::to_string(c.now.minute) + ":" +
                                 std::to_string(c.now.second) + "." + std::to_string(c.now.msec);
        EXPECT_EQ(t.keepText, c.text == nullptr) << when;
        if (c.text) EXPECT_EQ(t.text, c.text) << when;
        EXPECT_EQ(t.drawing, c.drawingAfter) << when;
    }
}

TEST(DrawClock, ShutdownWindow) {
    const TShutdownSchedule at2230{true, true, 22, 30};
    // One hour of uptime, well past the three-minute guard.
    const std::uint64_t up = 3600000;
    struct Case {
        TShutdownSchedule s;
        TTimeOfDay now;
        std::uint64_t uptime;
        ShutdownAction action;
    };
    TShutdownSchedule off = at2230;
    off.taskclose = false;
    TShutdownSchedule repeating = at2230;
    repeating.closeenable = false;
    // At 23:58 the window would reach past midnight, and the case at 00:00 shows it ends with the
    // hour.
    const TShutdownSchedule lateMinute{true, false, 23, 58};
    for (const Case c : {
             // The window runs from the set minute to the end of the third minute after it:
             // 22:30:00 to 22:33:59. With closeenable cleared the action is PowerOff, with
             // taskclose cleared it is None, and the uptime must exceed 180000 ms.
             Case{at2230, at(22, 30), up, ShutdownAction::DisableAndPowerOff},
             {at2230, at(22, 31, 59), up, ShutdownAction::DisableAndPowerOff},
             {at2230, at(22, 33, 59), up, ShutdownAction::DisableAndPowerOff},  // three minutes after
             {at2230, at(22, 34), up, ShutdownAction::None},                    // four minutes after
             {at2230, at(22, 29, 59), up, ShutdownAction::None},
             {at2230, at(21, 30), up, ShutdownAction::None},
             {at2230, at(23, 30), up, ShutdownAction::None},
             {repeating, at(22, 32), up, ShutdownAction::PowerOff},
             {off, at(22, 30), up, ShutdownAction::None},
             // Started inside the window: three minutes of running time first.
             {at2230, at(22, 31), 180000, ShutdownAction::None},
             {at2230, at(22, 33), 180001, ShutdownAction::DisableAndPowerOff},
             {lateMinute, at(23, 59), up, ShutdownAction::PowerOff},
             {lateMinute, at(0, 0), up, ShutdownAction::None},  // the window does not run into the next hour
         }) {
        EXPECT_EQ(shutdownCheck(c.s, c.now, c.uptime), c.action)
            << c.s.closehour << ":" << c.s.closemin << " at " << c.now.hour << ":" << c.now.minute << " up "
            << c.uptime;
    }
}
