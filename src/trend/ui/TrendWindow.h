#pragma once
// A trend window: one series of the digit data file for one selection (a
// number series, or a sum, span or omission trend opened from the
// statistics tabs), drawn as candles with moving averages, an oscillator
// and an overview of all 10000 values. Any number of them exist at once; the
// trend-window manager makes, numbers, lays out and refreshes them.
//
// The window is a frameless widget embedded in the main window's play panel,
// or a top-level window with a frame when tiled or floated. A close request
// only hides it; only a confirmed "关闭" ends it.

#include "stats/DataFile.h"
#include "trend/Indicators.h"
#include "trend/PagePara.h"
#include "trend/TrendPage.h"

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;

namespace cf {

class THisManager;
class TTrendChart;

// The two switches every trend window's drawing reads; one set per manager.
struct TTrendSwitches {
    bool ShowAvgLines = true;
    bool ShowAxisLines = true;
};

class TfrmMain2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopStrip = 50;

    // his: the history the series are built from; switches: the shared
    // switches. Both must outlive the window.
    TfrmMain2(const THisManager& his, TTrendSwitches& switches, QWidget* parent = nullptr);
    ~TfrmMain2() override;

    // Shown, lifted above the others, restored; reports itself as active.
    void ShowMe();
    void SetShowData(int iws, int iway, const std::vector<std::string>& sval, bool bref);
    void ShowHZ(int iws, int iway, int iylnum, bool bref);
    void ShowKD(int iws, int iway, int iylnum, bool bref);
    void ShowYiL(int iws, int iway, int iylnum, bool bref);
    // Rebuilds the series from the stored parameters (after a new draw).
    void RefData();
    // The data file's omission list and digit-count table (statistics tabs).
    std::vector<std::string> showyl() const;
    void GetDMGL(TArrayDM& dest) const;
    // A character typed while this window is the active one.
    void FormKeyPress(const QString& text);

    void setTitle(const QString& text);
    QString title() const;
    // Embedded in panel (frameless, filling it) or a top-level window with a
    // frame at the given bounds.
    void embedIn(QWidget* panel);
    void floatAt(const QRect& bounds);
    bool isEmbedded() const { return !isWindow(); }

    // The menu items of the two shared switches (checked by the manager for
    // a new window).
    void setSwitchChecks(bool avg, bool axis);

    // Copies the numbers to the clipboard; the count shown in the tip.
    int copyNumbers();
    // Asks, and ends the window unless cancelled.
    void closeWithConfirm();

    int Tag = 0;
    bool bClose = false;
    TPagePara PagePara;
    TTrendPage page;  // FPageStart, FDataIndex, FUnitWidth
    const TDataFile& dataFile() const { return *StkDataFile; }
    // The indicators of the series shown (worked out on first use after a load).
    const TIndicators& indicators() const;
    TTrendChart* chart() const { return GRID; }

    QLabel* lbltitle;
    QLabel* lblqs;
    QLabel* lblwj;
    QMenu* popg;
    QAction* N14;  // 显示平均线
    QAction* N15;  // 显示坐标线
    QAction* N2;   // 画线

signals:
    // ShowMe: the window reports itself as the active one.
    void activated(int tag);
    // Closed for good with "关闭": the manager drops it from its list.
    void closedForGood(int tag);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTopStrip();
    void buildMenu();
    void loaded(bool withMaxOmission);
    void apply(int changes);
    void ShowDrawInfo();
    void ScrollTo(int v);
    void MoveCursor(int v);
    void SetZoom(int w);
    QPoint gridPoint(const QPoint& windowPoint) const;

    const THisManager& m_his;
    TTrendSwitches& m_switches;
    std::unique_ptr<TDataFile> StkDataFile;
    mutable TIndicators m_ind;
    mutable bool m_indDirty = true;
    TTrendChart* GRID;
    QWidget* Panel1;
    QWidget* Panel2;
    bool Drawing = false;
    QPoint Origin;
    QPoint MovePt;
};

}  // namespace cf
