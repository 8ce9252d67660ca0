#pragma once
// The statistics tabs of the main window: "遗漏" (the omission list `lbyl`
// and its tip `txttip2`), "概率" (the probability list `lbdm` and its tip
// `txttip1`) and "跨度和值" (the span list `lvkd` and the sum list `lvhz`).
// "历史" and "提醒" are filled by other features. The omission and
// probability lists show the figures of the active trend window; a click on
// a row opens that row's trend in the target window. The tips can be closed
// for good ("hidetip1", "hidetip2").

#include "stats/DataFile.h"

#include <QObject>

#include <string>
#include <string_view>
#include <vector>

class QEvent;
class QLabel;
class QToolButton;

namespace cf {

class IClientContext;
class TStatsListView;
class TfrmMain2;

// What the tabs need from the selection and the trend windows.
class IStatsTabsHost {
public:
    virtual ~IStatsTabsHost() = default;
    // The play type's star count and way code.
    virtual int starCount() const = 0;
    virtual int wayIndex() const = 0;
    // The window a request without a new window goes to (the first listed
    // one, or a new one).
    virtual TfrmMain2* targetWindow() = 0;
    // Opens a number series as a query does; the window filled, or null when
    // nothing was opened (not logged in).
    virtual TfrmMain2* ShowTrendQuery(int iws, int iway, bool keepProbabilityTab, bool newWindow,
                                      const std::vector<std::string>& numbers) = 0;
};

class TStatsTabsController : public QObject {
    Q_OBJECT
public:
    // Tab indexes of the statistics tab control.
    static constexpr int kOmissionTab = 0;
    static constexpr int kProbabilityTab = 1;
    static constexpr int kSpanSumTab = 3;

    explicit TStatsTabsController(IClientContext& ctx, QObject* parent = nullptr);

    void setHost(IStatsTabsHost* host) { m_host = host; }

    // --- Fill operations ------------------------------------------------------
    // One row per line, "遗漏" + i and the line's digits.
    void FillYlList(const std::vector<std::string>& list);
    // Digit rows 0 to 9 and the theory row; the selection is dropped.
    void FillGlList(const TArrayDM& table);
    // "和值0" … "和值" + 9n; nothing for 1 star.
    void FillHzList(int stars);
    // The active trend window changed or was refreshed: both lists from its
    // figures (nothing without a window).
    void showWindowStats(TfrmMain2* window);
    // The play type changed: the span and sum tab is shown for 2 to 5 stars
    // with its sum list for the star count, hidden for 1 star.
    void playTypeChanged(int stars);

    // --- Handlers ---------------------------------------------------------------
    void lbylClick();
    void lbdmDblClick();
    // After the probability list has handled a released key.
    void lbdmKeyUp(int key);
    void lvkdDblClick();
    void lvhzDblClick();
    // Closes a tip for good.
    void Button2Click(QToolButton* button);

    TStatsListView* lbyl = nullptr;
    TStatsListView* lbdm = nullptr;
    TStatsListView* lvkd = nullptr;
    TStatsListView* lvhz = nullptr;
    QLabel* txttip1 = nullptr;       // under "概率"
    QLabel* txttip2 = nullptr;       // under "遗漏"
    QToolButton* Button2 = nullptr;  // closes txttip1
    QToolButton* Button3 = nullptr;  // closes txttip2

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildOmissionTab();
    void buildProbabilityTab();
    void buildSpanSumTab();
    QLabel* makeTip(QWidget* page, const char* name, const QString& text, const char* buttonName, std::string_view key,
                    QToolButton*& button);
    void applySettings();
    // Sum (kind 1) or span (kind 2) row k clicked.
    void openSpanSum(int kind, int k);

    IClientContext& m_ctx;
    IStatsTabsHost* m_host = nullptr;
    int m_sumStars = 0;
};

}  // namespace cf
