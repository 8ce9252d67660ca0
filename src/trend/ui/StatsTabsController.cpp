/*
 * Builds the statistics tab pages, fills their lists from trend-window figures and row helpers,
 * and routes clicks, selections and key releases to the host's trend windows. The omission page is
 * built at once; the probability and span/sum pages are registered with the context as deferred
 * builders. Until a page is built, its list and tip pointers stay null, so every fill and handler
 * checks them first. Tip visibility comes from the settings and is re-applied on every settings
 * save. m_sumStars keeps the last star count, so a late-built sum page can fill itself.
 */
#include "trend/ui/StatsTabsController.h"

#include "selection/NumberLists.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"
#include "trend/StatsLists.h"
#include "trend/ui/StatsListView.h"
#include "trend/ui/TrendWindow.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace cf {

namespace {

// Shown under the probability list; makeTip turns word wrap off, so these explicit line breaks
// decide its shape.
const QString kTip1 = QStringLiteral(
    "小提示：\n"
    "1.胆码概率高于理论值用绿色显示，反之红色\n"
    "  显示。\n"
    "2.所以从百局向前看绿色显示多，表示当前胆\n"
    "  码热。\n"
    "3.双击可以快速显示胆码K线图。");
const QString kTip2 = QStringLiteral("小提示：双击遗漏行可以查看遗漏趋势");

// Passing the size keeps bytes after an embedded null and avoids a length scan.
QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Precondition: the page already carries a box layout, since the cast is unchecked.
QBoxLayout* pageLayout(QWidget* page) {
    auto* pl = static_cast<QBoxLayout*>(page->layout());
    pl->setContentsMargins(2, 2, 2, 2);
    pl->setSpacing(4);
    return pl;
}

// A one-column row centred in column 0; the tree owns it once it is added.
QTreeWidgetItem* centredRow(const QString& text) {
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setTextAlignment(0, Qt::AlignCenter);
    return item;
}

}  // namespace

// Only the omission page exists here; the two deferred builders run when the context builds those
// pages.
TStatsTabsController::TStatsTabsController(IClientContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("statstabs"));
    buildOmissionTab();
    // Applying the settings again is needed because txttip1 only exists after this build.
    ctx.deferTabPage(kProbabilityTab, [this] {
        buildProbabilityTab();
        applySettings();
    });
    // A star count stored by playTypeChanged before this page existed is used here to fill the sum
    // list.
    ctx.deferTabPage(kSpanSumTab, [this] {
        buildSpanSumTab();
        if (m_sumStars > 1) FillHzList(m_sumStars);
    });
    applySettings();
    // Every save re-checks both tips, including the save made when a tip's close button is
    // clicked.
    connect(&ctx.settings(), &TSettingsStore::saved, this, &TStatsTabsController::applySettings);
}

// --- Building ------------------------------------------------------------------

QLabel* TStatsTabsController::makeTip(QWidget* page, const char* name, const QString& text, const char* buttonName,
                                      std::string_view key, QToolButton*& button) {
    // The button is a child of the tip, and eventFilter keeps it in the corner on each resize. Its
    // text carries the setting key that Button2Click writes.
    auto* tip = new QLabel(text, page);
    tip->setObjectName(QString::fromLatin1(name));
    tip->setProperty("role", QStringLiteral("tip"));
    // The tips keep their own line breaks; unwrapped, they ask for no more
    // height than their lines, whatever the column's width.
    tip->setWordWrap(false);
    // The close button sits in the top right corner, beside the short first line.
    tip->setContentsMargins(4, 3, 4, 3);
    button = new QToolButton(tip);
    button->setObjectName(QString::fromLatin1(buttonName));
    // The caption names the setting the button writes; only the icon shows.
    button->setText(QString::fromLatin1(key.data(), qsizetype(key.size())));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(skinIcon(QStringLiteral("tipclose"), QSize(10, 10)));
    button->setIconSize(QSize(10, 10));
    button->setToolTip(QStringLiteral("关闭显示，关闭后不再出现"));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->resize(16, 16);
    // The controller watches the tip's resize events to reposition the close button.
    tip->installEventFilter(this);
    // The lambda captures the button, so one handler serves both tips and reads the key from that
    // button.
    connect(button, &QToolButton::clicked, this, [this, button] { Button2Click(button); });
    return tip;
}

void TStatsTabsController::buildOmissionTab() {
    QWidget* page = m_ctx.tabPage(kOmissionTab);
    // Without a page the method returns early and lbyl stays null; every later use checks for
    // that.
    if (!page) return;
    QBoxLayout* pl = pageLayout(page);
    lbyl = new TStatsListView(QStringLiteral("lbyl"), {QStringLiteral("遗漏次数"), QStringLiteral("胆码值")}, page);
    // Column 0 is fixed at 80 px; the rest of the width goes to the last column.
    lbyl->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    lbyl->header()->resizeSection(0, 80);
    pl->addWidget(lbyl, 1);
    txttip2 = makeTip(page, "txttip2", kTip2, "Button3", settings::keys::hidetip2.name, Button3);
    pl->addWidget(txttip2);
    connect(lbyl, &QTreeWidget::itemClicked, this, &TStatsTabsController::lbylClick);
}

void TStatsTabsController::buildProbabilityTab() {
    QWidget* page = m_ctx.tabPage(kProbabilityTab);
    if (!page) return;
    QBoxLayout* pl = pageLayout(page);
    lbdm = new TStatsListView(QStringLiteral("lbdm"),
                              {QStringLiteral("胆码"), QStringLiteral("万局"), QStringLiteral("五千局"),
                               QStringLiteral("一千局"), QStringLiteral("五百局"), QStringLiteral("一百局")},
                              page);
    QHeaderView* h = lbdm->header();
    // With last-section stretch off, the five figure columns split the width evenly beside the
    // fixed 32 px digit column.
    h->setMinimumSectionSize(24);
    h->setStretchLastSection(false);
    h->setSectionResizeMode(0, QHeaderView::Fixed);
    h->resizeSection(0, 32);
    for (int c = 1; c < 6; ++c) h->setSectionResizeMode(c, QHeaderView::Stretch);
    pl->addWidget(lbdm, 1);
    txttip1 = makeTip(page, "txttip1", kTip1, "Button2", settings::keys::hidetip1.name, Button2);
    pl->addWidget(txttip1);
    // A change of selection, not a double click, drives lbdmDblClick. FillGlList blocks signals,
    // so its own clear does not fire this.
    connect(lbdm, &QTreeWidget::itemSelectionChanged, this, &TStatsTabsController::lbdmDblClick);
    // Filtered so that S and W can step rows (see eventFilter).
    lbdm->installEventFilter(this);
}

void TStatsTabsController::buildSpanSumTab() {
    QWidget* page = m_ctx.tabPage(kSpanSumTab);
    if (!page) return;
    auto* pl = static_cast<QBoxLayout*>(pageLayout(page));
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    lvkd = new TStatsListView(QStringLiteral("lvkd"), {QStringLiteral("跨度")}, page);
    lvhz = new TStatsListView(QStringLiteral("lvhz"), {QStringLiteral("和值")}, page);
    row->addWidget(lvkd);
    row->addWidget(lvhz);
    pl->addLayout(row, 1);
    // Span rows are fixed and filled once here. Sum rows depend on the star count and come from
    // FillHzList.
    for (const std::string& s : SpanRows()) lvkd->addTopLevelItem(centredRow(fromUtf8(s)));
    connect(lvkd, &QTreeWidget::itemClicked, this, &TStatsTabsController::lvkdDblClick);
    connect(lvhz, &QTreeWidget::itemClicked, this, &TStatsTabsController::lvhzDblClick);
}

void TStatsTabsController::applySettings() {
    const TSettingsStore& s = m_ctx.settings();
    // A tip is shown unless its hide flag is set.
    if (txttip1) txttip1->setVisible(!s.get(settings::keys::hidetip1));
    if (txttip2) txttip2->setVisible(!s.get(settings::keys::hidetip2));
}

// --- Fill operations -------------------------------------------------------------

void TStatsTabsController::FillYlList(const std::vector<std::string>& list) {
    if (!lbyl) return;
    lbyl->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(list.size()));
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The row's hint is split at its first comma into its two texts.
        const std::string hint = OmissionRowHint(int(i), list[i]);
        const auto [text, point] = SplitRowHint(hint);
        auto* item = new QTreeWidgetItem(QStringList{fromUtf8(text), fromUtf8(point)});
        item->setData(0, Qt::UserRole, fromUtf8(hint));
        // Label tone: column 0 is painted in the skin's label colour.
        item->setData(0, TStatsListView::ToneRole, TStatsListView::Label);
        items.push_back(item);
    }
    lbyl->addTopLevelItems(items);
}

void TStatsTabsController::FillGlList(const TArrayDM& table) {
    // Forces the deferred probability page to be built, so lbdm exists when possible.
    m_ctx.ensureTabPage(kProbabilityTab);
    if (!lbdm) return;
    // Blocks signals so that clearing and refilling do not emit itemSelectionChanged and re-enter
    // lbdmDblClick; the selection is lost.
    const QSignalBlocker block(lbdm);
    lbdm->clear();
    QList<QTreeWidgetItem*> items;
    for (const TGlRow& r : ProbabilityRows(table)) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, fromUtf8(r.text0));
        item->setData(0, TStatsListView::ToneRole, TStatsListView::Label);
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        // Cells 0..4 map to columns 1..5. Green marks the Above tone, anything else Below.
        for (int c = 0; c < 5; ++c) {
            const TGlCell& cell = r.cells[std::size_t(c)];
            item->setText(c + 1, fromUtf8(cell.text));
            item->setTextAlignment(c + 1, Qt::AlignRight | Qt::AlignVCenter);
            item->setData(c + 1, TStatsListView::ToneRole, cell.green ? TStatsListView::Above : TStatsListView::Below);
        }
        items.push_back(item);
    }
    lbdm->addTopLevelItems(items);
}

void TStatsTabsController::FillHzList(int stars) {
    // Stored before the null check, so the sum page uses it when it is built later.
    m_sumStars = stars;
    if (!lvhz) return;  // the page, when it is built, fills itself
    lvhz->clear();
    for (const std::string& s : SumRows(stars)) lvhz->addTopLevelItem(centredRow(fromUtf8(s)));
}

void TStatsTabsController::showWindowStats(TfrmMain2* window) {
    if (!window) return;
    FillYlList(window->showyl());
    TArrayDM table{};
    window->GetDMGL(table);
    FillGlList(table);
}

void TStatsTabsController::playTypeChanged(int stars) {
    // For example, stars 3 followed again by 3 keeps the list and its selection, while 3 followed
    // by 4 refills it.
    if (QTabWidget* tabs = m_ctx.statisticsTabs()) tabs->setTabVisible(kSpanSumTab, stars > 1);
    // The sum list follows the star count; its selection stays while the
    // star count does.
    if (stars > 1 && stars != m_sumStars) FillHzList(stars);
}

// --- Handlers ------------------------------------------------------------------

void TStatsTabsController::lbylClick() {
    // The row index n appears in the title, and ShowYiL receives n + 1. The list is then refilled
    // from the window's new figures.
    const int n = lbyl ? lbyl->selectedRow() : -1;
    if (n < 0 || !m_host) return;
    TfrmMain2* w = m_host->targetWindow();
    if (!w) return;
    w->setTitle(QStringLiteral("遗漏：%1").arg(n));
    w->ShowMe();
    w->ShowYiL(m_host->starCount(), m_host->wayIndex(), n + 1, false);
    FillYlList(w->showyl());
}

void TStatsTabsController::openSpanSum(int kind, int k) {
    if (k < 0 || !m_host) return;
    TfrmMain2* w = m_host->targetWindow();
    if (!w) return;
    // Row index k is passed unchanged; for example, sum row 5 calls ShowHZ with 5.
    w->setTitle((kind == 1 ? QStringLiteral("和值：%1") : QStringLiteral("跨度：%1")).arg(k));
    w->ShowMe();
    if (kind == 1)
        w->ShowHZ(m_host->starCount(), m_host->wayIndex(), k, false);
    else
        w->ShowKD(m_host->starCount(), m_host->wayIndex(), k, false);
}

void TStatsTabsController::lvhzDblClick() {
    openSpanSum(1, lvhz ? lvhz->selectedRow() : -1);
}

void TStatsTabsController::lvkdDblClick() {
    openSpanSum(2, lvkd ? lvkd->selectedRow() : -1);
}

void TStatsTabsController::lbdmDblClick() {
    const int row = lbdm ? lbdm->selectedRow() : -1;
    if (row < 0 || !m_host) return;
    // Column 0 holds either the digit or the theory row's label.
    const std::string x = lbdm->topLevelItem(row)->text(0).toStdString();
    const int n = m_host->starCount();
    if (n == 1) {
        m_host->ShowTrendQuery(1, m_host->wayIndex(), true, false, {x});
        return;
    }
    // Every number holding one of the row's digits ("理论" holds none).
    TfrmMain2* w = m_host->ShowTrendQuery(n, m_host->wayIndex(), true, false, ExpandGroup(n, x));
    if (!w) return;
    // The list now shows the figures of the series opened, with the row
    // still selected so that the keys go on from it.
    TArrayDM table{};
    w->GetDMGL(table);
    FillGlList(table);
    // FillGlList dropped the selection; it is restored without signals so this handler does not
    // run again.
    lbdm->selectRowSilently(row);
}

void TStatsTabsController::lbdmKeyUp(int key) {
    if (!lbdm) return;
    TGlKey k;
    // Only Down, S and W step the list; other released keys are ignored.
    switch (key) {
        case Qt::Key_Down:
            k = TGlKey::Down;
            break;
        case Qt::Key_S:
            k = TGlKey::S;
            break;
        case Qt::Key_W:
            k = TGlKey::W;
            break;
        default:
            return;
    }
    const int selected = lbdm->selectedRow();
    // When StepGlRow returns the same row, nothing is selected or opened.
    const int next = StepGlRow(k, selected);
    if (next == selected) return;
    // Selecting the row opens its trend, as a selection by the mouse does.
    // The row is selected quietly and the handler called here: it fills the
    // list anew, so no item of the old list may be touched after it.
    if (!lbdm->topLevelItem(next)) return;
    lbdm->setFocus();
    lbdm->selectRowSilently(next);
    lbdmDblClick();
}

void TStatsTabsController::Button2Click(QToolButton* button) {
    if (!button) return;
    // makeTip made the button a child of its tip, so the parent is the tip to hide.
    if (QWidget* tip = button->parentWidget()) tip->hide();
    TSettingsStore& s = m_ctx.settings();
    // The flag is saved under the key held in the button text. The save emits saved, and
    // applySettings then keeps the tip hidden.
    s.para().Setbool(button->text().toStdString(), true);
    s.save();
}

bool TStatsTabsController::eventFilter(QObject* watched, QEvent* e) {
    if (watched == lbdm) {
        if (e->type() == QEvent::KeyPress) {
            // S and W step through the rows on release; the list does not
            // search for them.
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Swallowing the press stops the tree's keyboard search from jumping to a row. The
            // release still reaches this filter. Down's press is not swallowed, so the tree
            // handles it before its release reaches lbdmKeyUp.
            if (key == Qt::Key_S || key == Qt::Key_W) return true;
        } else if (e->type() == QEvent::KeyRelease) {
            lbdmKeyUp(static_cast<QKeyEvent*>(e)->key());
        }
    } else if (e->type() == QEvent::Resize && (watched == txttip1 || watched == txttip2)) {
        auto* tip = static_cast<QWidget*>(watched);
        QToolButton* b = watched == txttip1 ? Button2 : Button3;
        // The button is kept 2 px in from the top right; for a 200 px tip and a 16 px button, x is
        // 182.
        if (b) b->move(tip->width() - b->width() - 2, 2);
    }
    // Events not consumed here continue to the base filter.
    return QObject::eventFilter(watched, e);
}

}  // namespace cf
