/*
 * Builds the selection column and runs its queries. The constructor puts a TSelectionPanels into
 * the context's selection region, wires its play-type, height, query and tip signals, and
 * registers itself as host of the statistics tabs. A panel's button reaches query, which disables
 * the button and calls runQuery. runQuery turns the shown panel's pick into a number list, writes
 * its bet count into the heading and passes it to ShowTrendQuery. ShowTrendQuery titles and shows
 * a new or the target trend window and refills the statistics lists from it, while LayoutPanels
 * refits the region's height after each play-type or panel-height change.
 */
#include "selection/ui/QueriesController.h"

#include "selection/NumberLists.h"
#include "selection/PickText.h"
#include "selection/ui/SelectionPanels.h"
#include "shell/ui/ClientContext.h"
#include "shell/windows/ui/TrendWindowManager.h"
#include "trend/ui/TrendWindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

namespace cf {

namespace {

// The length is passed explicitly, so embedded zero bytes are kept and no terminator is needed.
QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

}  // namespace

TQueriesController::TQueriesController(IClientContext& ctx, TTrendWindowManager& windows, TStatsTabsController& tabs,
                                       QObject* parent)
    : QObject(parent), m_ctx(ctx), m_windows(windows), m_tabs(tabs) {
    setObjectName(QStringLiteral("queries"));
    m_panels = new TSelectionPanels(ctx.region(IClientContext::Region::Selection));
    ctx.fillRegion(IClientContext::Region::Selection, m_panels);
    // The statistics tabs take the column under the panels.
    if (QTabWidget* tvgl = ctx.statisticsTabs()) {
        // Lifting any fixed height lets the tabs grow into whatever room the fixed-height region
        // leaves in the column.
        tvgl->setMinimumHeight(0);
        tvgl->setMaximumHeight(QWIDGETSIZE_MAX);
        tvgl->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    // As host, this object answers the tabs controller's starCount, wayIndex and targetWindow.
    tabs.setHost(this);

    connect(m_panels, &TSelectionPanels::playTypeChanged, this, &TQueriesController::LayoutPanels);
    connect(m_panels, &TSelectionPanels::panelHeightChanged, this, &TQueriesController::LayoutPanels);
    connect(m_panels, &TSelectionPanels::queryRequested, this, &TQueriesController::query);
    connect(m_panels, &TSelectionPanels::tipRequested, this,
            [this](const QString& text, int ms) { m_ctx.showTip(text, ms); });
    // The panels' constructor already emitted playTypeChanged before these connections existed, so
    // the first layout is done here by hand.
    LayoutPanels();
}

int TQueriesController::starCount() const {
    return m_panels->GetStarCount();
}

int TQueriesController::wayIndex() const {
    return m_panels->GetWayIndex();
}

TfrmMain2* TQueriesController::targetWindow() {
    return m_windows.GetTargetWin();
}

void TQueriesController::LayoutPanels() {
    // The region is exactly as high as the heading and the shown panel; the
    // statistics tabs below take what is left of the column.
    if (QWidget* region = m_ctx.region(IClientContext::Region::Selection)) {
        // Invalidating drops the cached size hint, so a panel just shown or resized is counted in
        // the height below.
        m_panels->layout()->invalidate();
        const QMargins m = region->layout() ? region->layout()->contentsMargins() : QMargins();
        // For example, a panels hint of 300 with region margins of 4 and 4 fixes the region at
        // 308.
        region->setFixedHeight(m_panels->sizeHint().height() + m.top() + m.bottom());
    }
    m_tabs.playTypeChanged(m_panels->GetStarCount());
}

// --- Queries --------------------------------------------------------------------------

void TQueriesController::query(int stars, bool newWindow, QAbstractButton* button) {
    // The button stays disabled while its query runs, whatever happens.
    QPointer<QAbstractButton> pressed(button);
    // QPointer turns null if the button is destroyed during the query; the scope guard re-enables
    // it on every return path of runQuery, early tips included.
    if (pressed) pressed->setEnabled(false);
    const auto enable = qScopeGuard([&pressed] {
        if (pressed) pressed->setEnabled(true);
    });
    runQuery(stars, newWindow);
}

void TQueriesController::runQuery(int n, bool newWindow) {
    TPickPanel* p = m_panels->panel(n);
    // panel() makes panels on demand, so null comes only for a star count outside 1 to 5.
    if (!p) return;
    // One star has no mode: the single row's pressed digits are the pick and their count is the
    // bet count, so "137" counts 3 and is passed as one string.
    if (n == 1) {
        const QString digits = p->row(0)->digits(true);
        if (digits.isEmpty()) return m_ctx.showTip(QStringLiteral("没有选择号码！"), 1000);
        const int way = p->way();
        if (way <= 0) return m_ctx.showTip(QStringLiteral("没有选择位置！"), 1000);
        m_panels->txttip->setText(fromUtf8(BetCountText(1, std::size_t(digits.size()))));
        ShowTrendQuery(1, way, false, newWindow, {digits.toStdString()});
        return;
    }
    std::vector<std::string> numbers;
    switch (p->mode()) {
        // Each row must have a pressed digit; the first empty row stops the query with a tip
        // before anything is expanded.
        case TPickMode::Direct: {
            std::vector<std::string> rows;
            for (int i = 0; i < p->rowCount(); ++i) {
                rows.push_back(p->row(i)->digits(true).toStdString());
                if (rows.back().empty()) return m_ctx.showTip(QStringLiteral("号码选择不完整！"), 1000);
            }
            numbers = ExpandDirect(rows);
            break;
        }
        case TPickMode::Group:
            // Group mode reads only the first row's digits.
            numbers = ExpandGroup(n, p->row(0)->digits(true).toStdString());
            break;
        case TPickMode::Own:
            // OwnPickText rejoins the blocks FillOwnPickMemo cut, so a wrap break never splits a
            // number.
            numbers = ParseOwnPick(n, OwnPickText(p->memo).toStdString());
            break;
    }
    // An empty list from any mode gets the same tip as an empty 1-star row.
    if (numbers.empty()) return m_ctx.showTip(QStringLiteral("没有选择号码！"), 1000);
    m_panels->txttip->setText(fromUtf8(BetCountText(n, numbers.size())));
    ShowTrendQuery(n, p->way(), false, newWindow, numbers);
}

TfrmMain2* TQueriesController::ShowTrendQuery(int iws, int iway, bool keepProbabilityTab, bool newWindow,
                                              const std::vector<std::string>& numbers) {
    // The login check comes before a window is chosen, so a refused query neither creates nor
    // changes a window.
    if (!m_loggedIn) {
        m_ctx.showTip(QStringLiteral("请登录后使用！"), 2000);
        return nullptr;
    }
    TfrmMain2* w = newWindow ? m_windows.NewTrendWin() : m_windows.GetTargetWin();
    const QString caption = fromUtf8(BuildTrendCaption(iws, iway, numbers));
    w->setWindowTitle(caption);
    w->setTitle(caption);
    // The window a query reaches is where "下一个窗口" goes on from.
    m_windows.iCursorWin = w->Tag;
    w->ShowMe();
    w->SetShowData(iws, iway, numbers, false);
    m_tabs.FillYlList(w->showyl());
    // The probability list is refilled from the window's table only when not kept; the table
    // starts zeroed before GetDMGL fills it.
    if (!keepProbabilityTab) {
        TArrayDM table{};
        w->GetDMGL(table);
        m_tabs.FillGlList(table);
    }
    return w;
}

void TQueriesController::ShowSelQS(int iws, const QString& selStr) {
    // Only 2 to 5 stars have an own-pick mode, so other counts do nothing.
    if (iws < 2 || iws > 5) return;
    // The play type is switched first so the filled panel is the one shown; the query then runs as
    // a click on its "查询趋势", disabling that button and using the target window.
    m_panels->setStarCount(iws);
    TPickPanel* p = m_panels->panel(iws);
    p->setMode(TPickMode::Own);
    FillOwnPickMemo(iws, selStr, p->memo);
    query(iws, false, p->btnse);
}

}  // namespace cf
