#pragma once
// Where a borderless window goes when it is maximised: the free part of the
// screen beside the task bar. Plain arithmetic, kept apart from the windows so
// it can be checked on its own.

#include <optional>

namespace cf {

// A rectangle as left, top, width and height.
struct TBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }   // exclusive
    int bottom() const { return top + height; }  // exclusive
    friend bool operator==(const TBounds&, const TBounds&) = default;
};

// Task bar sides, as kept in TFmbase::_taskdir.
enum TTaskDir : int { TaskLeft = 0, TaskRight = 1, TaskTop = 2, TaskBottom = 3 };

// The side a task bar with the given bounds lies on, on a screen W x H whose
// origin is 0,0.
int taskBarSide(const TBounds& taskBar, int W, int H);

// The bounds of a maximised window on a W x H screen with that task bar.
TBounds maximisedBounds(const TBounds& taskBar, int W, int H);

// The task bar of a screen, given the screen's whole area and the part of it
// left free for windows (both in the same coordinates). Found only when the
// free area is the screen less one strip along a single edge; otherwise
// (nothing reserved, or panels on several edges) there is no single task bar.
// The result is relative to the screen's origin.
std::optional<TBounds> taskBarFromWorkArea(const TBounds& screen, const TBounds& work);

struct TMaximised {
    TBounds bounds;            // absolute, in the coordinates of screen and work
    int taskdir = TaskBottom;  // the side found; TaskBottom when none was
};

// Maximise for a window on that screen: beside the task bar when one is
// found, otherwise the whole free area.
TMaximised maximiseInto(const TBounds& screen, const TBounds& work);

}  // namespace cf
