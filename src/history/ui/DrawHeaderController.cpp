/*
 * Builds the draw header inside the client's header region and, when it is needed, the history
 * tab's list, then keeps both in step with the history. New draws enter through addQs, which
 * stores and saves them and then shows them through ShowDraw. The navigation buttons move
 * ihisindex and show a stored record the same way. The manual-entry dialog sends its checked
 * entries back into addQs. ShowDraw reads the previously shown number from txthm before it
 * overwrites it, so the repeat markers depend on setNumber always writing that label.
 */
#include "history/ui/DrawHeaderController.h"

#include "history/DrawNavigation.h"
#include "history/HisManager.h"
#include "history/Timetable.h"
#include "history/ui/ManualEntryDialog.h"
#include "shell/dialogs/ui/ErrorReport.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/ui/ClientContext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace cf {

namespace {

// The statistics page of the latest draws.
constexpr int kHistoryTab = 2;

// Shown on the text page until the first valid number replaces it; it is also what the first
// repeat comparison sees as the previous number.
const QString kFetching = QStringLiteral("获取中...");
// Appended to every issue in the header; ShowDraw compares the whole label text, suffix included,
// to tell whether a draw is already shown.
const QString kIssueSuffix = QStringLiteral("期：");

// fromUtf8 is given the explicit length because a string_view need not end in a null character.
QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The issue label is as wide as the widest issue with its "期：", in the
// font the skin gives it.
class TIssueLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The width is measured with the label's own font metrics on an eleven-digit sample issue plus
    // the suffix, plus 2 pixels, so a skin that changes the font changes the width too.
    QSize minimumSizeHint() const override {
        QSize s = QLabel::minimumSizeHint();
        s.setWidth(std::max(s.width(), fontMetrics().horizontalAdvance(QStringLiteral("20190211120") + kIssueSuffix) + 2));
        return s;
    }
    // The preferred size is the larger of this minimum and the plain label's hint, in each
    // dimension.
    QSize sizeHint() const override { return minimumSizeHint().expandedTo(QLabel::sizeHint()); }
};

// Every navigation button is a fixed 26 by 26 square with a 16 by 16 skin icon; NoFocus keeps a
// click from taking the keyboard focus.
QToolButton* navButton(QWidget* parent, const char* name, const char* image, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(skinIcon(QLatin1String(image), QSize(16, 16)));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(hint);
    b->setFixedSize(26, 26);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

TDrawHeaderController::TDrawHeaderController(IClientContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("drawheader"));
    // The header widget is a child of the header region and is handed to fillRegion only after all
    // its children and connections exist.
    auto* header = new QWidget(ctx.region(IClientContext::Region::DrawHeader));
    header->setObjectName(QStringLiteral("drawheaderbox"));
    // Everything keeps its size; the spacing is what lets the header fit
    // the title strip of the smallest main window.
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(10, 4, 8, 4);
    hl->setSpacing(8);

    // The issue and the countdown; the issue's column is as wide as an
    // issue with its "期：" in the header's font.
    auto* issueCol = new QVBoxLayout;
    issueCol->setSpacing(4);
    txtqs = new TIssueLabel(header);
    txtqs->setObjectName(QStringLiteral("txtqs"));
    txtjs = new QLabel(header);
    txtjs->setObjectName(QStringLiteral("txtjs"));
    issueCol->addStretch();
    issueCol->addWidget(txtqs);
    issueCol->addWidget(txtjs);
    issueCol->addStretch();
    hl->addLayout(issueCol);

    // The digits: the text while there is no draw, balls once there is,
    // and the repeat markers under them.
    auto* numberCol = new QVBoxLayout;
    numberCol->setSpacing(3);
    // Page 0 is the text label and page 1 is the row of balls; setNumber switches between them.
    laynumber = new QStackedWidget(header);
    laynumber->setObjectName(QStringLiteral("laynumber"));
    txthm = new QLabel(kFetching, laynumber);
    txthm->setObjectName(QStringLiteral("txthm"));
    txthm->setAlignment(Qt::AlignCenter);
    laynumber->addWidget(txthm);
    auto* balls = new QWidget(laynumber);
    constexpr int kBallGap = 4;
    auto* bl = new QHBoxLayout(balls);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(kBallGap);
    auto* markers = new QHBoxLayout;
    markers->setContentsMargins(0, 0, 0, 0);
    markers->setSpacing(kBallGap);
    const QPixmap mark = skinPixmap(QStringLiteral("repeat"), QSize(14, 8));
    for (int k = 0; k < 5; ++k) {
        auto* ball = new QLabel(balls);
        ball->setObjectName(QStringLiteral("lblball%1").arg(k + 1));
        ball->setFixedSize(40, 40);
        ball->setAlignment(Qt::AlignCenter);
        ball->setProperty("skin", QStringLiteral("ball"));
        bl->addWidget(ball);
        lblball[k] = ball;

        // Markers are children of the header, not of the stacked widget, because their row sits
        // below it in numberCol.
        auto* m = new QLabel(header);
        m->setObjectName(QStringLiteral("imgh%1").arg(k + 1));
        m->setPixmap(mark);
        m->setAlignment(Qt::AlignCenter);
        // Each marker is as wide as a ball and the marker row uses the same gap, so marker k sits
        // under ball k.
        m->setFixedSize(40, 8);
        m->setToolTip(QStringLiteral("与上一期相同"));
        QSizePolicy keep = m->sizePolicy();
        // Hidden markers keep their space, so showing or hiding one does not shift the others.
        keep.setRetainSizeWhenHidden(true);
        m->setSizePolicy(keep);
        m->hide();
        markers->addWidget(m);
        imgh[k] = m;
    }
    laynumber->addWidget(balls);
    // Five 40-pixel balls and four 4-pixel gaps give 5*40+4*4 = 216 by 40 pixels, whichever page
    // is shown.
    laynumber->setFixedSize(5 * 40 + 4 * kBallGap, 40);
    numberCol->addStretch();
    numberCol->addWidget(laynumber);
    numberCol->addLayout(markers);
    numberCol->addStretch();
    hl->addLayout(numberCol);

    // The navigation and the manual entry.
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    btnspre = navButton(header, "btnspre", "drawprev", QStringLiteral("上一期"));
    btnsnext = navButton(header, "btnsnext", "drawnext", QStringLiteral("下一期"));
    btncurqs = navButton(header, "btncurqs", "drawlatest", QStringLiteral("最新期数"));
    btninput = navButton(header, "btninput", "drawinput", QStringLiteral("手动输入"));
    grid->addWidget(btnspre, 0, 0);
    grid->addWidget(btnsnext, 0, 1);
    grid->addWidget(btncurqs, 1, 0);
    grid->addWidget(btninput, 1, 1);
    hl->addLayout(grid);
    hl->addStretch();

    connect(btnspre, &QToolButton::clicked, this, &TDrawHeaderController::btnspreClick);
    connect(btnsnext, &QToolButton::clicked, this, &TDrawHeaderController::btnsnextClick);
    connect(btncurqs, &QToolButton::clicked, this, &TDrawHeaderController::btncurqsClick);
    connect(btninput, &QToolButton::clicked, this, &TDrawHeaderController::btninputClick);
    ctx.fillRegion(IClientContext::Region::DrawHeader, header);

    // The history page is filled each time it is shown.
    ctx.deferTabPage(kHistoryTab, [this] { buildHistoryTab(); });
    // Because buildHistoryTab is deferred, lbhis and Button1 stay null until it has run with a
    // page present. Without a statistics tab widget, no tab switch is followed.
    if (QTabWidget* tabs = ctx.statisticsTabs())
        connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
            if (index == kHistoryTab) FillHisList();
        });
}

TDrawHeaderController::~TDrawHeaderController() {
    // The QPointer turns null once the dialog has deleted itself on close, so this deletes only a
    // dialog that is still open.
    delete fmadd.data();
}

Tfmadd* TDrawHeaderController::manualEntry() const {
    return fmadd.data();
}

void TDrawHeaderController::buildHistoryTab() {
    QWidget* page = m_ctx.tabPage(kHistoryTab);
    // With no page, nothing is built and lbhis stays null, which FillHisList checks.
    if (!page) return;
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("最近 %1 期开奖").arg(HistoryListSize), page);
    title->setProperty("role", QStringLiteral("muted"));
    Button1 = new QPushButton(QStringLiteral("刷新"), page);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("刷新数据"));
    Button1->setProperty("skin", QStringLiteral("dlgbtn"));
    Button1->setFixedSize(52, 22);
    bar->addWidget(title, 1);
    bar->addWidget(Button1);

    lbhis = new QTreeWidget(page);
    lbhis->setObjectName(QStringLiteral("lbhis"));
    lbhis->setColumnCount(2);
    lbhis->setHeaderLabels({QStringLiteral("号码"), QStringLiteral("期数")});
    lbhis->setRootIsDecorated(false);
    lbhis->setUniformRowHeights(true);
    lbhis->setAlternatingRowColors(true);
    lbhis->setSelectionMode(QAbstractItemView::SingleSelection);
    lbhis->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbhis->header()->setSectionsMovable(false);
    // Column 0, the number, stays 90 pixels wide; the issue column takes the rest.
    lbhis->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    lbhis->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    lbhis->header()->resizeSection(0, 90);
    lbhis->header()->setDefaultAlignment(Qt::AlignCenter);

    // The widgets join the page only if its layout is a box layout; otherwise they are created but
    // not placed.
    if (auto* pl = qobject_cast<QBoxLayout*>(page->layout())) {
        pl->addLayout(bar);
        pl->addWidget(lbhis, 1);
    }
    connect(Button1, &QPushButton::clicked, this, &TDrawHeaderController::FillHisList);
}

// --- The header ----------------------------------------------------------------

void TDrawHeaderController::setNumber(const QString& number) {
    // txthm keeps the raw text even while the balls are shown, because ShowDraw reads it back as
    // the previous number.
    txthm->setText(number);
    const bool digits = isValidNumber(number.toStdString());
    // Only five digits switch to the balls; anything else, such as the fetching text, stays on the
    // text page.
    laynumber->setCurrentIndex(digits ? 1 : 0);
    if (!digits) return;
    // Ball k gets character k of the number, one digit each.
    for (int k = 0; k < 5; ++k) lblball[k]->setText(number.mid(k, 1));
}

void TDrawHeaderController::ShowDraw(std::string_view issue, std::string_view number) {
    // Emitted on every call, before the early return, so even a repeat of the shown draw leaves
    // the drawing state.
    emit drawingStateLeft();
    const QString qs = text(issue) + kIssueSuffix;
    // If the same issue is already shown, the markers, the digits and drawShown are all skipped.
    if (txtqs->text() == qs) return;
    // The previous number must be read here, before setNumber below overwrites txthm.
    const QByteArray shown = txthm->text().toUtf8();
    // When repeatMarkers gives nothing, the markers keep whatever visibility they had.
    if (const auto same = repeatMarkers(std::string_view(shown.constData(), std::size_t(shown.size())), number))
        for (int k = 0; k < 5; ++k) imgh[k]->setVisible((*same)[k]);
    txtqs->setText(qs);
    setNumber(text(number));
    emit drawShown();
}

void TDrawHeaderController::ShowLatest() {
    emit countdownRestartRequested();
    // With an empty history, only the countdown restarts.
    if (const TDrawRec* last = m_ctx.history().getLast()) ShowDraw(last->issue(), last->number());
}

bool TDrawHeaderController::addQs(const std::string& issue, const std::string& number, RefusedDraw refused) {
    THisManager& his = m_ctx.history();
    his.MoveLast();
    // stored is false when the history refuses the draw.
    const bool stored = his.addHis(issue, number);
    if (stored) {
        try {
            // Save runs only for a stored draw; a failure is reported, and the draw is still shown
            // and announced.
            his.Save();
        } catch (const std::exception& e) {
            // The draw stays in memory; the file keeps what it held.
            reportError(describeException(e));
        }
        // An open manual entry proposes the issue after the new newest.
        if (fmadd) fmadd->setIssue(QString::fromStdString(proposedIssue()));
    } else if (refused == RefusedDraw::Drop) {
        // A typed-in draw that the history refused returns here with nothing shown, emitted or
        // played.
        return false;
    }
    // The restart request goes out before ShowDraw, so ShowDraw's drawingStateLeft follows it.
    emit countdownRestartRequested();
    ShowDraw(issue, number);
    emit trendRefreshRequested();
    emit soundRequested(1);
    return stored;
}

std::string TDrawHeaderController::proposedIssue() const {
    const TDrawRec* last = m_ctx.history().getLast();
    // An empty history passes an empty issue, together with today's local date.
    return proposeNextIssue(last ? last->issue() : std::string_view(), localDate(localNowSeconds()));
}

void TDrawHeaderController::setCountdownText(const QString& t) {
    txtjs->setText(t);
}

// --- Navigation and manual entry ---------------------------------------------

void TDrawHeaderController::step(int headerStep) {
    const THisManager& his = m_ctx.history();
    const int count = his.getCount();
    // The step enum travels as an int and is cast back. stepHeaderOffset computes the new offset
    // from the old one, the step and the record count, and headerRecordIndex maps it to a record.
    // ihisindex changes even when getRec finds no record.
    ihisindex = stepHeaderOffset(ihisindex, static_cast<HeaderStep>(headerStep), count);
    if (const TDrawRec* r = his.getRec(headerRecordIndex(ihisindex, count))) ShowDraw(r->issue(), r->number());
}

void TDrawHeaderController::btnspreClick() {
    step(int(HeaderStep::Older));
}

void TDrawHeaderController::btnsnextClick() {
    step(int(HeaderStep::Newer));
}

void TDrawHeaderController::btncurqsClick() {
    step(int(HeaderStep::Newest));
}

void TDrawHeaderController::btninputClick() {
    // A dialog is created only when none exists. Since it deletes itself on close, each reopening
    // after a close builds and connects a fresh one, so the entered handler is never connected
    // twice to the same dialog.
    if (!fmadd) {
        fmadd = new Tfmadd(m_ctx.mainWidget());
        connect(fmadd, &Tfmadd::entered, this, [this](const QString& issue, const QString& digits) {
            // Drop keeps a refused entry from being shown or announced, so the message below is
            // the only answer.
            if (addQs(issue.toStdString(), digits.toStdString(), RefusedDraw::Drop)) {
                m_ctx.showTip(QStringLiteral("添加成功！"), 1000);
                return;
            }
            // Not newer than the newest held (it may have arrived from the
            // service while the dialog was open): nothing was added.
            const TDrawRec* last = m_ctx.history().getLast();
            // With an empty history, the message names an empty newest issue.
            const QString newest = last ? text(last->issue()) : QString();
            m_ctx.showMessage(
                QStringLiteral("第 %1 期没有添加：历史记录中最新的一期已是第 %2 期。").arg(issue, newest),
                QStringLiteral("提示"), 1);
        });
    }
    // An already open dialog gets the proposal again and is recentred and raised rather than
    // duplicated.
    fmadd->setIssue(QString::fromStdString(proposedIssue()));
    fmadd->showOver();
}

// --- The history tab -----------------------------------------------------------

void TDrawHeaderController::FillHisList() {
    // lbhis is still null if the tab page could not be built, and then there is nothing to fill.
    m_ctx.ensureTabPage(kHistoryTab);
    if (!lbhis) return;
    const THisManager& his = m_ctx.history();
    // Repainting is off while the list is cleared and refilled, and the items go in as one batch.
    lbhis->setUpdatesEnabled(false);
    lbhis->clear();
    // At most HistoryListSize rows: with 1200 draws held, 500 rows; with 30 held, 30.
    const int n = std::min(HistoryListSize, his.getCount());
    QList<QTreeWidgetItem*> items;
    items.reserve(n);
    for (int k = 0; k < n; ++k) {
        // k stays below 500, so the uint16 index never wraps.
        const TDrawRec* r = his.getData(std::uint16_t(k));
        // The column order matches the header labels: number, then issue.
        auto* item = new QTreeWidgetItem({text(r->number()), text(r->issue())});
        item->setTextAlignment(0, Qt::AlignCenter);
        item->setTextAlignment(1, Qt::AlignCenter);
        items.append(item);
    }
    lbhis->addTopLevelItems(items);
    lbhis->setUpdatesEnabled(true);
}

void TDrawHeaderController::windowsRefreshed() {
    QTabWidget* tabs = m_ctx.statisticsTabs();
    // Index 2 is the history tab; the list is refilled only while that tab is current.
    if (tabs && tabs->currentIndex() == 2) FillHisList();
}

}  // namespace cf
