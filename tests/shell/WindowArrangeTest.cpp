#include "shell/windows/WindowArrange.h"

#include <gtest/gtest.h>

using cf::TWinBounds;

TEST(WindowArrange, TilesThreeInARowOnTheScreen) {
    const std::vector<TWinBounds> want = {{0, 0, 640, 525},   {640, 0, 640, 525},   {1280, 0, 640, 525},
                                          {0, 525, 640, 525}, {640, 525, 640, 525}, {1280, 525, 640, 525},
                                          {0, 1050, 640, 525}};
    EXPECT_EQ(cf::TileBounds(7, 1920, 1080), want);
    EXPECT_TRUE(cf::TileBounds(0, 1920, 1080).empty());
}

TEST(WindowArrange, FloatsInACascade) {
    const std::vector<TWinBounds> want = {{0, 0, 960, 525}, {20, 30, 960, 525}, {40, 60, 960, 525}};
    EXPECT_EQ(cf::FloatBounds(3, 1920, 1080), want);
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
