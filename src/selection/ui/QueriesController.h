#pragma once
// The selection feature: the selection panels in the left column and the
// queries that turn a pick into a number list, report its bet count and
// hand it to a trend window ("查询趋势" the first listed window, "添加窗口" a
// new one), with the statistics tabs refilled from that window. A play-type
// or mode switch re-lays the column out: the statistics tabs take the room
// under the panel, and the span and sum tab follows the star count. Queries
// need a logged-in user.

#include "trend/ui/StatsTabsController.h"

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class QAbstractButton;

namespace cf {

class IClientContext;
class TSelectionPanels;
class TTrendWindowManager;
class TfrmMain2;

class TQueriesController : public QObject, public IStatsTabsHost {
    Q_OBJECT
public:
    TQueriesController(IClientContext& ctx, TTrendWindowManager& windows, TStatsTabsController& tabs,
                       QObject* parent = nullptr);

    // --- The pick (IStatsTabsHost) ------------------------------------------
    int starCount() const override;
    int wayIndex() const override;
    TfrmMain2* targetWindow() override;

    // --- Queries ----------------------------------------------------------------
    // The query of a panel's button (btnsearchkClick, btn2xseClick, …): the
    // button is disabled while it runs.
    void query(int stars, bool newWindow, QAbstractButton* button);
    // Opens the numbers in a trend window (new, or the first listed) and
    // refills the omission list, and the probability list unless kept. Null
    // when the user is not logged in (a tip says so).
    TfrmMain2* ShowTrendQuery(int iws, int iway, bool keepProbabilityTab, bool newWindow,
                              const std::vector<std::string>& numbers) override;
    // The filter's hand-off: the play type of iws stars in own-pick mode,
    // its list filled from selStr, and its "查询趋势" run. Other iws: nothing.
    void ShowSelQS(int iws, const QString& selStr);

    // The logged-in state the queries are gated on.
    void setLoggedIn(bool on) { m_loggedIn = on; }
    bool loggedIn() const { return m_loggedIn; }

    // The play-type switch's layout: the region follows the shown panel and
    // the statistics tabs take the rest of the column.
    void LayoutPanels();

    TSelectionPanels* panels() const { return m_panels; }

private:
    void runQuery(int stars, bool newWindow);

    IClientContext& m_ctx;
    TTrendWindowManager& m_windows;
    TStatsTabsController& m_tabs;
    TSelectionPanels* m_panels;
    bool m_loggedIn = true;
};

}  // namespace cf
