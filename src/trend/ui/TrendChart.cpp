#include "trend/ui/TrendChart.h"

#include "stats/DataFile.h"
#include "trend/ui/TrendPainter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace cf {

namespace {

// The pen the grid's canvas is left with after a paint: the green of the
// frames. A finished free line is drawn with it; the rubber line inverts
// what lies under it with the same pen.
QPen freeLinePen() {
    QPen pen(QColor::fromRgb(0xFF000000u | trendrgb::kFrame));
    pen.setWidth(1);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

}  // namespace

TTrendChart::TTrendChart(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Every paint covers the whole widget with the black ground first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    m_layout = LayoutGrid(width(), height());
}

void TTrendChart::setSource(const TDataFile* df, const TIndicators* ind, TTrendPage* page) {
    m_df = df;
    m_ind = ind;
    m_page = page;
    syncLayout();
    update();
}

void TTrendChart::setSwitches(bool showAvgLines, bool showAxisLines) {
    m_ownSwitches = {showAvgLines, showAxisLines};
    m_switches = &m_ownSwitches;
}

void TTrendChart::shareSwitches(const TTrendSwitches* shared) {
    m_switches = shared ? shared : &m_ownSwitches;
}

void TTrendChart::refreshOverview() {
    if (m_df)
        m_overview = OverviewValues(*m_df);
    else
        m_overview.clear();
    const TRectI r = m_layout.OverviewRect();
    update(r.left, r.top, r.width(), r.height());
}

int TTrendChart::drawWidth() const {
    // The current size, also before a hidden widget has had its resize event.
    return LayoutGrid(width(), height()).drawWidth;
}

bool TTrendChart::syncLayout() {
    const int before = m_layout.drawWidth;
    m_layout = LayoutGrid(width(), height());
    if (m_page) m_page->drawWidth = m_layout.drawWidth;
    return m_layout.drawWidth != before;
}

void TTrendChart::setRubberLine(QPoint from, QPoint to) {
    if (m_rubber) updateLine(*m_rubber);
    m_rubber = QLine(from, to);
    updateLine(*m_rubber);
}

void TTrendChart::finishRubberLine(QPoint from, QPoint to) {
    clearRubberLine();
    m_finished.emplace_back(from, to);
    updateLine(m_finished.back());
}

void TTrendChart::clearRubberLine() {
    if (!m_rubber) return;
    updateLine(*m_rubber);
    m_rubber.reset();
}

void TTrendChart::repaintGrid() {
    m_finished.clear();
    update();
}

void TTrendChart::updateLine(const QLine& line) {
    const QRect r = QRect(line.p1(), line.p2()).normalized().adjusted(-2, -2, 2, 2);
    update(r);
}

void TTrendChart::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A resize repaints the whole grid, and with it the free lines go.
    m_finished.clear();
    if (syncLayout()) emit drawWidthChanged(m_layout.drawWidth);
}

void TTrendChart::paintEvent(QPaintEvent*) {
    // The painter is clipped to the region to update (a moving rubber line
    // repaints only around itself).
    QPainter p(this);
    TTrendPaintInput in;
    in.df = m_df;
    in.ind = m_ind;
    in.page = m_page;
    in.showAvgLines = m_switches->ShowAvgLines;
    in.showAxisLines = m_switches->ShowAxisLines;
    PaintTrendArea(p, rect(), in, m_overview, &m_scene);

    if (m_finished.empty() && !m_rubber) return;
    const qreal dpr = devicePixelRatioF();
    const int dw = std::max(1, qRound(dpr));
    const qreal off = dw % 2 == 0 ? 0.5 : (dw - 1) / (2.0 * dw);
    p.translate(off, off);
    p.setPen(freeLinePen());
    for (const QLine& l : m_finished) p.drawLine(l);
    if (m_rubber) {
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.drawLine(*m_rubber);
    }
}

}  // namespace cf
