#pragma once
// The drawing area of a trend window below its top strip: the grid with the
// candle and oscillator panels and, over its row 2, the overview chart. It
// paints straight into the widget on a black ground, reads the window's
// data file, indicators and page (none of them owned) and never changes
// them apart from the page's drawWidth, which follows the widget's width.
// Mouse events pass through to the window.
//
// The free line: a rubber line follows the mouse while the user drags (drawn
// inverted over the picture, so it shows on any colour), and finished lines
// stay until the grid is repainted.

#include "trend/Indicators.h"
#include "trend/TrendPage.h"
#include "trend/TrendScene.h"

#include <QLine>
#include <QWidget>

#include <optional>
#include <vector>

namespace cf {

class TDataFile;

// The two switches of the drawing: the moving averages and the guide lines.
// Trend windows share one set; every paint reads it afresh.
struct TTrendSwitches {
    bool ShowAvgLines = true;
    bool ShowAxisLines = true;
};

class TTrendChart : public QWidget {
    Q_OBJECT
public:
    explicit TTrendChart(QWidget* parent = nullptr);

    // Not owned; page->drawWidth is set here and on every resize.
    void setSource(const TDataFile* df, const TIndicators* ind, TTrendPage* page);
    // The chart's own switches, or a shared set (not owned, outliving the
    // chart) that every paint reads.
    void setSwitches(bool showAvgLines, bool showAxisLines);
    void shareSwitches(const TTrendSwitches* shared);
    const TTrendSwitches& switches() const { return *m_switches; }
    // Reloads the overview from the data file's trend values (after a load).
    void refreshOverview();
    // Width of the drawing column.
    int drawWidth() const;

    // Grid coordinates (this widget's).
    void setRubberLine(QPoint from, QPoint to);
    void finishRubberLine(QPoint from, QPoint to);
    void clearRubberLine();
    // Repaints the grid; the finished free lines go.
    void repaintGrid();

    // What a paint shows (for tests and tools).
    const TGridLayout& layout() const { return m_layout; }
    const std::vector<float>& overview() const { return m_overview; }
    int finishedLineCount() const { return static_cast<int>(m_finished.size()); }

signals:
    // After a resize changed the width of the drawing column.
    void drawWidthChanged(int width);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateLine(const QLine& line);
    // Lays the grid out for the current size and hands the drawing column's
    // width to the page; true when that width changed.
    bool syncLayout();

    const TDataFile* m_df = nullptr;
    const TIndicators* m_ind = nullptr;
    TTrendPage* m_page = nullptr;
    TTrendSwitches m_ownSwitches;
    const TTrendSwitches* m_switches = &m_ownSwitches;
    TGridLayout m_layout;
    std::vector<float> m_overview;
    TTrendScene m_scene;
    std::optional<QLine> m_rubber;
    std::vector<QLine> m_finished;
};

}  // namespace cf
