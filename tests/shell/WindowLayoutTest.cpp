/*
 * Checks how a task bar's rectangle is turned into the edge it sits on and the free area left for
 * a maximised window. A parameterised suite runs one task bar per edge of a 1920 x 1080 screen
 * through taskBarSide and maximisedBounds. taskBarFromWorkArea then recovers the strip from a
 * screen and its work area, and yields nothing when no edge or more than one edge is reserved.
 * maximiseInto joins both steps, and its result stays in desktop coordinates on a screen that does
 * not start at the origin.
 */
#include "shell/dialogs/WindowLayout.h"

#include <gtest/gtest.h>

using cf::TBounds;

namespace {

// One row of the table: a readable name, the task bar rectangle, the side expected from
// taskBarSide and the rectangle expected from maximisedBounds.
struct SideCase {
    const char* name;
    TBounds taskBar;
    int side;
    TBounds maximised;
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const SideCase& c, std::ostream* os) {
    *os << c.name;
}

class TaskBarSide : public ::testing::TestWithParam<SideCase> {};

TEST_P(TaskBarSide, SideAndFreeArea) {
    const SideCase& c = GetParam();
    EXPECT_EQ(cf::taskBarSide(c.taskBar, 1920, 1080), c.side);
    EXPECT_EQ(cf::maximisedBounds(c.taskBar, 1920, 1080), c.maximised);
}

// The name generator gives tests such as SideAndFreeArea/left, so the names must stay plain
// identifier words. In the left case the free area starts at the bar's right edge, 60, and is 1920
// - 60 = 1860 wide. In the top case it starts at y 48 and is 1080 - 48 = 1032 high.
INSTANTIATE_TEST_SUITE_P(Screen1920x1080, TaskBarSide,
                         ::testing::Values(SideCase{"bottom", {0, 1040, 1920, 40}, cf::TaskBottom, {0, 0, 1920, 1040}},
                                           SideCase{"left", {0, 0, 60, 1080}, cf::TaskLeft, {60, 0, 1860, 1080}},
                                           SideCase{"right", {1860, 0, 60, 1080}, cf::TaskRight, {0, 0, 1860, 1080}},
                                           SideCase{"top", {0, 0, 1920, 48}, cf::TaskTop, {0, 48, 1920, 1032}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WorkArea, FindsTheSingleStrip) {
    const TBounds screen{0, 0, 1920, 1080};
    // The work area ends at row 1040, so the strip below it is the 40 rows from 1040 to 1080.
    EXPECT_EQ(cf::taskBarFromWorkArea(screen, {0, 0, 1920, 1040}), (TBounds{0, 1040, 1920, 40}));
    EXPECT_EQ(cf::taskBarFromWorkArea(screen, {60, 0, 1860, 1080}), (TBounds{0, 0, 60, 1080}));
    EXPECT_EQ(cf::taskBarFromWorkArea(screen, {0, 0, 1860, 1080}), (TBounds{1860, 0, 60, 1080}));
    EXPECT_EQ(cf::taskBarFromWorkArea(screen, {0, 30, 1920, 1050}), (TBounds{0, 0, 1920, 30}));
    // Nothing reserved, or panels on two edges: no single task bar.
    EXPECT_FALSE(cf::taskBarFromWorkArea(screen, screen));
    // Both the left 60 columns and the top 30 rows are reserved, so there are two strips and none
    // is picked.
    EXPECT_FALSE(cf::taskBarFromWorkArea(screen, {60, 30, 1860, 1050}));
}

TEST(Maximise, BottomTaskBarOfTheExample) {
    const auto m = cf::maximiseInto({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    EXPECT_EQ(m.bounds, (TBounds{0, 0, 1920, 1040}));
    EXPECT_EQ(m.taskdir, cf::TaskBottom);
}

TEST(Maximise, LeftTaskBarOnASecondScreen) {
    // A screen to the right of a first one: the result is in desktop
    // coordinates.
    const auto m = cf::maximiseInto({1920, 0, 1280, 1024}, {1980, 0, 1220, 1024});
    // The bar is 1980 - 1920 = 60 columns wide at the screen's left edge, and the bounds keep the
    // desktop x of 1980 rather than a screen-relative 60.
    EXPECT_EQ(m.bounds, (TBounds{1980, 0, 1220, 1024}));
    EXPECT_EQ(m.taskdir, cf::TaskLeft);
}

TEST(Maximise, NoTaskBarFillsTheFreeArea) {
    EXPECT_EQ(cf::maximiseInto({0, 0, 1024, 768}, {0, 0, 1024, 768}).bounds, (TBounds{0, 0, 1024, 768}));
    // Even with panels on two edges, where no task bar is found, the window still fills the work
    // area.
    EXPECT_EQ(cf::maximiseInto({0, 0, 1920, 1080}, {60, 30, 1860, 1050}).bounds, (TBounds{60, 30, 1860, 1050}));
}

}  // namespace
