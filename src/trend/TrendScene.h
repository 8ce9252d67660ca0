#pragma once
// What a paint of the trend grid draws, worked out in plain pixels: the cell
// frames, the candle panel (page scale, guide lines, candles, moving
// averages) and the oscillator panel (guide lines, two curves). The painter
// only renders these shapes, so everything about where a candle or a line
// goes is decided (and tested) here.
//
// Lines end before their last point and rectangles leave out their right
// and bottom edges, as the grid's canvas draws them; horizontal and vertical
// strokes are therefore given as filled rectangles.

#include "trend/Indicators.h"
#include "trend/TrendGeometry.h"
#include "trend/TrendPage.h"

#include <array>
#include <cstdint>
#include <vector>

namespace cf {

class IDataFile;

// Colours as 0xRRGGBB.
namespace trendrgb {
inline constexpr std::uint32_t kGrid = 0x000000;   // background and brush
inline constexpr std::uint32_t kFrame = 0x008000;  // cell frames
inline constexpr std::uint32_t kRise = 0xFF0000;   // the value rose (a hit)
inline constexpr std::uint32_t kFall = 0x00FFFF;   // the value fell (a miss)
inline constexpr std::uint32_t kFlat = 0x00FF00;   // no change in pixel rows
inline constexpr std::uint32_t kWhite = 0xFFFFFF;  // wicks, close ticks at width 2
inline constexpr std::uint32_t kGuide = 0x696969;  // the system's dark 3-D shadow
inline constexpr std::uint32_t kOsc80 = 0xFF0000;
inline constexpr std::uint32_t kOsc50 = 0xC0C0C0;
inline constexpr std::uint32_t kOsc20 = 0x00FFFF;
inline constexpr std::uint32_t kOverview = 0xFF0000;
// The moving averages by index, and the two oscillator curves (0 and 1).
inline constexpr std::array<std::uint32_t, 6> kLines{0xFFFF00, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xC0C0C0};
}  // namespace trendrgb

struct TFill {
    TRectI r;
    std::uint32_t rgb = 0;
};

// A dotted horizontal line over [x1, x2) at row y.
struct TGuideLine {
    int x1 = 0, x2 = 0, y = 0;
    std::uint32_t rgb = 0;
    double value = 0;
};

// Points joined in order, the last one included.
struct TPolyline {
    std::uint32_t rgb = 0;
    std::vector<TPointI> points;
};

// One draw of the page as a candle.
struct TCandle {
    int column = 0;                                // column of the page, 0 leftmost
    int distance = 0;                              // distance of the draw from the newest
    int xc = 0;                                    // centre: column * width + width div 2
    float open = 0, close = 0, high = 0, low = 0;  // the record's values
    int yOpen = 0, yClose = 0, yHigh = 0, yLow = 0;
    std::uint32_t rgb = 0;  // body colour
};

struct TPanelScene {
    TRectI rect;                     // the panel, the scale's extent
    TRectI clip;                     // inside the cell's frame: nothing is drawn outside it
    std::vector<TGuideLine> guides;  // drawn first
    std::vector<TFill> fills;        // then these, in order
    std::vector<TPolyline> lines;    // then these, in order
};

struct TCandlePanel : TPanelScene {
    // The page scale: highest High and lowest Low of the page, and the scale
    // drawn on (a twentieth of the range above, two below). hasScale is false
    // when the page holds no record or is perfectly flat: then nothing is
    // drawn.
    bool hasScale = false;
    float max = 0, min = 0, high = 0, low = 0;
    std::vector<TCandle> candles;
};

struct TTrendScene {
    TGridLayout layout;
    std::vector<TRectI> frames;  // the framed cells, green outlines on black
    TCandlePanel candle;
    TPanelScene osc;
};

// Works out the grid of a trend window for the layout: the page is read for
// FPageStart and FUnitWidth; its DrawsPerPage is that of the layout's
// drawing column. ind may hold fewer arrays than the records (a missing or
// short array draws only where it has entries). The scene's vectors are
// reused.
void BuildTrendScene(const IDataFile& df, const TIndicators& ind, const TTrendPage& page, const TGridLayout& layout,
                     bool showAvgLines, bool showAxisLines, TTrendScene& scene);

// The frames alone, for a window without a series.
void BuildFrameScene(const TGridLayout& layout, TTrendScene& scene);

// The trend values of the overview: the data file's DQS entries that belong
// to a record (all 10000 once the history is that long).
std::vector<float> OverviewValues(const IDataFile& df);

}  // namespace cf
