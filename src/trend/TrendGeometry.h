#pragma once
// Where the parts of a trend window's drawing go, in pixels, and the
// arithmetic that turns values into pixel rows and picks the guide values.
// Rectangles are half open: right and bottom are the first pixel outside,
// as the framed cells are painted (a frame lies on the first and the last
// pixel of each direction).
//
// The drawing area (the window below its 50-pixel top strip) is a grid of
// two columns and four rows: column 0, the drawing column, takes all but
// the last pixel; row 0 holds the candle panel, row 1 the oscillator panel,
// the overview chart lies over row 2, row 3 falls below the visible area.

#include <array>
#include <cmath>
#include <vector>

namespace cf {

struct TRectI {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const TRectI&) const = default;
};

struct TPointI {
    int x = 0, y = 0;
    bool operator==(const TPointI&) const = default;
};

// The height of the top strip of a trend window above the drawing area.
inline constexpr int kTrendTopStrip = 50;

struct TGridLayout {
    int width = 0, height = 0;       // the drawing area
    int drawWidth = 0;               // width of column 0; DrawsPerPage is drawWidth / FUnitWidth
    std::array<int, 4> rowHeight{};  // rows 0-2 from the height, row 3 the rest

    int RowTop(int row) const;
    // The cell as it is framed: column 0 one pixel wider to the right, rows
    // 0 to 2 one pixel taller downwards, so neighbouring frames share a line.
    TRectI Cell(int col, int row) const;
    // The panels: cell (0, 0) and cell (0, 1) less 2 pixels at top and bottom.
    TRectI CandleRect() const;
    TRectI OscRect() const;
    // The overview chart over row 2, inside its frame, in area coordinates
    // (the window's are kTrendTopStrip lower).
    TRectI OverviewRect() const;
};

// Row heights from u = (height - 1) / 24: rows 0, 1, 2 are 10u, 8u and 6u
// rounded (ties to even).
TGridLayout LayoutGrid(int width, int height);

// Pixel row of a value on the scale low..high of a rectangle: top + the
// rounded (ties to even) distance from high in steps of (high - low) /
// height; 0 when the scale or the rectangle is empty.
inline int Fy2Iy(const TRectI& r, float low, float high, double value) {
    const int h = r.height();
    if (!(high > low) || h <= 0) return 0;
    const float s = (high - low) / static_cast<float>(h);
    if (!(s > 0)) return 0;
    double q = (static_cast<double>(high) - value) / static_cast<double>(s);
    // Far inside int's range; a value that is not a number lies on the top.
    q = q > 1.0e9 ? 1.0e9 : q < -1.0e9 ? -1.0e9 : q == q ? q : 0.0;
    return r.top + static_cast<int>(std::nearbyint(q));
}

// Guide lines of a candle panel of that height: height div 25 rounded down
// to an even number, plus one; 3 when that is 0.
int GuideLineCount(int panelHeight);
// The round step of a guide value: 0.01 below 10 (negative values too),
// 0.05 below 50, 0.1 below 100, 0.5 below 500, 1 below 1000, 5 below 5000,
// 10 below 10000, 100 above.
double GuideStep(double v);
// A guide value moved to its step: above the middle of the page's range
// truncated after adding half a step, below it rounded (ties to even) after
// adding half a step, the middle itself unchanged.
double RoundGuideValue(double v, double mid);
// The guide values of a page whose records range from min to max: equal
// steps from max down to min, each moved to its round step.
std::vector<double> GuideValues(int panelHeight, float max, float min);

}  // namespace cf
