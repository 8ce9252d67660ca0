// Paging, moving the selected draw and zooming over a series.

#include "trend/PagePara.h"
#include "trend/TrendPage.h"

#include <gtest/gtest.h>

using namespace cf;

namespace {

// 800 pixels at width 4 over 10000 records, the newest draw selected.
TTrendPage page800() {
    TTrendPage p;
    p.drawWidth = 800;
    p.recordCount = 10000;
    p.hasData = true;
    p.AfterLoad();
    return p;
}

}  // namespace

TEST(TrendPage, EightHundredPixelsAtWidthFour) {
    TTrendPage p = page800();
    EXPECT_EQ(p.DrawsPerPage(), 200);
    EXPECT_EQ(p.Margin(), 25);
    EXPECT_EQ(p.DistanceOfColumn(0), 199);
    EXPECT_EQ(p.DistanceOfColumn(199), 0);

    EXPECT_EQ(p.ScrollTo(-1000), TTrendPage::kRepaint);
    EXPECT_EQ(p.FPageStart, -25);
    EXPECT_EQ(p.ScrollTo(-26), 0) << "already at the lower bound";
    p.ScrollTo(1000000);
    EXPECT_EQ(p.FPageStart, 10000 - 200);
    p.ScrollTo(123);
    EXPECT_EQ(p.FPageStart, 123);

    EXPECT_EQ(p.MoveCursor(-1000), TTrendPage::kInfo | TTrendPage::kRepaint);
    EXPECT_EQ(p.FDataIndex, -25);
    p.MoveCursor(1000000);
    EXPECT_EQ(p.FDataIndex, 9999);
    EXPECT_EQ(p.FPageStart, 9800);
}

TEST(TrendPage, MarginAndPageWithoutWidth) {
    TTrendPage p;
    p.drawWidth = 20;
    EXPECT_EQ(p.DrawsPerPage(), 5);
    EXPECT_EQ(p.Margin(), 1) << "at least one";
    p.FUnitWidth = 0;
    EXPECT_EQ(p.DrawsPerPage(), 0);
    p.FUnitWidth = -4;
    EXPECT_EQ(p.DrawsPerPage(), 0);
}

TEST(TrendPage, ZoomSteps) {
    struct Case {
        int from, to, expected;
    };
    const Case cases[] = {
        {1, 3, 2},     // zoom in from 1: 3 rounded down
        {2, 4, 4},     // zoom in from 2
        {2, 0, 1},     // zoom out from 2: 0 becomes 1
        {1, -1, 1},    // zoom out at 1 stays
        {40, 42, 40},  // zoom in at 40 stays
        {38, 40, 40}, {4, 7, 6}, {4, 1000, 40},
    };
    for (const Case& c : cases) {
        TTrendPage p = page800();
        p.FUnitWidth = c.from;
        const int done = p.SetZoom(c.to);
        EXPECT_EQ(p.FUnitWidth, c.expected) << c.from << " -> " << c.to;
        EXPECT_EQ(done != 0, c.expected != c.from) << c.from << " -> " << c.to;
    }
}

TEST(TrendPage, ZoomCentresThePageOnTheSelection) {
    TTrendPage p = page800();
    p.MoveCursor(1000);
    ASSERT_EQ(p.FDataIndex, 1000);
    EXPECT_EQ(p.SetZoom(2), TTrendPage::kRepaint | TTrendPage::kInfo);
    EXPECT_EQ(p.DrawsPerPage(), 400);
    EXPECT_EQ(p.FPageStart, 1000 - 200);
    EXPECT_EQ(p.FDataIndex, 1000);

    // Near the newest draw the page starts at 0; near the oldest it ends there.
    p.MoveCursor(3);
    p.SetZoom(4);
    EXPECT_EQ(p.FPageStart, 0);
    p.MoveCursor(9990);
    p.SetZoom(2);
    EXPECT_EQ(p.FPageStart, 10000 - 400);
    EXPECT_EQ(p.FDataIndex, 9990);
}

TEST(TrendPage, MovingOneOlderFromTheLeftmostColumnScrollsOne) {
    TTrendPage p = page800();
    p.ScrollTo(50);
    p.MoveCursor(50 + 199);
    ASSERT_EQ(p.FPageStart, 50) << "the leftmost column is still on the page";
    EXPECT_EQ(p.MoveCursor(p.FDataIndex + 1), TTrendPage::kRepaint | TTrendPage::kInfo);
    EXPECT_EQ(p.FPageStart, 51);
    EXPECT_EQ(p.FDataIndex, 250);
    // And one newer from the rightmost column.
    p.MoveCursor(51);
    EXPECT_EQ(p.MoveCursor(50), TTrendPage::kRepaint | TTrendPage::kInfo);
    EXPECT_EQ(p.FPageStart, 50);
    // Inside the page only the selection moves.
    EXPECT_EQ(p.MoveCursor(60), TTrendPage::kInfo);
    EXPECT_EQ(p.MoveCursor(60), 0);
}

TEST(TrendPage, DistanceAtXRoundsToTheNearestColumnTiesToEven) {
    struct Case {
        int width, x, column;
    };
    const Case cases[] = {
        {4, 0, 0},   {4, 2, 0},  {4, 3, 0},  // round(0.25) = 0
        {4, 4, 0},                           // round(0.5) = 0, even
        {4, 5, 1},   {4, 12, 2},             // round(2.5) = 2, even
        {4, 8, 2},                           // round(1.5) = 2, even
        {1, 0, 0},   {1, 7, 7},  {2, 3, 1},  // (3 - 1) / 2 = 1
        {40, 60, 1},                         // round(40 / 40)
        {4, -6, -2},                         // left of the grid: round(-2) = -2
    };
    for (const Case& c : cases) {
        TTrendPage p = page800();
        p.FUnitWidth = c.width;
        p.ScrollTo(10);
        EXPECT_EQ(p.DistanceAtX(c.x), p.DistanceOfColumn(c.column)) << "width " << c.width << " x " << c.x;
    }
}

TEST(TrendPage, NothingHappensWithoutADataFile) {
    TTrendPage p;
    p.drawWidth = 800;
    EXPECT_EQ(p.ScrollTo(10), 0);
    EXPECT_EQ(p.MoveCursor(10), 0);
    EXPECT_EQ(p.SetZoom(8), 0);
    EXPECT_EQ(p.FPageStart, 0);
    EXPECT_EQ(p.FDataIndex, 0);
    EXPECT_EQ(p.FUnitWidth, 4);
}

TEST(TrendPage, AfterLoad) {
    // A new window: an empty series leaves the page blank and nothing selected.
    TTrendPage p;
    p.drawWidth = 800;
    p.hasData = true;
    p.AfterLoad();
    EXPECT_EQ(p.FPageStart, -200);
    EXPECT_EQ(p.FDataIndex, -1);
    // The first load selects the newest draw at the right edge.
    p.recordCount = 10000;
    EXPECT_EQ(p.AfterLoad(), TTrendPage::kRepaint | TTrendPage::kInfo);
    EXPECT_EQ(p.FPageStart, 0);
    EXPECT_EQ(p.FDataIndex, 0);
    // A refresh after the user moved goes back to the newest draw.
    p.MoveCursor(700);
    p.AfterLoad();
    EXPECT_EQ(p.FDataIndex, 0);
    EXPECT_EQ(p.FPageStart, 0);
}

TEST(TrendPage, ShortSeriesKeepsTheMarginBound) {
    // Fewer records than a page: the upper bound lies below -m, -m wins.
    TTrendPage p = page800();
    p.recordCount = 50;
    p.AfterLoad();
    p.ScrollTo(5);
    EXPECT_EQ(p.FPageStart, -25);
    p.MoveCursor(49);
    EXPECT_EQ(p.FDataIndex, 49);
}

TEST(PagePara, CopyReplacesTheSelection) {
    TPagePara pp;
    EXPECT_EQ(pp.itype, TPagePara::kNumber);
    pp.data = {"old"};
    pp.Copy({"07", "12", "99"});
    EXPECT_EQ(pp.data, (std::vector<std::string>{"07", "12", "99"}));
    // The kinds are distinct and only the number series is 0.
    EXPECT_NE(TPagePara::kSum, TPagePara::kSpan);
    EXPECT_NE(TPagePara::kSpan, TPagePara::kOmission);
    EXPECT_NE(TPagePara::kSum, TPagePara::kOmission);
    EXPECT_NE(TPagePara::kSum * TPagePara::kSpan * TPagePara::kOmission, 0);
}
