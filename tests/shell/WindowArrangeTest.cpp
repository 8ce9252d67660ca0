#include "shell/windows/WindowArrange.h"

#include <gtest/gtest.h>

using cf::TWinBounds;

namespace {

bool inside(const TWinBounds& f, const TWinBounds& area) {
    return f.x >= area.x && f.y >= area.y && f.right() <= area.right() && f.bottom() <= area.bottom();
}

bool overlap(const TWinBounds& a, const TWinBounds& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

}  // namespace

TEST(WindowArrange, TilesFramesThreeInARowInTheFreeArea) {
    // A 1920 x 1080 screen with a 30-pixel task bar at the bottom.
    const TWinBounds area{0, 0, 1920, 1050};
    const std::vector<TWinBounds> six = {{0, 0, 640, 525},   {640, 0, 640, 525},   {1280, 0, 640, 525},
                                         {0, 525, 640, 525}, {640, 525, 640, 525}, {1280, 525, 640, 525}};
    EXPECT_EQ(cf::TileFrames(6, area, 230), six);
    EXPECT_EQ(cf::TileFrames(2, area, 230), std::vector<TWinBounds>(six.begin(), six.begin() + 2));
    EXPECT_TRUE(cf::TileFrames(0, area, 230).empty());
    // A panel at the top of another screen moves every frame below it.
    EXPECT_EQ(cf::TileFrames(1, {1920, 32, 1280, 992}, 230).front(), (TWinBounds{1920, 32, 426, 496}));
}

TEST(WindowArrange, MoreTiledWindowsGetLowerRowsNotRowsOffTheScreen) {
    const TWinBounds area{0, 0, 1920, 1050};
    // Seven windows: three rows, every frame on the screen, none over another.
    const auto seven = cf::TileFrames(7, area, 230);
    ASSERT_EQ(seven.size(), 7u);
    EXPECT_EQ(seven[6], (TWinBounds{0, 700, 640, 350}));
    for (std::size_t i = 0; i < seven.size(); ++i) {
        EXPECT_TRUE(inside(seven[i], area)) << i;
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(seven[i], seven[j])) << i << " " << j;
    }
    // Rows stop at the smallest height a window may have: four rows of 262
    // fit, a fifth would not; the thirteenth window starts over at the top.
    const auto many = cf::TileFrames(14, area, 230);
    EXPECT_EQ(many[11], (TWinBounds{1280, 786, 640, 262}));
    EXPECT_EQ(many[12], many[0]);
    EXPECT_EQ(many[13], many[1]);
}

TEST(WindowArrange, FloatsInACascadeThatKeepsEveryTitleBarOnTheScreen) {
    const TWinBounds area{0, 0, 1920, 1050};
    const std::vector<TWinBounds> three = {{0, 0, 960, 525}, {20, 30, 960, 525}, {40, 60, 960, 525}};
    EXPECT_EQ(cf::FloatFrames(3, area, 24), three);
    // A title bar higher than 30 pixels sets the step.
    EXPECT_EQ(cf::FloatFrames(2, area, 41)[1], (TWinBounds{20, 41, 960, 525}));
    // The cascade starts again at the top before a frame reaches past the
    // bottom, and at the left before one reaches past the right edge.
    const TWinBounds small{100, 50, 1000, 400};
    const auto frames = cf::FloatFrames(40, small, 30);
    EXPECT_EQ(frames[6], (TWinBounds{220, 230, 500, 200}));
    EXPECT_EQ(frames[7], (TWinBounds{240, 50, 500, 200}));
    EXPECT_EQ(frames[26], (TWinBounds{100, 50 + 5 * 30, 500, 200}));
    for (const TWinBounds& f : frames) EXPECT_TRUE(inside(f, small)) << f.x << "," << f.y;
}

TEST(WindowArrange, FramesAndClientAreas) {
    const cf::TFrameMargins m{1, 20, 1, 4};
    const TWinBounds frame{0, 0, 640, 525};
    EXPECT_EQ(cf::ClientBounds(frame, m), (TWinBounds{1, 20, 638, 501}));
    EXPECT_EQ(cf::FrameBounds(cf::ClientBounds(frame, m), m), frame);

    const std::vector<TWinBounds> screens = {{0, 0, 1280, 860}, {1280, 100, 1024, 768}};
    struct Case {
        TWinBounds frame;
        bool reachable;
    };
    const Case cases[] = {
        {{0, 0, 400, 300}, true},
        {{0, -5, 400, 300}, false},       // the title bar's top is above the screen
        {{1250, 0, 400, 300}, false},     // 30 columns left of the first screen's edge, above the second
        {{1300, 120, 400, 300}, true},    // on the second screen
        {{-360, 400, 400, 300}, true},    // 40 columns still on the screen
        {{-370, 400, 400, 300}, false},
        {{100, 850, 400, 300}, false},    // the title bar's rows leave the screen at the bottom
    };
    for (const Case& c : cases)
        EXPECT_EQ(cf::TitleBarReachable(c.frame, 20, screens), c.reachable) << c.frame.x << "," << c.frame.y;
}

TEST(WindowArrange, NextAndPreviousWindow) {
    // Windows 1, 2 and 3; then 2 has closed.
    const std::vector<int> all = {1, 2, 3};
    EXPECT_EQ(cf::NextWindowIndex(all, 3), -1);  // "已到最后一个窗口！"
    EXPECT_EQ(cf::PrevWindowIndex(all, 3), 1);
    EXPECT_EQ(cf::NextWindowIndex(all, 0), 0);   // after tiling the cursor is 0
    EXPECT_EQ(cf::PrevWindowIndex(all, 0), -1);  // "已到最前一个窗口！"
    const std::vector<int> without2 = {1, 3};
    EXPECT_EQ(cf::NextWindowIndex(without2, 1), 1);
    EXPECT_EQ(cf::PrevWindowIndex(without2, 3), 0);
    EXPECT_EQ(cf::NextWindowIndex({}, 0), -1);
}
