/*
 * Turns a data file, its indicator arrays and a page into the pixel shapes of a TTrendScene.
 * BuildTrendScene copies the page with the layout's drawWidth, then runs three steps in order.
 * BuildFrameScene resets the frames, rects and clips. buildCandlePanel derives the page scale from
 * the records in view and places guides, candles and moving averages. buildOscPanel uses a fixed 0
 * to 100 scale. Both panels map values through Fy2Iy on their own rect, and polylines are reused
 * through a used counter and trimmed afterwards.
 */
#include "trend/TrendScene.h"

#include "stats/DataFile.h"

#include <algorithm>
#include <cstddef>

namespace cf {

namespace {

void addHLine(std::vector<TFill>& out, int x1, int x2, int y, std::uint32_t rgb) {
    // Empty or reversed spans add nothing. The line is a one-pixel-high fill that ends before x2.
    if (x2 > x1) out.push_back({{x1, y, x2, y + 1}, rgb});
}

void addVLine(std::vector<TFill>& out, int x, int y1, int y2, std::uint32_t rgb) {
    if (y2 > y1) out.push_back({{x, y1, x + 1, y2}, rgb});
}

// The shapes of one candle by column width: from 3 pixels up white wicks
// (none while High and Low are the ends of the body) and a body that leaves
// the column's first pixel free; at 2 a white tick at the close reaching into
// the next column and a line from High to Low; at 1 that line alone. The line
// takes its own column's colour.
void addCandle(std::vector<TFill>& out, const TCandle& k, int width) {
    const int c = k.column;
    if (width >= 3) {
        addVLine(out, k.xc, k.yHigh, std::min(k.yOpen, k.yClose), trendrgb::kWhite);
        addVLine(out, k.xc, std::max(k.yOpen, k.yClose), k.yLow, trendrgb::kWhite);
    } else if (width == 2) {
        // At width 2, column 3 gets a tick from x 7 up to 9 (exclusive), which reaches one pixel
        // into column 4.
        addHLine(out, k.xc, (c + 1) * 2 + 1, k.yClose, trendrgb::kWhite);
        addVLine(out, k.xc, k.yHigh, k.yLow, k.rgb);
    } else {
        addVLine(out, k.xc, k.yHigh, k.yLow, k.rgb);
    }
    if (width > 2) {
        // The body spans the column minus its first pixel. For example, width 4 and column 2 cover
        // x 9 to 11, with 12 excluded.
        const int x1 = c * width + 1;
        const int x2 = (c + 1) * width;
        // A body of zero height becomes a one-row line in the flat colour, so it still shows.
        if (x1 == x2 || k.yOpen == k.yClose) {
            addHLine(out, x1, x2, k.yOpen, trendrgb::kFlat);
        } else {
            out.push_back({{x1, std::min(k.yOpen, k.yClose), x2, std::max(k.yOpen, k.yClose)}, k.rgb});
        }
    }
}

// An indicator array over the page, on the scale low..high of the rect.
void addIndicatorLine(std::vector<TPolyline>& lines, std::size_t& used, const std::vector<float>& values,
                      std::uint32_t rgb, const TTrendPage& page, int recordCount, const TRectI& rect, float low,
                      float high) {
    if (values.empty()) return;
    // A slot is added only when no earlier slot is free. used counts the slots that received
    // points.
    if (lines.size() <= used) lines.resize(used + 1);
    TPolyline& line = lines[used];
    line.rgb = rgb;
    line.points.clear();
    const int perPage = page.DrawsPerPage();
    const int w = page.FUnitWidth;
    const long long size = static_cast<long long>(values.size());
    for (int c = 0; c < perPage; ++c) {
        // Turns a column's distance into an index from the oldest record. For example, with 100
        // records, distance 0 gives index 99.
        const long long e = static_cast<long long>(recordCount) - page.DistanceOfColumn(c) - 1;
        // Columns in the blank margin or past the array's end are skipped, so the line joins only
        // existing values.
        if (e < 0 || e >= size) continue;
        line.points.push_back({c * w + w / 2, Fy2Iy(rect, low, high, values[static_cast<std::size_t>(e)])});
    }
    // A line with no visible points leaves its slot for the next array.
    if (!line.points.empty()) ++used;
}

void buildCandlePanel(const IDataFile& df, const TIndicators& ind, const TTrendPage& page, bool showAvgLines,
                      bool showAxisLines, TCandlePanel& panel) {
    panel.hasScale = false;
    panel.max = panel.min = panel.high = panel.low = 0;
    panel.candles.clear();
    panel.guides.clear();
    panel.fills.clear();
    std::size_t usedLines = 0;

    const int perPage = page.DrawsPerPage();
    const int w = page.FUnitWidth;
    // The bounds start beyond ordinary values, so the first record sets both of them.
    float max = -3.4e38f, min = 3.4e38f;
    // The records of the page, remembered by column for the candles.
    for (int c = 0; c < perPage; ++c) {
        const int d = page.DistanceOfColumn(c);
        const auto rec = df.GetRecordBack(d);
        // A distance without a record, such as one in the blank margin, leaves its column empty.
        if (!rec) continue;
        max = std::max(max, rec->High);
        min = std::min(min, rec->Low);
        TCandle k;
        k.column = c;
        k.distance = d;
        k.open = rec->Open;
        k.close = rec->Close;
        k.high = rec->High;
        k.low = rec->Low;
        panel.candles.push_back(k);
    }
    // No records leave max below min, and a flat page makes them equal. In both cases there is no
    // scale and nothing is drawn.
    if (!(max > min)) {
        panel.candles.clear();
        panel.lines.resize(0);
        return;
    }
    panel.hasScale = true;
    panel.max = max;
    panel.min = min;
    // For example, max 120 and min 100 give a = 1, so the scale runs from 98 to 121.
    const float a = (max - min) / 20;
    panel.high = max + a;
    panel.low = min - 2 * a;
    const TRectI& r = panel.rect;

    if (showAxisLines) {
        for (double v : GuideValues(r.height(), max, min))
            panel.guides.push_back({r.left + 1, r.right - 1, Fy2Iy(r, panel.low, panel.high, v), trendrgb::kGuide, v});
    }

    for (TCandle& k : panel.candles) {
        k.xc = k.column * w + w / 2;
        k.yOpen = Fy2Iy(r, panel.low, panel.high, k.open);
        k.yClose = Fy2Iy(r, panel.low, panel.high, k.close);
        k.yHigh = Fy2Iy(r, panel.low, panel.high, k.high);
        k.yLow = Fy2Iy(r, panel.low, panel.high, k.low);
        // Screen rows grow downwards, so a close drawn above the open is a rise. Equal pixel rows
        // give the flat colour even when the values differ.
        k.rgb = k.yOpen > k.yClose ? trendrgb::kRise : k.yOpen < k.yClose ? trendrgb::kFall : trendrgb::kFlat;
        addCandle(panel.fills, k, w);
    }

    if (showAvgLines) {
        for (std::size_t i = 0; i < ind.MA.size(); ++i)
            addIndicatorLine(panel.lines, usedLines, ind.MA[i], trendrgb::kLines[i], page, df.RecordCount(), r,
                             panel.low, panel.high);
    }
    // Drops slots left over from an earlier paint that had more lines.
    panel.lines.resize(usedLines);
}

void buildOscPanel(const IDataFile& df, const TIndicators& ind, const TTrendPage& page, bool showAxisLines,
                   TPanelScene& panel) {
    panel.guides.clear();
    panel.fills.clear();
    const TRectI& r = panel.rect;
    if (showAxisLines) {
        const std::pair<int, std::uint32_t> levels[] = {
            {80, trendrgb::kOsc80}, {50, trendrgb::kOsc50}, {20, trendrgb::kOsc20}};
        for (const auto& [v, rgb] : levels)
            panel.guides.push_back({r.left + 1, r.right, Fy2Iy(r, 0, 100, v), rgb, double(v)});
    }
    std::size_t used = 0;
    for (std::size_t i = 0; i < ind.RSI.size(); ++i)
        addIndicatorLine(panel.lines, used, ind.RSI[i], trendrgb::kLines[i], page, df.RecordCount(), r, 0, 100);
    panel.lines.resize(used);
}

}  // namespace

void BuildFrameScene(const TGridLayout& layout, TTrendScene& scene) {
    scene.layout = layout;
    scene.frames.clear();
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col) {
            const TRectI cell = layout.Cell(col, row);
            if (!cell.empty()) scene.frames.push_back(cell);
        }
    // Both panels are emptied, so a window without a series shows no shapes left from an earlier
    // paint.
    for (TPanelScene* panel : {static_cast<TPanelScene*>(&scene.candle), &scene.osc}) {
        panel->guides.clear();
        panel->fills.clear();
        panel->lines.clear();
    }
    scene.candle.candles.clear();
    scene.candle.hasScale = false;
    scene.candle.rect = layout.CandleRect();
    scene.osc.rect = layout.OscRect();
    // A value at the bottom of a scale lies on the panel's bottom edge, one
    // row above the frame; only the frames themselves are kept clear.
    for (auto [panel, cell] : {std::pair{static_cast<TPanelScene*>(&scene.candle), layout.Cell(0, 0)},
                               std::pair{static_cast<TPanelScene*>(&scene.osc), layout.Cell(0, 1)}})
        panel->clip = {cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
}

std::vector<float> OverviewValues(const IDataFile& df) {
    std::vector<float> values = df.GetDQS();
    // Keeps only the entries that belong to a record. A negative record count counts as zero.
    values.resize(std::min(values.size(), static_cast<std::size_t>(std::max(df.RecordCount(), 0))));
    return values;
}

void BuildTrendScene(const IDataFile& df, const TIndicators& ind, const TTrendPage& pageIn, const TGridLayout& layout,
                     bool showAvgLines, bool showAxisLines, TTrendScene& scene) {
    // A local copy lets the layout's drawWidth decide DrawsPerPage without changing the caller's
    // page.
    TTrendPage page = pageIn;
    page.drawWidth = layout.drawWidth;
    BuildFrameScene(layout, scene);
    buildCandlePanel(df, ind, page, showAvgLines, showAxisLines, scene.candle);
    buildOscPanel(df, ind, page, showAxisLines, scene.osc);
}

}  // namespace cf
