// Where a notice starts and where it settles, for a task bar on each edge
// and for none.

#include "notice/NoticePlacement.h"

#include <gtest/gtest.h>

using namespace cf;

TEST(NoticePlacement, CornerNextToTheTaskBar) {
    const TBounds screen{0, 0, 1920, 1080};
    struct Case {
        const char* what;
        TBounds screen, work;
        bool found;
        int taskdir;
        TBounds start, final;
    };
    const Case cases[] = {
        {"bottom", screen, {0, 0, 1920, 1040}, true, TaskBottom, {1658, 1080, 260, 120}, {1658, 918, 260, 120}},
        {"top", screen, {0, 40, 1920, 1040}, true, TaskTop, {1658, -122, 260, 120}, {1658, 42, 260, 120}},
        {"left", screen, {60, 0, 1860, 1080}, true, TaskLeft, {-262, 958, 260, 120}, {62, 958, 260, 120}},
        {"right", screen, {0, 0, 1860, 1080}, true, TaskRight, {2182, 958, 260, 120}, {1598, 958, 260, 120}},
        {"none", screen, screen, false, TaskBottom, {1658, 1080, 260, 120}, {1658, 958, 260, 120}},
        // Panels at the top and the bottom: no single task bar, the free
        // area's corner.
        {"two panels", screen, {0, 30, 1920, 1010}, false, TaskBottom, {1658, 1080, 260, 120}, {1658, 918, 260, 120}},
        // A second screen right of the first.
        {"second screen", {1920, 0, 1280, 1024}, {1920, 0, 1280, 984}, true, TaskBottom, {2938, 1024, 260, 120},
         {2938, 862, 260, 120}},
    };
    for (const Case& c : cases) {
        const TNoticePlacement p = placeNotice(c.screen, c.work, 260, 120);
        EXPECT_EQ(p.taskBar.has_value(), c.found) << c.what;
        EXPECT_EQ(p.taskdir, c.taskdir) << c.what;
        EXPECT_EQ(p.start, c.start) << c.what;
        EXPECT_EQ(p.final, c.final) << c.what;
        // Settled, the notice lies wholly in the free area, 2 pixels clear of
        // its corner's two edges; it starts wholly outside the screen.
        const TBounds& f = p.final;
        EXPECT_TRUE(f.left >= c.work.left && f.top >= c.work.top && f.right() <= c.work.right() &&
                    f.bottom() <= c.work.bottom())
            << c.what;
        const TBounds& s = p.start;
        EXPECT_TRUE(s.right() <= c.screen.left || s.left >= c.screen.right() || s.bottom() <= c.screen.top ||
                    s.top >= c.screen.bottom())
            << c.what;
    }
}

TEST(NoticePlacement, FinalStepBesideABottomTaskBar) {
    // 2 pixels above the task bar and 2 from the right of a 1366 x 768 screen.
    const TBounds bar{0, 728, 1366, 40};
    EXPECT_EQ(noticeFinalBounds(TaskBottom, bar, 260, 120), (TBounds{1104, 606, 260, 120}));
    EXPECT_EQ(noticeStartBounds(TaskBottom, 1366, 768, 260, 120), (TBounds{1104, 768, 260, 120}));
}
