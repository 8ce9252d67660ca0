#pragma once
// Where a notice goes: it starts just off the screen on the task bar's side
// and then moves into the corner next to the task bar, 2 pixels clear of it
// and of the screen's edge. The task bar is found from the screen's whole
// area and the part left free for windows; without one the notice goes to
// the bottom right corner of the free area.

#include "shell/dialogs/WindowLayout.h"

#include <optional>

namespace cf {

// Gap between the notice and the task bar or the screen's edge.
inline constexpr int kNoticeGap = 2;

// The position off the screen a notice of w x h starts from, for a task bar
// on side taskdir of a W x H screen whose origin is 0,0.
TBounds noticeStartBounds(int taskdir, int W, int H, int w, int h);

// The notice's place in the corner next to the task bar taskBar (relative to
// the screen's origin) on side taskdir: bottom, the bottom right corner above
// the bar; top, the top right corner below it; left, the bottom left corner
// right of it; right, the bottom right corner left of it.
TBounds noticeFinalBounds(int taskdir, const TBounds& taskBar, int w, int h);

struct TNoticePlacement {
    std::optional<TBounds> taskBar;  // relative to the screen's origin
    int taskdir = TaskBottom;
    TBounds start;  // absolute, in the coordinates of screen and work
    TBounds final;  // absolute
};

// Both places of a w x h notice on the screen with that free area.
TNoticePlacement placeNotice(const TBounds& screen, const TBounds& work, int w, int h);

}  // namespace cf
