#pragma once
// Paints a trend window's drawing with a QPainter: the grid (cell frames,
// the candle panel and the oscillator panel) and the overview line of all
// trend values under the title "大趋势图". Used by the chart widget, the
// chart renderer and the benchmarks; the shapes themselves are worked out in
// trend/TrendScene.h.
//
// One pixel of the drawing is one logical pixel of the paint device; at a
// device pixel ratio of 2 every stroke is two device pixels wide and lies
// exactly on the device pixels of its logical pixel, text is drawn at the
// device's resolution.

#include "trend/Indicators.h"
#include "trend/TrendPage.h"
#include "trend/TrendScene.h"

#include <QPoint>
#include <QRect>

#include <vector>

class QPainter;

namespace cf {

class TDataFile;

struct TTrendPaintInput {
    const TDataFile* df = nullptr;
    const TIndicators* ind = nullptr;
    const TTrendPage* page = nullptr;  // FPageStart and FUnitWidth; DrawsPerPage follows the rect
    bool showAvgLines = true;          // the six moving averages
    bool showAxisLines = true;         // the guide lines of both panels
};

// The overview title.
extern const char* const kOverviewTitle;

// The grid filling rect (the whole drawing area: the overview chart lies
// over its row 2 and is painted by PaintTrendOverview). Without a data file
// only the frames are painted. scratch, when given, keeps its buffers from
// one paint to the next.
void PaintTrendGrid(QPainter& p, const QRect& rect, const TTrendPaintInput& in, TTrendScene* scratch = nullptr);

// The overview chart in rect: black, the title at its top left, the values
// (oldest first) as one red line scaled to their range.
void PaintTrendOverview(QPainter& p, const QRect& rect, const std::vector<float>& values);

// Grid and overview of a drawing area of rect's size at rect's position.
void PaintTrendArea(QPainter& p, const QRect& rect, const TTrendPaintInput& in, const std::vector<float>& overview,
                    TTrendScene* scratch = nullptr);

// The shapes of a scene, the grid's origin at origin.
void PaintTrendScene(QPainter& p, const QPoint& origin, const TTrendScene& scene);

// Where the overview chart lies for a drawing area.
QRect OverviewRect(const QRect& area);

}  // namespace cf
