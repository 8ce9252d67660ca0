// The shapes of a paint: candles by column width, the page scale, guide
// lines, indicator lines, blank columns and a flat page.

#include "TrendTestUtil.h"
#include "trend/Indicators.h"
#include "trend/TrendScene.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cf;
using cf::test::hitsAt;
using cf::test::loadedPage;
using cf::test::TSeriesFixture;

namespace {

// 500 draws, a hit every seventh: +9 then six times -1.
std::vector<int> everySeventh(int count) {
    // Collects 0, 7, 14 and so on below the count; for 500 that gives 72 hits, the last at 497.
    std::vector<int> hits;
    for (int i = 0; i < count; i += 7) hits.push_back(i);
    return hits;
}

// Each test rebuilds into the one scene member, so every check reads the shapes of the latest
// build only.
struct SceneFixture : TSeriesFixture {
    TIndicators ind;
    TGridLayout layout = LayoutGrid(401, 300);  // a drawing column of 400 pixels
    TTrendScene scene;

    SceneFixture() : TSeriesFixture(hitsAt(500, everySeventh(500))) {
        // The series must exist before CalcIndicators, which reads its records to fill the
        // indicator arrays.
        df.BuildHmSeries(1, 1, {"5"});
        CalcIndicators(df, ind);
    }
    // With the 400-pixel drawing column a unit width of 4 gives 100 draws per page, 2 gives 200
    // and 40 gives 10.
    TTrendPage page(int width) const { return loadedPage(df, layout.drawWidth, width); }
    void build(const TTrendPage& p, bool avg = true, bool axis = true) {
        BuildTrendScene(df, ind, p, layout, avg, axis, scene);
    }
    // The fills of one candle, in drawing order.
    std::vector<TFill> fillsWithin(int x1, int x2) const {
        std::vector<TFill> out;
        for (const TFill& f : scene.candle.fills)
            if (f.r.left >= x1 && f.r.left < x2) out.push_back(f);
        return out;
    }
    const TCandle& candleAt(int column) const {
        for (const TCandle& k : scene.candle.candles)
            if (k.column == column) return k;
        // Reports the missing column and returns the first candle so the test can carry on to its
        // other checks.
        ADD_FAILURE() << "no candle in column " << column;
        return scene.candle.candles.front();
    }
};

// Distance counts back from the newest draw, 0 being the newest; a hit is a record whose close is
// above its open.
bool isHit(const TDataFile& df, int distance) {
    const TDataRec r = *df.GetRecordBack(distance);
    return r.Close > r.Open;
}

}  // namespace

TEST(TrendScene, PageScaleAndCandleColours) {
    SceneFixture f;
    f.build(f.page(4));
    const TCandlePanel& c = f.scene.candle;
    ASSERT_TRUE(c.hasScale);
    ASSERT_EQ(c.candles.size(), 100u);
    float max = -1e30f, min = 1e30f;
    for (int d = 0; d < 100; ++d) {
        max = std::max(max, f.df.GetRecordBack(d)->High);
        min = std::min(min, f.df.GetRecordBack(d)->Low);
    }
    EXPECT_EQ(c.max, max);
    EXPECT_EQ(c.min, min);
    // The scale adds a twentieth of the span above and two twentieths below: max 100 and min 40
    // give a step of 3, so high 103 and low 34.
    EXPECT_EQ(c.high, max + (max - min) / 20);
    EXPECT_EQ(c.low, min - 2 * ((max - min) / 20));
    for (const TCandle& k : c.candles) {
        // Column 99 is the rightmost and newest (distance 0); column 0 holds distance 99.
        EXPECT_EQ(k.distance, 99 - k.column);
        // The centre of a 4-pixel column is its third pixel: column 0 at x 2, column 5 at x 22.
        EXPECT_EQ(k.xc, k.column * 4 + 2);
        if (isHit(f.df, k.distance)) {
            EXPECT_LT(k.yClose, k.yOpen) << "a hit rises";
            EXPECT_EQ(k.rgb, trendrgb::kRise);
        } else {
            EXPECT_GT(k.yClose, k.yOpen) << "a miss falls";
            EXPECT_EQ(k.rgb, trendrgb::kFall);
        }
        EXPECT_GE(std::min(k.yHigh, k.yLow), c.rect.top);
        EXPECT_LT(std::max(k.yHigh, k.yLow), c.rect.bottom);
    }
}

TEST(TrendScene, CandleShapesByColumnWidth) {
    SceneFixture f;
    for (int width : {1, 2, 4, 40}) {
        SCOPED_TRACE("width " + std::to_string(width));
        f.build(f.page(width));
        // 400 / width gives 400, 200, 100 and 10 candles for the four widths.
        const int perPage = 400 / width;
        ASSERT_EQ(f.scene.candle.candles.size(), static_cast<std::size_t>(perPage));
        for (int column : {0, perPage / 2, perPage - 1}) {
            const TCandle& k = f.candleAt(column);
            const std::vector<TFill> fills = f.fillsWithin(column * width, (column + 1) * width);
            const int top = std::min(k.yOpen, k.yClose), bottom = std::max(k.yOpen, k.yClose);
            if (width >= 3) {
                // No wick beyond the body; the body leaves the column's first
                // pixel free.
                ASSERT_EQ(fills.size(), 1u);
                // At width 4, column 5 covers x 20 to 23 and the body fills x 21 to 23, one colour
                // from open to close.
                EXPECT_EQ(fills[0].r, (TRectI{column * width + 1, top, (column + 1) * width, bottom}));
                EXPECT_EQ(fills[0].rgb, k.rgb);
            } else if (width == 2) {
                // A white tick at the close into the next column, then the
                // line in this column's own colour.
                ASSERT_EQ(fills.size(), 2u);
                EXPECT_EQ(fills[0].r, (TRectI{k.xc, k.yClose, k.xc + 2, k.yClose + 1}));
                EXPECT_EQ(fills[0].rgb, trendrgb::kWhite);
                EXPECT_EQ(fills[1].r, (TRectI{k.xc, k.yHigh, k.xc + 1, k.yLow}));
                EXPECT_EQ(fills[1].rgb, k.rgb);
            } else {
                ASSERT_EQ(fills.size(), 1u);
                // At width 1 the column is a single pixel, so the candle is only its high-to-low
                // line at x equal to the column.
                EXPECT_EQ(fills[0].r, (TRectI{column, k.yHigh, column + 1, k.yLow}));
                EXPECT_EQ(fills[0].rgb, k.rgb) << "each line in its own column's colour, the first too";
            }
        }
    }
}

TEST(TrendScene, FlatPageDrawsNothingInTheCandlePanel) {
    TSeriesFixture flat(std::vector<std::string>(300, "12345"));
    flat.df.BuildHmSeries(1, 1, {"0123456789"});  // every draw a hit, no up-step
    TIndicators ind;
    CalcIndicators(flat.df, ind);
    TTrendScene scene;
    const TGridLayout layout = LayoutGrid(401, 300);
    BuildTrendScene(flat.df, ind, loadedPage(flat.df, 400), layout, true, true, scene);
    EXPECT_FALSE(scene.candle.hasScale);
    EXPECT_TRUE(scene.candle.candles.empty());
    EXPECT_TRUE(scene.candle.fills.empty());
    EXPECT_TRUE(scene.candle.guides.empty());
    EXPECT_TRUE(scene.candle.lines.empty());
    // The oscillator panel is drawn as always.
    EXPECT_EQ(scene.osc.guides.size(), 3u);
    EXPECT_EQ(scene.osc.lines.size(), 2u);
}

TEST(TrendScene, BlankColumnsRightOfTheNewestDrawDrawNothing) {
    SceneFixture f;
    TTrendPage p = f.page(4);
    p.ScrollTo(-1000);
    // The lowest page start is minus the margin, and 100 draws per page give a margin of 12.
    ASSERT_EQ(p.FPageStart, -12) << "100 per page, margin 12";
    f.build(p);
    // Columns 88 to 99 would hold distances -12 to -1, which are past the newest draw, so drawing
    // stops at x 88 * 4 = 352.
    const int firstBlankX = (100 - 12) * 4;
    EXPECT_EQ(f.scene.candle.candles.size(), 88u);
    for (const TFill& fill : f.scene.candle.fills) EXPECT_LE(fill.r.right, firstBlankX);
    const TPanelScene* panels[] = {&f.scene.candle, &f.scene.osc};
    for (const TPanelScene* panel : panels) {
        EXPECT_FALSE(panel->lines.empty());
        for (const TPolyline& line : panel->lines) {
            EXPECT_EQ(line.points.size(), 88u);
            for (const TPointI& pt : line.points) EXPECT_LT(pt.x, firstBlankX);
        }
    }
    // A page wholly right of the series (an empty data file) draws nothing.
    TSeriesFixture empty(std::vector<std::string>{});
    TTrendPage none = loadedPage(empty.df, 400);
    TIndicators noInd;
    // Building into the scene used above also shows that a fresh build clears the earlier candles
    // and lines instead of keeping them.
    BuildTrendScene(empty.df, noInd, none, f.layout, true, true, f.scene);
    EXPECT_FALSE(f.scene.candle.hasScale);
    EXPECT_TRUE(f.scene.osc.lines.empty());
}

TEST(TrendScene, SwitchesForGuideLinesAndAverages) {
    SceneFixture f;
    const TTrendPage p = f.page(4);
    f.build(p, true, true);
    const TRectI cr = f.scene.candle.rect, orc = f.scene.osc.rect;
    // The number of candle guide lines follows the panel height, as GuideLineCount gives it.
    ASSERT_EQ(f.scene.candle.guides.size(), static_cast<std::size_t>(GuideLineCount(cr.height())));
    for (const TGuideLine& g : f.scene.candle.guides) {
        // Candle guides stop one pixel short of each side of the panel, while the oscillator's run
        // to its right edge.
        EXPECT_EQ(g.x1, cr.left + 1);
        EXPECT_EQ(g.x2, cr.right - 1);
        EXPECT_EQ(g.rgb, trendrgb::kGuide);
        EXPECT_EQ(g.y, Fy2Iy(cr, f.scene.candle.low, f.scene.candle.high, g.value));
    }
    ASSERT_EQ(f.scene.osc.guides.size(), 3u);
    // The oscillator's three fixed levels on its 0 to 100 scale, each with its colour, in drawing
    // order.
    const std::pair<int, std::uint32_t> levels[] = {{80, 0xFF0000}, {50, 0xC0C0C0}, {20, 0x00FFFF}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.scene.osc.guides[i].y, Fy2Iy(orc, 0, 100, levels[i].first));
        EXPECT_EQ(f.scene.osc.guides[i].rgb, levels[i].second);
        EXPECT_EQ(f.scene.osc.guides[i].x2, orc.right);
    }
    ASSERT_EQ(f.scene.candle.lines.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(f.scene.candle.lines[i].rgb, trendrgb::kLines[i]);
    ASSERT_EQ(f.scene.osc.lines.size(), 2u);
    EXPECT_EQ(f.scene.osc.lines[0].rgb, 0xFFFF00u);
    EXPECT_EQ(f.scene.osc.lines[1].rgb, 0x00FF00u);

    // Guide lines off: none in either panel; the oscillator curves stay.
    f.build(p, true, false);
    EXPECT_TRUE(f.scene.candle.guides.empty());
    EXPECT_TRUE(f.scene.osc.guides.empty());
    EXPECT_EQ(f.scene.candle.lines.size(), 6u);
    EXPECT_EQ(f.scene.osc.lines.size(), 2u);
    // Averages off: the candle panel loses its lines, the oscillator keeps its.
    f.build(p, false, true);
    EXPECT_TRUE(f.scene.candle.lines.empty());
    EXPECT_EQ(f.scene.osc.lines.size(), 2u);
    EXPECT_FALSE(f.scene.candle.fills.empty());
}

TEST(TrendScene, IndicatorLinePointsFollowTheColumns) {
    SceneFixture f;
    TTrendPage p = f.page(4);
    p.ScrollTo(50);
    f.build(p);
    const TPolyline& ma5 = f.scene.candle.lines[0];
    ASSERT_EQ(ma5.points.size(), 100u);
    for (int c = 0; c < 100; ++c) {
        // Index e counts from the oldest record: with 500 records and the page at 50, column 99 is
        // distance 50, so e is 449, and column 0 is distance 149, so e is 350.
        const int e = f.df.RecordCount() - p.DistanceOfColumn(c) - 1;
        EXPECT_EQ(ma5.points[static_cast<std::size_t>(c)],
                  (TPointI{c * 4 + 2, Fy2Iy(f.scene.candle.rect, f.scene.candle.low, f.scene.candle.high,
                                            f.ind.MA[0][static_cast<std::size_t>(e)])}));
    }
    // Short arrays draw only where they have entries.
    TIndicators shortInd = f.ind;
    // Keeping 400 entries leaves values only for records 350 to 399, so 50 points remain, starting
    // at column 0 (x 2).
    shortInd.MA[0].resize(400);  // the page shows the records 350 to 449
    shortInd.RSI[0].clear();
    BuildTrendScene(f.df, shortInd, p, f.layout, true, true, f.scene);
    EXPECT_EQ(f.scene.candle.lines[0].points.size(), 50u);
    EXPECT_EQ(f.scene.candle.lines[0].points.front().x, 2);
    // With the first RSI array emptied the oscillator draws only its other curve.
    EXPECT_EQ(f.scene.osc.lines.size(), 1u);
}
