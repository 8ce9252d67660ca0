/*
 * Pure geometry for the trend-window manager. It converts between frame and client bounds,
 * computes tiled and cascaded frame positions, tests whether a title bar can be grabbed on some
 * screen, and steps through window numbers. Nothing here keeps state: callers pass the area,
 * margins and number list each time.
 */
#include "shell/windows/WindowArrange.h"

#include <algorithm>

namespace cf {

TWinBounds ClientBounds(const TWinBounds& f, const TFrameMargins& m) {
    // Width and height are clamped at zero, so margins wider than the frame give an empty client
    // area instead of a negative one. FrameBounds does no such clamp.
    return {f.x + m.left, f.y + m.top, std::max(0, f.w - m.left - m.right), std::max(0, f.h - m.top - m.bottom)};
}

TWinBounds FrameBounds(const TWinBounds& c, const TFrameMargins& m) {
    return {c.x - m.left, c.y - m.top, c.w + m.left + m.right, c.h + m.top + m.bottom};
}

std::vector<TWinBounds> TileFrames(int count, const TWinBounds& area, int minFrameHeight) {
    std::vector<TWinBounds> out;
    if (count <= 0) return out;
    constexpr int kColumns = 3;
    const int w = area.w / kColumns;
    // Two rows at least; more while each stays at least minFrameHeight high.
    const int wanted = std::max(2, (count + kColumns - 1) / kColumns);
    // Example: 10 windows, an area 1050 high, minFrameHeight 300. wanted is 4 and fit is 3, so
    // there are 3 rows of 350 and 9 places per sheet, and the tenth window takes the first place
    // again.
    const int fit = minFrameHeight > 0 ? area.h / minFrameHeight : wanted;
    const int rows = std::max(2, std::min(wanted, fit));
    const int h = area.h / rows;
    const int perSheet = rows * kColumns;
    for (int i = 0; i < count; ++i) {
        const int j = i % perSheet;
        out.push_back({area.x + (j % kColumns) * w, area.y + (j / kColumns) * h, w, h});
    }
    return out;
}

std::vector<TWinBounds> FloatFrames(int count, const TWinBounds& area, int stepY) {
    std::vector<TWinBounds> out;
    const int w = area.w / 2;
    const int h = area.h / 2;
    const int dy = std::max(30, stepY);
    int x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
        // Each coordinate wraps on its own and only once it has moved off zero, so a first frame
        // larger than the area still goes at the area's corner.
        if (y > 0 && y + h > area.h) y = 0;
        if (x > 0 && x + w > area.w) x = 0;
        out.push_back({area.x + x, area.y + y, w, h});
        x += 20;
        y += dy;
    }
    return out;
}

bool TitleBarReachable(const TWinBounds& f, int titleHeight, const std::vector<TWinBounds>& areas) {
    const int th = std::max(1, titleHeight);
    const int need = std::min(40, f.w);
    for (const TWinBounds& a : areas) {
        // The whole title strip must lie vertically inside this one area; the horizontal overlap
        // is then measured against that same area.
        if (f.y < a.y || f.y + th > a.bottom()) continue;
        const int overlap = std::min(f.right(), a.right()) - std::max(f.x, a.x);
        if (need > 0 && overlap >= need) return true;
    }
    return false;
}

int NextWindowIndex(const std::vector<int>& numbers, int cursor) {
    // With numbers {2, 5, 7} and cursor 5, next gives index 2 and previous gives index 0; a cursor
    // of 0 makes next reach the first window.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] > cursor) return static_cast<int>(i);
    return -1;
}

int PrevWindowIndex(const std::vector<int>& numbers, int cursor) {
    for (std::size_t i = numbers.size(); i-- > 0;)
        if (numbers[i] < cursor) return static_cast<int>(i);
    return -1;
}

}  // namespace cf
