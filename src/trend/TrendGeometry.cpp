/*
 * Computes the grid's pixel layout and the candle panel's guide values. LayoutGrid fills a
 * TGridLayout whose RowTop, Cell and panel rectangles all derive from its row heights and
 * drawWidth. GuideValues chains GuideLineCount, GuideStep and RoundGuideValue.
 */
#include "trend/TrendGeometry.h"

#include <algorithm>
#include <cmath>

namespace cf {

namespace {

// Nearest integer, ties to even, kept far inside int's range.
int roundEven(double v) {
    // NaN fails v == v and maps to 0. The clamp keeps the int conversion within range.
    if (!(v == v)) return 0;
    v = std::clamp(v, -1.0e9, 1.0e9);
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace

TGridLayout LayoutGrid(int width, int height) {
    TGridLayout g;
    g.width = std::max(width, 0);
    g.height = std::max(height, 0);
    g.drawWidth = std::max(g.width - 1, 0);
    // For example, height 241 gives u = 10, so the rows are 100, 80 and 60, and row 3 gets the
    // remaining 1 pixel.
    const float u = static_cast<float>(g.height - 1) / 24.0f;
    g.rowHeight[0] = std::max(roundEven(10.0 * u), 0);
    g.rowHeight[1] = std::max(roundEven(8.0 * u), 0);
    g.rowHeight[2] = std::max(roundEven(6.0 * u), 0);
    // Row 3 takes whatever the first three rows leave, and is never negative.
    g.rowHeight[3] = std::max(g.height - g.RowTop(3), 0);
    return g;
}

int TGridLayout::RowTop(int row) const {
    int top = 0;
    // Row indexes above 3 add nothing more, so they give the summed height of rows 0 to 3.
    for (int r = 0; r < row && r < 4; ++r) top += rowHeight[static_cast<std::size_t>(r)];
    return top;
}

TRectI TGridLayout::Cell(int col, int row) const {
    TRectI r;
    if (col == 0) {
        r.left = 0;
        r.right = drawWidth + 1;
    } else {
        // Column 1 is the single last pixel, which is shared with column 0's widened right edge.
        r.left = drawWidth;
        r.right = drawWidth + 1;
    }
    r.top = RowTop(row);
    // Row indexes outside 0 to 3 take the height of the nearest row.
    r.bottom = r.top + rowHeight[static_cast<std::size_t>(std::clamp(row, 0, 3))] + (row < 3 ? 1 : 0);
    return r;
}

TRectI TGridLayout::CandleRect() const {
    TRectI r = Cell(0, 0);
    r.top += 2;
    r.bottom -= 2;
    return r;
}

TRectI TGridLayout::OscRect() const {
    TRectI r = Cell(0, 1);
    r.top += 2;
    r.bottom -= 2;
    return r;
}

TRectI TGridLayout::OverviewRect() const {
    TRectI r;
    r.left = 1;
    // Starts one pixel below row 2's top frame line and one pixel in from the left edge.
    r.top = rowHeight[0] + rowHeight[1] + 1;
    r.right = r.left + std::max(width - 2, 0);
    r.bottom = r.top + std::max(rowHeight[2] - 2, 0);
    return r;
}

int GuideLineCount(int panelHeight) {
    const int a = panelHeight / 25;
    // For example, height 130 gives 5, which rounds down to 4, so there are 5 lines. Any height
    // under 50 gets 3.
    const int n = a - a % 2;
    return n > 0 ? n + 1 : 3;
}

double GuideStep(double v) {
    if (v < 10) return 0.01;
    if (v < 50) return 0.05;
    if (v < 100) return 0.1;
    if (v < 500) return 0.5;
    if (v < 1000) return 1;
    if (v < 5000) return 5;
    if (v < 10000) return 10;
    return 100;
}

double RoundGuideValue(double v, double mid) {
    const double s = GuideStep(v);
    // With step 0.5, the value 123.3 above the middle gives trunc(247.1) * 0.5 = 123.5.
    if (v > mid) return std::trunc((v + s / 2) / s) * s;
    if (v < mid) return std::nearbyint((v + s / 2) / s) * s;
    return v;
}

std::vector<double> GuideValues(int panelHeight, float max, float min) {
    const int n = GuideLineCount(panelHeight);
    const double hi = max, lo = min;
    const double mid = (hi + lo) / 2;
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The last value takes lo itself instead of the stepped result. The others step down
        // evenly from hi.
        const double v = i == n - 1 ? lo : hi - i * (hi - lo) / (n - 1);
        values[static_cast<std::size_t>(i)] = RoundGuideValue(v, mid);
    }
    return values;
}

}  // namespace cf
