// Layout of the grid, value to pixel row, guide lines and their rounding.

#include "trend/TrendGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace cf;

TEST(TrendGeometry, LayoutFromTheAreaSize) {
    // 1920 x 1000 window: the area below the 50-pixel strip is 950 high;
    // u = 949 / 24.
    const TGridLayout g = LayoutGrid(1920, 950);
    EXPECT_EQ(g.drawWidth, 1919);
    EXPECT_EQ(g.rowHeight[0], 395);  // round(395.42)
    EXPECT_EQ(g.rowHeight[1], 316);  // round(316.33)
    EXPECT_EQ(g.rowHeight[2], 237);  // round(237.25)
    EXPECT_EQ(g.Cell(0, 0), (TRectI{0, 0, 1920, 396})) << "widened one to the right and one down";
    EXPECT_EQ(g.Cell(0, 1), (TRectI{0, 395, 1920, 712})) << "sharing its top line with row 0's bottom";
    EXPECT_EQ(g.Cell(1, 0), (TRectI{1919, 0, 1920, 396}));
    EXPECT_EQ(g.CandleRect(), (TRectI{0, 2, 1920, 394}));
    EXPECT_EQ(g.OscRect(), (TRectI{0, 397, 1920, 710}));
    // The overview: over row 2 inside its frame; in the window 50 lower.
    EXPECT_EQ(g.OverviewRect(), (TRectI{1, 395 + 316 + 1, 1919, 395 + 316 + 1 + 235}));
    EXPECT_LE(g.Cell(0, 2).bottom, 950) << "the three rows fit the area";

    // Height 49 gives u = 2 exactly.
    const TGridLayout e = LayoutGrid(100, 49);
    EXPECT_EQ(e.rowHeight[0], 20);
    EXPECT_EQ(e.rowHeight[2], 12);
    // Degenerate sizes give empty rectangles, never negative ones.
    for (const auto& [w, h] : {std::pair{0, 0}, {1, 1}, {2, 3}}) {
        const TGridLayout d = LayoutGrid(w, h);
        EXPECT_GE(d.drawWidth, 0);
        EXPECT_GE(d.OverviewRect().width(), 0);
        EXPECT_GE(d.OverviewRect().height(), 0);
    }
}

TEST(TrendGeometry, ValueToPixelRow) {
    const TRectI r{0, 10, 100, 110};  // 100 rows
    EXPECT_EQ(Fy2Iy(r, 0, 100, 100), 10);
    EXPECT_EQ(Fy2Iy(r, 0, 100, 0), 110);
    EXPECT_EQ(Fy2Iy(r, 0, 100, 50), 60);
    EXPECT_EQ(Fy2Iy(r, 0, 100, 150), -40) << "outside the scale lies outside the rectangle";
    // Ties go to the even row.
    const TRectI four{0, 0, 10, 4};        // a step of 1 per row
    EXPECT_EQ(Fy2Iy(four, 0, 4, 1.5), 2);  // 2.5 -> 2
    EXPECT_EQ(Fy2Iy(four, 0, 4, 2.5), 2);  // 1.5 -> 2
    EXPECT_EQ(Fy2Iy(four, 0, 4, 0.5), 4);  // 3.5 -> 4
    // No scale or no height: 0.
    EXPECT_EQ(Fy2Iy(r, 5, 5, 5), 0);
    EXPECT_EQ(Fy2Iy(r, 6, 5, 5), 0);
    EXPECT_EQ(Fy2Iy(TRectI{0, 10, 100, 10}, 0, 100, 50), 0);
    EXPECT_EQ(Fy2Iy(r, 0, 100, 1e300), -1000000000 + 10) << "an absurd value stays inside int";
}

TEST(TrendGeometry, GuideLineCount) {
    struct Case {
        int height, lines;
    };
    const Case cases[] = {{400, 17}, {60, 3}, {40, 3}, {0, 3}, {75, 3}, {100, 5}, {392, 15}, {425, 17}};
    for (const Case& c : cases) EXPECT_EQ(GuideLineCount(c.height), c.lines) << c.height;
}

TEST(TrendGeometry, GuideValuesMoveToTheStepOfTheirMagnitude) {
    struct Case {
        double v, step;
    };
    const Case cases[] = {{-37.123, 0.01}, {-0.004, 0.01}, {3.14159, 0.01}, {9.999, 0.01}, {10.02, 0.05},
                          {47.77, 0.05},   {50.0, 0.1},    {73.21, 0.1},    {99.97, 0.1},  {123.4, 0.5},
                          {777.7, 1},      {4321, 5},      {9876, 10},      {12345, 100}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(GuideStep(c.v), c.step) << c.v;
        // Above the middle and below it.
        for (double mid : {c.v - 1000, c.v + 1000}) {
            const double r = RoundGuideValue(c.v, mid);
            const double units = r / c.step;
            EXPECT_NEAR(units, std::round(units), 1e-6) << c.v << " -> " << r;
            // Truncation moves a negative value up to one and a half steps.
            EXPECT_LE(std::abs(r - c.v), 1.5 * c.step + 1e-9) << c.v << " -> " << r;
        }
        EXPECT_EQ(RoundGuideValue(c.v, c.v), c.v) << "the middle stays";
    }
    // Above the middle: half a step added, then truncated; below: rounded.
    EXPECT_NEAR(RoundGuideValue(73.21, 0), 73.2, 1e-9);
    EXPECT_NEAR(RoundGuideValue(73.21, 100), 73.3, 1e-9);
    EXPECT_NEAR(RoundGuideValue(12.31, 0), 12.30, 1e-9);
    EXPECT_NEAR(RoundGuideValue(12.31, 100), 12.35, 1e-9);
}

TEST(TrendGeometry, GuideValuesSpanThePage) {
    const std::vector<double> v = GuideValues(400, 80.0f, 40.0f);
    ASSERT_EQ(v.size(), 17u);
    EXPECT_NEAR(v.front(), 80.0, 0.1);
    EXPECT_NEAR(v.back(), 40.0, 0.1);
    for (std::size_t i = 1; i < v.size(); ++i) EXPECT_LT(v[i], v[i - 1]);
    EXPECT_EQ(GuideValues(40, 60.0f, 59.0f).size(), 3u);
}
