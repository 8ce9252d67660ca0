/*
 * Finds where a maximised borderless window goes. A task bar is inferred from the strip the work
 * area leaves out, its side is named, and the rest of the screen is taken. Only maximiseInto moves
 * the result back to absolute coordinates.
 */
#include "shell/dialogs/WindowLayout.h"

namespace cf {

int taskBarSide(const TBounds& tb, int W, int H) {
    const int W2 = W / 2;
    const int H2 = H / 2;
    // The screen's centre divides the sides, tried in order. A bar lying wholly in the left half
    // is left; one starting right of centre is right; any other starting in the top half is top;
    // everything else counts as bottom.
    if (tb.left < W2 && tb.top < H2 && tb.right() < W2) return TaskLeft;
    if (tb.left > W2 && tb.top < H2) return TaskRight;
    if (tb.top < H2) return TaskTop;
    return TaskBottom;
}

TBounds maximisedBounds(const TBounds& tb, int W, int H) {
    switch (taskBarSide(tb, W, H)) {
        case TaskLeft:
            return {tb.right(), 0, W - tb.right(), H};
        case TaskRight:
            return {0, 0, tb.left, H};
        case TaskTop:
            return {0, tb.bottom(), W, H - tb.bottom()};
        default:
            return {0, 0, W, tb.top};
    }
}

std::optional<TBounds> taskBarFromWorkArea(const TBounds& screen, const TBounds& work) {
    // Work area relative to the screen's origin.
    const int l = work.left - screen.left;
    const int t = work.top - screen.top;
    const int r = work.right() - screen.left;
    const int b = work.bottom() - screen.top;
    const int W = screen.width;
    const int H = screen.height;
    if (work.width <= 0 || work.height <= 0) return std::nullopt;

    const bool cutLeft = l > 0;
    const bool cutTop = t > 0;
    const bool cutRight = r < W;
    const bool cutBottom = b < H;
    // Exactly one edge must be cut. For example, on 1920x1080 a work area of 0,0,1920,1040 cuts
    // only the bottom and gives the bar 0,1040,1920,40. The maximised window is then
    // 0,0,1920,1040.
    if (cutLeft + cutTop + cutRight + cutBottom != 1) return std::nullopt;
    if (cutLeft && t == 0 && b == H) return TBounds{0, 0, l, H};
    if (cutRight && t == 0 && b == H) return TBounds{r, 0, W - r, H};
    if (cutTop && l == 0 && r == W) return TBounds{0, 0, W, t};
    if (cutBottom && l == 0 && r == W) return TBounds{0, b, W, H - b};
    return std::nullopt;
}

TMaximised maximiseInto(const TBounds& screen, const TBounds& work) {
    const auto tb = taskBarFromWorkArea(screen, work);
    if (!tb) return {work, TaskBottom};
    TBounds b = maximisedBounds(*tb, screen.width, screen.height);
    b.left += screen.left;
    b.top += screen.top;
    return {b, taskBarSide(*tb, screen.width, screen.height)};
}

}  // namespace cf
