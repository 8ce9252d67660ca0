#pragma once
// The arithmetic of the trend-window manager: where tiled and floated
// windows go on a screen, and which window "下一个窗口" and "上一窗口" reach.
//
// Layouts place frames: the outer bounds of a window, title bar and borders
// included, as the window manager draws them. A frame minus the margins the
// window manager reports is the window's own (client) area.

#include <vector>

namespace cf {

struct TWinBounds {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const TWinBounds&) const = default;
    int right() const { return x + w; }    // one past the last column
    int bottom() const { return y + h; }   // one past the last row
};

// The widths of a frame around a window's client area.
struct TFrameMargins {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TFrameMargins&) const = default;
};

// The client area inside a frame, and the frame around a client area.
TWinBounds ClientBounds(const TWinBounds& frame, const TFrameMargins& m);
TWinBounds FrameBounds(const TWinBounds& client, const TFrameMargins& m);

// "横铺显示" in the free area of a screen (without its panels): three frames
// a row, each a third of the area wide, two rows of half its height; more
// than six windows get more, lower rows, as long as a row keeps
// minFrameHeight. Every frame lies inside the area and none overlaps
// another; only when even the lowest rows are full do further windows start
// over at the top, on the places of the first.
std::vector<TWinBounds> TileFrames(int count, const TWinBounds& area, int minFrameHeight);

// "浮窗显示": frames half the area wide and half its height, cascaded by 20
// to the right and stepY (at least 30) down, so each title bar stays
// visible below the one before. A frame that would reach past the bottom of
// the area starts the cascade again at its top, one past the right edge at
// its left.
std::vector<TWinBounds> FloatFrames(int count, const TWinBounds& area, int stepY);

// Whether enough of a frame's title bar (its top titleHeight rows) lies in
// one of the areas to take hold of it: at least 40 columns wide and the
// whole title height.
bool TitleBarReachable(const TWinBounds& frame, int titleHeight, const std::vector<TWinBounds>& areas);

// numbers: the window numbers in list order. The index of the first window
// after the cursor (next) or the last before it (previous); -1 for none.
int NextWindowIndex(const std::vector<int>& numbers, int cursor);
int PrevWindowIndex(const std::vector<int>& numbers, int cursor);

}  // namespace cf
