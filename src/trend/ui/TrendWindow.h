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
#include "trend/ui/TrendChart.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QMenu;

namespace cf {

class THisManager;

class TfrmMain2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTopStrip = 50;
    static constexpr int kMinWidth = 120;
    static constexpr int kMinHeight = 200;

    // his: the history the series are built from; switches: the switches
    // shared by every trend window, read by each paint. Both must outlive
    // the window.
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
    // The width of a draw column: 1 or an even width up to 40.
    void SetZoom(int w);

    void setTitle(const QString& text);
    QString title() const;
    // The information line whole (the label shows what fits of it).
    QString infoLine() const { return m_infoLine; }
    // Embedded in panel (frameless, filling it) or a top-level window with a
    // frame whose own (client) area takes the given bounds.
    void embedIn(QWidget* panel);
    void floatAt(const QRect& bounds);
    bool isEmbedded() const { return !isWindow(); }

    // The menu items of the two shared switches (checked by the manager for
    // a new window).
    void setSwitchChecks(bool avg, bool axis);

    // Copies the numbers to the clipboard; the count shown in the tip.
    int copyNumbers();

    // The window's drawing with its top strip, exactly as shown, at the
    // screen's pixel ratio ("复制图片", "保存图片...").
    QPixmap picture();
    void copyPicture();
    // The series as CSV (SeriesCsv.h), what "导出数据..." writes.
    std::string csv() const;
    // A file name for the picture or the data: the caption and the issue
    // shown, without characters a file name may not hold.
    QString suggestedFileName(const QString& suffix) const;
    // Writes the picture (PNG) or the data to the file; false, with a
    // message box saying why, when it cannot be written.
    bool savePicture(const QString& path);
    bool exportData(const QString& path);
    // What asks the user for a file to save (the file dialog by default;
    // tests answer without one). An empty answer cancels.
    using SavePathAsker = std::function<QString(QWidget* parent, const QString& suggested, const QString& filter)>;
    void setSavePathAsker(SavePathAsker asker) { m_askSavePath = std::move(asker); }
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
    QLabel* Label8;  // 复制号码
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
    // Places the labels of the top strip for the window's width.
    void layoutTopStrip();
    void ScrollTo(int v);
    void MoveCursor(int v);
    QPoint gridPoint(const QPoint& windowPoint) const;

    const THisManager& m_his;
    TTrendSwitches& m_switches;
    std::unique_ptr<TDataFile> StkDataFile;
    QString m_infoLine;
    mutable TIndicators m_ind;
    mutable bool m_indDirty = true;
    TTrendChart* GRID;
    QWidget* Panel1;
    QWidget* Panel2;
    bool Drawing = false;
    QPoint Origin;
    QPoint MovePt;
    SavePathAsker m_askSavePath;
};

}  // namespace cf
