/*
 * Computes where a notice starts and where it ends up. placeNotice finds the task bar from the
 * screen and its free area, and picks the bar's side. The two helpers then give both rectangles
 * relative to the screen's origin, and the loop shifts them by the screen's offset to make them
 * absolute.
 */
#include "notice/NoticePlacement.h"

namespace cf {

TBounds noticeStartBounds(int taskdir, int W, int H, int w, int h) {
    const int g = kNoticeGap;
    switch (taskdir) {
        case TaskLeft:
            // Left bar: x of -w-g puts the notice's right edge g pixels left of the screen, and
            // its bottom sits g above the screen's bottom.
            return {-w - g, H - h - g, w, h};
        case TaskRight:
            return {W + w + g, H - h - g, w, h};
        case TaskTop:
            return {W - w - g, -h - g, w, h};
        default:
            // A bottom bar, and any unknown side: the notice is right-aligned with the gap, with
            // its top on the screen's bottom edge, just out of sight.
            return {W - w - g, H, w, h};
    }
}

TBounds noticeFinalBounds(int taskdir, const TBounds& tb, int w, int h) {
    const int g = kNoticeGap;
    switch (taskdir) {
        case TaskLeft:
            return {tb.right() + g, tb.bottom() - h - g, w, h};
        case TaskRight:
            return {tb.left - w - g, tb.bottom() - h - g, w, h};
        case TaskTop:
            return {tb.right() - w - g, tb.bottom() + g, w, h};
        default:
            // Bottom bar: a bar top of 1040 with h 100 gives a notice top of 1040-100-2 = 938.
            return {tb.right() - w - g, tb.top - h - g, w, h};
    }
}

TNoticePlacement placeNotice(const TBounds& screen, const TBounds& work, int w, int h) {
    TNoticePlacement p;
    p.taskBar = taskBarFromWorkArea(screen, work);
    const int W = screen.width;
    const int H = screen.height;
    if (p.taskBar) {
        p.taskdir = taskBarSide(*p.taskBar, W, H);
        p.start = noticeStartBounds(p.taskdir, W, H, w, h);
        p.final = noticeFinalBounds(p.taskdir, *p.taskBar, w, h);
    } else {
        // No single task bar: from below the screen into the free area's
        // bottom right corner.
        p.start = noticeStartBounds(TaskBottom, W, H, w, h);
        // The screen's offset is taken off here because the loop below adds it back to both
        // rectangles.
        p.final = {work.right() - w - kNoticeGap - screen.left, work.bottom() - h - kNoticeGap - screen.top, w, h};
    }
    for (TBounds* b : {&p.start, &p.final}) {
        b->left += screen.left;
        b->top += screen.top;
    }
    return p;
}

}  // namespace cf
