#include "trend/ui/TrendPainter.h"

#include "stats/DataFile.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QRegion>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

namespace cf {

const char* const kOverviewTitle = "大趋势图";

namespace {

QColor rgbColor(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
}

QRect toQRect(const TRectI& r, const QPoint& o) {
    return QRect(o.x() + r.left, o.y() + r.top, r.width(), r.height());
}

// The offset that puts a stroke of one logical pixel exactly on the device
// pixels of its logical pixel: an even device width is centred on the
// point, an odd one lies right and below it.
qreal strokeOffset(const QPainter& p) {
    const qreal dpr = p.device() ? p.device()->devicePixelRatio() : 1.0;
    const int dw = std::max(1, static_cast<int>(std::lround(dpr)));
    return dw % 2 == 0 ? 0.5 : (dw - 1) / (2.0 * dw);
}

// Lines from point to point, both end pixels included.
QPen linePen(std::uint32_t rgb) {
    QPen pen(rgbColor(rgb));
    pen.setWidth(1);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// The grid's dotted pen: three pixels on, three off; flat-capped, so that a
// line from x1 to x2 covers the pixels x1 .. x2 - 1.
QPen dottedPen(std::uint32_t rgb) {
    QPen pen(rgbColor(rgb));
    pen.setWidth(1);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({3, 3});
    return pen;
}

void paintFrames(QPainter& p, const QPoint& o, const std::vector<TRectI>& frames) {
    const QColor green = rgbColor(trendrgb::kFrame);
    for (const TRectI& r : frames) {
        const QRect q = toQRect(r, o);
        p.fillRect(QRect(q.left(), q.top(), q.width(), 1), green);
        p.fillRect(QRect(q.left(), q.bottom(), q.width(), 1), green);
        p.fillRect(QRect(q.left(), q.top(), 1, q.height()), green);
        p.fillRect(QRect(q.right(), q.top(), 1, q.height()), green);
    }
}

// Rectangles of one colour. Where a logical pixel is one device pixel, those
// one pixel wide or high go to the cosmetic line stroker in one call (a
// flat-capped line from one edge to the other covers exactly the
// rectangle's pixels), which costs far less per rectangle than a fill.
void fillRuns(QPainter& p, const QList<QRect>& rects, const QColor& c) {
    const bool devicePixels = !p.device() || std::lround(p.device()->devicePixelRatio()) == 1;
    QVarLengthArray<QLine, 256> lines;
    for (const QRect& r : rects) {
        if (devicePixels && r.width() == 1 && r.height() > 0)
            lines.append(QLine(r.left(), r.top(), r.left(), r.top() + r.height()));
        else if (devicePixels && r.height() == 1 && r.width() > 0)
            lines.append(QLine(r.left(), r.top(), r.left() + r.width(), r.top()));
        else
            p.fillRect(r, c);
    }
    if (lines.isEmpty()) return;
    QPen pen(c);
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    p.save();
    p.setPen(pen);
    p.drawLines(lines.constData(), static_cast<int>(lines.size()));
    p.restore();
}

// The fills one colour at a time, each colour in one call: white first (the
// close ticks and wicks lie under the coloured lines and bodies of their
// column), then the others; fills of one colour never cover each other, and
// fills of different columns never overlap.
void paintFills(QPainter& p, const QPoint& o, const std::vector<TFill>& fills) {
    if (fills.empty()) return;
    struct Batch {
        std::uint32_t rgb;
        QList<QRect> rects;
    };
    std::vector<Batch> batches{{trendrgb::kWhite, {}}};
    for (const TFill& f : fills) {
        auto it = std::find_if(batches.begin(), batches.end(), [&](const Batch& b) { return b.rgb == f.rgb; });
        if (it == batches.end()) {
            batches.push_back({f.rgb, {}});
            it = batches.end() - 1;
        }
        it->rects.push_back(toQRect(f.r, o));
    }
    for (const Batch& b : batches) fillRuns(p, b.rects, rgbColor(b.rgb));
}

void paintPanel(QPainter& p, const QPoint& o, const TPanelScene& panel, QPolygon& scratch) {
    if (panel.clip.empty()) return;
    p.save();
    p.setClipRect(toQRect(panel.clip, o), Qt::IntersectClip);
    const qreal off = strokeOffset(p);
    // Strokes: the guides under everything else.
    if (!panel.guides.empty()) {
        p.save();
        // A flat-capped line from x1 to x2 covers exactly the pixels
        // x1 .. x2 - 1 and starts its dots at x1, at any pixel ratio.
        p.translate(o.x(), o.y() + off);
        for (const TGuideLine& g : panel.guides) {
            if (g.x2 <= g.x1) continue;
            p.setPen(dottedPen(g.rgb));
            p.drawLine(QPointF(g.x1, g.y), QPointF(g.x2, g.y));
        }
        p.restore();
    }
    paintFills(p, o, panel.fills);
    if (!panel.lines.empty()) {
        p.save();
        p.translate(o.x() + off, o.y() + off);
        for (const TPolyline& line : panel.lines) {
            if (line.points.empty()) continue;
            scratch.resize(static_cast<int>(line.points.size()));
            for (std::size_t i = 0; i < line.points.size(); ++i)
                scratch[static_cast<int>(i)] = QPoint(line.points[i].x, line.points[i].y);
            p.setPen(linePen(line.rgb));
            if (scratch.size() == 1)
                p.drawPoint(scratch[0]);
            else
                p.drawPolyline(scratch);
        }
        p.restore();
    }
    p.restore();
}

}  // namespace

QRect OverviewRect(const QRect& area) {
    const TGridLayout g = LayoutGrid(area.width(), area.height());
    return toQRect(g.OverviewRect(), area.topLeft());
}

void PaintTrendScene(QPainter& p, const QPoint& origin, const TTrendScene& scene) {
    QPolygon scratch;
    paintFrames(p, origin, scene.frames);
    paintPanel(p, origin, scene.candle, scratch);
    paintPanel(p, origin, scene.osc, scratch);
}

namespace {

// The grid; the ground is filled black except where `covered` (the
// overview, which fills its own) lies.
void paintGrid(QPainter& p, const QRect& rect, const TTrendPaintInput& in, TTrendScene* scratch, const QRect& covered) {
    for (const QRect& r : QRegion(rect).subtracted(QRegion(covered))) p.fillRect(r, Qt::black);
    if (rect.isEmpty()) return;
    TTrendScene local;
    TTrendScene& scene = scratch ? *scratch : local;
    const TGridLayout layout = LayoutGrid(rect.width(), rect.height());
    if (in.df && in.page) {
        static const TIndicators none;
        BuildTrendScene(*in.df, in.ind ? *in.ind : none, *in.page, layout, in.showAvgLines, in.showAxisLines, scene);
    } else {
        BuildFrameScene(layout, scene);
    }
    PaintTrendScene(p, rect.topLeft(), scene);
}

}  // namespace

void PaintTrendGrid(QPainter& p, const QRect& rect, const TTrendPaintInput& in, TTrendScene* scratch) {
    paintGrid(p, rect, in, scratch, QRect());
}

void PaintTrendOverview(QPainter& p, const QRect& rect, const std::vector<float>& values) {
    if (rect.isEmpty()) return;
    p.save();
    p.fillRect(rect, Qt::black);
    p.setClipRect(rect, Qt::IntersectClip);

    QFont font = p.font();
    font.setPixelSize(12);
    font.setBold(false);
    p.setFont(font);
    const QFontMetrics fm(font);
    const int titleHeight = fm.height();
    p.setPen(Qt::white);
    p.drawText(QRect(rect.left() + 4, rect.top() + 2, rect.width() - 8, titleHeight), Qt::AlignLeft | Qt::AlignTop,
               QString::fromUtf8(kOverviewTitle));

    const QRect plot(rect.left() + 4, rect.top() + 2 + titleHeight + 2, rect.width() - 8,
                     rect.height() - titleHeight - 4 - 4);
    const int n = static_cast<int>(values.size());
    if (plot.width() < 1 || plot.height() < 1 || n == 0) {
        p.restore();
        return;
    }
    float lo = values[0], hi = values[0];
    for (float v : values) {
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const int h = plot.height() - 1;
    auto yOf = [&](float v) {
        if (!(hi > lo) || !std::isfinite(v)) return plot.top() + h / 2;
        return plot.top() + static_cast<int>(std::lround((static_cast<double>(hi) - v) / (hi - lo) * h));
    };
    const int w = plot.width() - 1;
    auto xOf = [&](int i) {
        return n == 1 ? 0 : static_cast<int>((static_cast<long long>(i) * w + (n - 1) / 2) / (n - 1));
    };
    if (n - 1 >= w) {
        // At least one value on every pixel column: the line through them
        // covers, in each column, the rows from its lowest to its highest
        // value, and the join to the next column splits its rise between the
        // two columns. Each column is one vertical run.
        QList<QRect> runs;
        runs.reserve(w + 1);
        int i = 0;
        int prevLast = 0;
        bool havePrev = false;
        while (i < n) {
            const int x = xOf(i);
            const int first = yOf(values[static_cast<std::size_t>(i)]);
            int top = first, bottom = first, last = first;
            int j = i + 1;
            for (; j < n && xOf(j) == x; ++j) {
                last = yOf(values[static_cast<std::size_t>(j)]);
                top = std::min(top, last);
                bottom = std::max(bottom, last);
            }
            if (havePrev) {
                // The join from (x - 1, prevLast) to (x, first): this column
                // takes the half next to its first value, the previous
                // column the half next to its last one.
                if (first > prevLast + 1) {
                    const int mid = (prevLast + first) / 2;
                    top = std::min(top, mid + 1);
                    QRect& prev = runs.back();
                    prev.setBottom(std::max(prev.bottom(), mid));
                } else if (first < prevLast - 1) {
                    const int mid = (prevLast + first + 1) / 2;
                    bottom = std::max(bottom, mid - 1);
                    QRect& prev = runs.back();
                    prev.setTop(std::min(prev.top(), mid));
                }
            }
            runs.push_back(QRect(plot.left() + x, top, 1, bottom - top + 1));
            prevLast = last;
            havePrev = true;
            i = j;
        }
        fillRuns(p, runs, rgbColor(trendrgb::kOverview));
    } else {
        // Fewer values than columns: a line from value to value.
        QPolygon line;
        for (int i = 0; i < n; ++i) line << QPoint(plot.left() + xOf(i), yOf(values[static_cast<std::size_t>(i)]));
        const qreal off = strokeOffset(p);
        p.translate(off, off);
        p.setPen(linePen(trendrgb::kOverview));
        if (line.size() == 1)
            p.drawPoint(line[0]);
        else
            p.drawPolyline(line);
    }
    p.restore();
}

void PaintTrendArea(QPainter& p, const QRect& rect, const TTrendPaintInput& in, const std::vector<float>& overview,
                    TTrendScene* scratch) {
    const QRect ov = OverviewRect(rect);
    paintGrid(p, rect, in, scratch, ov);
    PaintTrendOverview(p, ov, overview);
}

}  // namespace cf
