/*
 * Owns the trend windows (TfrmMain2) in the play panel. It keeps them in SLWin as guarded
 * pointers, keyed by their Tag number, and runs the window-bar tool buttons and menus. It places
 * windows embedded, tiled or floating through WindowArrange, and saves and restores the window
 * session. m_layouts and m_pendingFrames hold per-Tag state that DelWin, ArrangeWin and
 * CloseAllWin keep in step with SLWin. iActiveWin (the window feeding the statistics tabs) is
 * separate from iCursorWin (the position for previous and next). The destructor saves the session
 * before it frees the windows, because capturing reads the live windows.
 */
#include "shell/windows/ui/TrendWindowManager.h"

#include "history/HisManager.h"
#include "platform/FileIo.h"
#include "platform/ProgramDirectory.h"
#include "selection/PickText.h"
#include "shell/dialogs/ui/MenuItems.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QWidget>
#include <QWindow>

// With QtWarningMsg as the default level, the info messages of this category are off unless
// logging rules enable them.
Q_LOGGING_CATEGORY(lcWindows, "cf.windows", QtWarningMsg)

namespace cf {

namespace {

const QString kNoWindow = QStringLiteral("当前还没有趋势图窗口！");
const QString kDefaultTitle = QStringLiteral("趋势窗口");

// Must produce the same text NewTrendWin sets as the window title, so captureSession can recognise
// an untouched caption and leave it out.
QString defaultCaption(int number) {
    return QStringLiteral("窗口-%1").arg(number);
}

QRect toRect(const TWinBounds& b) {
    return QRect(b.x, b.y, b.w, b.h);
}

TWinBounds toBounds(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QString pathText(const std::filesystem::path& p) {
    // Converted through UTF-16 so non-ASCII program paths show correctly in log lines.
    return QString::fromStdU16String(p.u16string());
}

QToolButton* barButton(QWidget* parent, const char* name, const QString& icon, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(skinIcon(icon));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    // The bar buttons take no keyboard focus, so clicking them leaves focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

// pnlplay is taken from the context's play-panel region once, and every embedded window is
// parented and sized to it.
TTrendWindowManager::TTrendWindowManager(IClientContext& ctx, QObject* parent)
    : QObject(parent), m_ctx(ctx), pnlplay(ctx.region(IClientContext::Region::PlayPanel)) {
    setObjectName(QStringLiteral("windows"));
    buildToolBar();
    // Embedded windows fill the play panel, whatever its size.
    pnlplay->installEventFilter(this);
}

TTrendWindowManager::~TTrendWindowManager() {
    // The filter is removed first so the panel sends no events here while the windows are being
    // torn down.
    if (pnlplay) pnlplay->removeEventFilter(this);
    // The session is written while the windows still exist; CloseAllWin then frees them without
    // their own close handling.
    saveSession();
    CloseAllWin();
}

void TTrendWindowManager::buildToolBar() {
    auto* bar = new QWidget(m_ctx.region(IClientContext::Region::WindowBar));
    bar->setObjectName(QStringLiteral("laywinbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(2);
    btnpre = barButton(bar, "btnpre", QStringLiteral("prevwin"), QStringLiteral("上一窗口"));
    btnwin = barButton(bar, "btnwin", QStringLiteral("screens"), QStringLiteral("多屏显示"));
    btnlist = barButton(bar, "btnlist", QStringLiteral("winlist"), QStringLiteral("窗口列表"));
    btnnext = barButton(bar, "btnnext", QStringLiteral("nextwin"), QStringLiteral("下一个窗口"));
    row->addStretch();
    // The stretch goes first, so the four buttons sit at the right end of the bar.
    for (QToolButton* b : {btnpre, btnwin, btnlist, btnnext}) row->addWidget(b);
    m_ctx.fillRegion(IClientContext::Region::WindowBar, bar);

    popwin = new QMenu(bar);
    popwin->setObjectName(QStringLiteral("popwin"));
    auto add = [this](const char* name, const QString& text) { return addNamedAction(popwin, name, text); };
    QAction* n4 = add("N4", QStringLiteral("横铺显示"));
    QAction* n6 = add("N6", QStringLiteral("浮窗显示"));
    QAction* n5 = add("N5", QStringLiteral("内嵌显示"));
    popwin->addSeparator();
    QAction* n8 = add("N8", QStringLiteral("关闭所有窗口"));
    // The menu's mode numbers are the ones ArrangeWin and layoutFrames use: 1 tiled, 2 floating, 0
    // embedded.
    connect(n4, &QAction::triggered, this, [this] { ArrangeWin(1); });
    connect(n6, &QAction::triggered, this, [this] { ArrangeWin(2); });
    connect(n5, &QAction::triggered, this, [this] { ArrangeWin(0); });
    connect(n8, &QAction::triggered, this, &TTrendWindowManager::closeAllWithConfirm);

    PopWinlist = new QMenu(bar);
    PopWinlist->setObjectName(QStringLiteral("PopWinlist"));

    connect(btnpre, &QToolButton::clicked, this, &TTrendWindowManager::btnpreClick);
    connect(btnnext, &QToolButton::clicked, this, &TTrendWindowManager::btnnextClick);
    connect(btnlist, &QToolButton::clicked, this, &TTrendWindowManager::btnlistClick);
    connect(btnwin, &QToolButton::clicked, this,
            [this] { popwin->popup(btnwin->mapToGlobal(QPoint(0, btnwin->height()))); });
}

void TTrendWindowManager::addBarButton(QToolButton* button) {
    // Appends after the four built-in buttons; this relies on btnnext's parent having the
    // QHBoxLayout that buildToolBar made.
    if (auto* row = qobject_cast<QHBoxLayout*>(btnnext->parentWidget()->layout())) row->addWidget(button);
}

// --- The list -----------------------------------------------------------------

void TTrendWindowManager::prune() {
    // Entries whose window has already been deleted turn null through QPointer and are dropped
    // here.
    std::erase_if(SLWin, [](const QPointer<TfrmMain2>& w) { return w.isNull(); });
}

std::vector<TfrmMain2*> TTrendWindowManager::listed() const {
    std::vector<TfrmMain2*> out;
    for (const auto& w : SLWin)
        if (w && !w->bClose) out.push_back(w.data());
    return out;
}

TfrmMain2* TTrendWindowManager::window(int whandle) const {
    // Unlike listed(), this lookup also finds windows with bClose set.
    for (const auto& w : SLWin)
        if (w && w->Tag == whandle) return w.data();
    return nullptr;
}

TfrmMain2* TTrendWindowManager::NewTrendWin() {
    // Numbers come from a counter that only grows, so a Tag is never reused within a run even
    // after windows close.
    const int n = ++iMaxWinCount;
    auto* w = new TfrmMain2(m_ctx.history(), switches, pnlplay);
    w->embedIn(pnlplay);
    const TSettingsStore& s = m_ctx.settings();
    // The display options are read into the shared switches each time a window opens, so a changed
    // option takes effect with the next window.
    switches.ShowAvgLines = s.get(settings::keys::showpj);
    switches.ShowAxisLines = s.get(settings::keys::showzb);
    w->setSwitchChecks(switches.ShowAvgLines, switches.ShowAxisLines);
    w->setObjectName(QStringLiteral("fmaink%1").arg(n));
    w->setWindowTitle(QStringLiteral("窗口-%1").arg(n));
    w->Tag = n;
    connect(w, &TfrmMain2::activated, this, &TTrendWindowManager::SetActiveWin);
    connect(w, &TfrmMain2::closedForGood, this, &TTrendWindowManager::DelWin);
    SLWin.emplace_back(w);
    m_layouts[n] = TWinLayout::Embedded;
    // A new window becomes the active one and marks the session for saving at the end of the run.
    iActiveWin = n;
    m_keepSession = true;
    return w;
}

TfrmMain2* TTrendWindowManager::GetTargetWin() {
    // The first window the panel owns, in creation order, whatever its
    // layout and whether it is shown.
    for (TfrmMain2* w : listed()) return w;
    // With no window in the list, a new embedded one is made.
    return NewTrendWin();
}

void TTrendWindowManager::ActivateWin(TfrmMain2* w) {
    if (!w) return;
    // Moving the cursor here makes previous and next step from the window just shown.
    iCursorWin = w->Tag;
    w->ShowMe();
    emit statsSourceChanged(w);
}

void TTrendWindowManager::SetActiveWin(int whandle) {
    iActiveWin = whandle;
}

void TTrendWindowManager::DelWin(int whandle) {
    // Null entries go in the same pass, and the window's layout and pending frame are dropped with
    // it.
    std::erase_if(SLWin, [whandle](const QPointer<TfrmMain2>& w) { return !w || w->Tag == whandle; });
    m_layouts.erase(whandle);
    m_pendingFrames.erase(whandle);
}

TWinLayout TTrendWindowManager::layoutOf(const TfrmMain2* w) const {
    if (!w || w->isEmbedded()) return TWinLayout::Embedded;
    const auto it = m_layouts.find(w->Tag);
    // A window outside the panel whose recorded layout is Embedded or missing is reported as
    // Floating, so a saved frame is never stored with the embedded layout.
    return it == m_layouts.end() || it->second == TWinLayout::Embedded ? TWinLayout::Floating : it->second;
}

// --- Layouts --------------------------------------------------------------------

QRect TTrendWindowManager::screenArea() const {
    QScreen* screen = m_ctx.mainWidget()->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    // Falls back to the primary screen, and to a fixed area when there is no screen at all.
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1050);
}

std::vector<TWinBounds> TTrendWindowManager::layoutFrames(int mode, int count) const {
    const TWinBounds area = toBounds(screenArea());
    if (mode == 1) {
        // A row no lower than a window's smallest height in its frame.
        const int minFrame = TfrmMain2::kMinHeight + m_margins.top + m_margins.bottom;
        return TileFrames(count, area, minFrame);
    }
    // Each title bar shows below the one before.
    return FloatFrames(count, area, m_margins.top);
}

std::optional<TFrameMargins> TTrendWindowManager::framedMargins(const TfrmMain2* w) const {
    // Only a shown, exposed top-level window has the frame the window
    // manager gave it.
    const QWindow* handle = w->windowHandle();
    // Until the window is shown and exposed, frameGeometry does not include the real decorations,
    // so no margins are reported.
    if (!w->isWindow() || !w->isVisible() || !handle || !handle->isExposed()) return std::nullopt;
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    // Example: frame (0,0,800,630) and client (8,31,784,591) give margins 8, 31, 8 and 8. Both
    // rects use inclusive right and bottom edges, so the differences are the border widths.
    return TFrameMargins{std::max(0, g.left() - f.left()), std::max(0, g.top() - f.top()),
                         std::max(0, f.right() - g.right()), std::max(0, f.bottom() - g.bottom())};
}

void TTrendWindowManager::placeFrame(TfrmMain2* w, const QRect& frame, TWinLayout layout) {
    const std::optional<TFrameMargins> known = framedMargins(w);
    // The client area is the frame minus the window's own margins when known, and otherwise the
    // last margins seen on any window.
    w->floatAt(toRect(ClientBounds(toBounds(frame), known ? *known : m_margins)));
    m_layouts[w->Tag] = layout;
    if (known) {
        m_pendingFrames.erase(w->Tag);
        return;
    }
    // Fitted again when the window manager has framed it (its first
    // exposure); the window's native window exists once it is shown.
    m_pendingFrames[w->Tag] = frame;
    // winId() creates the native window now, so windowHandle() exists and its first Expose can be
    // caught by the filter.
    w->winId();
    if (QWindow* handle = w->windowHandle()) handle->installEventFilter(this);
}

void TTrendWindowManager::fitPendingFrame(TfrmMain2* w) {
    const auto it = m_pendingFrames.find(w->Tag);
    if (it == m_pendingFrames.end()) return;
    const std::optional<TFrameMargins> known = framedMargins(w);
    if (!known) return;
    const QRect frame = it->second;
    m_pendingFrames.erase(it);
    // The real margins replace the estimate so later layouts use them.
    m_margins = *known;
    const QRect client = toRect(ClientBounds(toBounds(frame), *known));
    // The client geometry is set only when it differs, which avoids a redundant move and resize.
    if (w->geometry() != client) w->setGeometry(client);
}

void TTrendWindowManager::ArrangeWin(int mode) {
    const std::vector<TfrmMain2*> wins = listed();
    if (mode == 0) {
        for (TfrmMain2* w : wins) {
            // Returning to the panel cancels any frame still waiting for its first exposure.
            m_pendingFrames.erase(w->Tag);
            m_layouts[w->Tag] = TWinLayout::Embedded;
            w->embedIn(pnlplay);
            w->show();
        }
        return;
    }
    // Tiling resets the cursor, so the next window step starts from the first window.
    if (mode == 1) iCursorWin = 0;
    // One frame is computed per listed window, so frames[i] always exists in the loop below.
    const std::vector<TWinBounds> frames = layoutFrames(mode, int(wins.size()));
    for (std::size_t i = 0; i < wins.size(); ++i) {
        placeFrame(wins[i], toRect(frames[i]), mode == 1 ? TWinLayout::Tiled : TWinLayout::Floating);
        wins[i]->ShowMe();
    }
}

void TTrendWindowManager::CloseAllWin() {
    // Freed directly: their own question and close handling do not run.
    std::vector<QPointer<TfrmMain2>> all;
    // The list and maps are emptied before the deletes, so anything that reaches them while
    // windows are destroyed finds them empty.
    all.swap(SLWin);
    m_layouts.clear();
    m_pendingFrames.clear();
    for (auto& w : all) delete w.data();
}

void TTrendWindowManager::closeAllWithConfirm() {
    // Only a ResultOther answer keeps the windows; any other result closes them all.
    if (m_ctx.showMessage(QStringLiteral("确定要关闭所有趋势窗口吗？"), QStringLiteral("提示"), 4) ==
        Tfmmsg::ResultOther)
        return;
    CloseAllWin();
}

void TTrendWindowManager::RefreshAllWin() {
    prune();
    for (TfrmMain2* w : listed()) {
        w->RefData();
        // The active window announces itself again so the statistics tabs read its refreshed data.
        if (w->Tag == iActiveWin) emit statsSourceChanged(w);
    }
    emit windowsRefreshed();
}

void TTrendWindowManager::forwardKey(const QString& text) {
    for (TfrmMain2* w : listed())
        if (w->Tag == iActiveWin) w->FormKeyPress(text);
}

// --- The tool bar ---------------------------------------------------------------

QString TTrendWindowManager::listCaption(const QString& caption) {
    // Example: a 25-character caption is listed as its first 20 characters followed by "...".
    return caption.size() > 20 ? caption.left(20) + QStringLiteral("...") : caption;
}

void TTrendWindowManager::btnlistClick() {
    prune();
    if (SLWin.empty()) {
        m_ctx.showTip(kNoWindow, 1500);
        return;
    }
    // The menu is rebuilt on every click from the current SLWin, in list order.
    PopWinlist->clear();
    for (std::size_t i = 0; i < SLWin.size(); ++i) {
        QAction* a = PopWinlist->addAction(listCaption(SLWin[i]->windowTitle()));
        connect(a, &QAction::triggered, this, [this, i] {
            // The index is checked again when the item is chosen, since windows may have closed
            // while the menu was open.
            if (i < SLWin.size() && SLWin[i]) ActivateWin(SLWin[i].data());
        });
    }
    PopWinlist->popup(btnlist->mapToGlobal(QPoint(-50, btnlist->height())));
}

void TTrendWindowManager::btnnextClick() {
    stepWindow(true);
}

void TTrendWindowManager::btnpreClick() {
    stepWindow(false);
}

void TTrendWindowManager::stepWindow(bool forward) {
    prune();
    if (SLWin.empty()) return m_ctx.showTip(kNoWindow, 1500);
    std::vector<int> numbers;
    numbers.reserve(SLWin.size());
    // Tags are read in list order; the helpers pick the first higher or the last lower number than
    // the cursor, and -1 leads to the end-of-list tip.
    for (const auto& w : SLWin) numbers.push_back(w->Tag);
    const int i = forward ? NextWindowIndex(numbers, iCursorWin) : PrevWindowIndex(numbers, iCursorWin);
    if (i < 0)
        return m_ctx.showTip(forward ? QStringLiteral("已到最后一个窗口！") : QStringLiteral("已到最前一个窗口！"), 1500);
    ActivateWin(SLWin[std::size_t(i)].data());
}

// --- The window session ----------------------------------------------------------

void TTrendWindowManager::restoreSession() {
    if (m_sessionRestored) return;
    // Runs once per manager. Saving is enabled even when the file is missing or refused, so the
    // end of this run writes a fresh session over it.
    m_sessionRestored = true;
    m_keepSession = true;
    const std::filesystem::path file = m_ctx.programDir() / std::string(kWindowSessionFile);
    std::optional<TWindowSession> session;
    try {
        session = ReadSessionFile(file);
    } catch (const TSessionError& e) {
        // A refused or unreadable file is only logged; the client carries on without restored
        // windows.
        qCWarning(lcWindows).noquote() << "window session ignored:" << pathText(file) << "-"
                                       << QString::fromUtf8(e.what());
        return;
    }
    if (!session) return;
    openSession(*session);
    qCInfo(lcWindows) << "window session restored:" << session->windows.size() << "window(s)";
}

void TTrendWindowManager::openSession(const TWindowSession& session) {
    // Tiled and floating slots are computed for the whole session count, so the index i is valid
    // in both.
    const std::vector<TWinBounds> tiles = layoutFrames(1, int(session.windows.size()));
    const std::vector<TWinBounds> floats = layoutFrames(2, int(session.windows.size()));
    std::vector<TWinBounds> screens;
    for (QScreen* screen : QGuiApplication::screens()) screens.push_back(toBounds(screen->availableGeometry()));
    TfrmMain2* active = nullptr;
    for (std::size_t i = 0; i < session.windows.size(); ++i) {
        const TSessionWindow& sw = session.windows[i];
        TfrmMain2* w = NewTrendWin();
        QString caption = QString::fromStdString(sw.caption);
        if (caption.isEmpty() && sw.kind == TPagePara::kNumber)
            caption = QString::fromStdString(BuildTrendCaption(sw.stars, sw.way, sw.numbers));
        if (!caption.isEmpty()) w->setWindowTitle(caption);
        // A stored title wins; otherwise a number series repeats its caption and other kinds use
        // the default title.
        const QString title = sw.title.empty() ? (sw.kind == TPagePara::kNumber ? caption : kDefaultTitle)
                                               : QString::fromStdString(sw.title);
        w->setTitle(title);

        // Placed and shown first, so the series is laid out for the
        // window's own size, as after a query.
        if (sw.layout != TWinLayout::Embedded) {
            // A frame whose title bar could not be reached takes its place
            // in the layout instead.
            const TWinBounds slot = sw.layout == TWinLayout::Tiled ? tiles[i] : floats[i];
            // The title height is taken as at least 20 when checking the saved frame against every
            // screen's free area.
            const bool reachable = sw.frame && TitleBarReachable(*sw.frame, std::max(20, m_margins.top), screens);
            placeFrame(w, toRect(reachable ? *sw.frame : slot), sw.layout);
        }
        // Windows saved hidden stay hidden but are still created with their series.
        if (sw.visible) w->show();
        switch (sw.kind) {
            case TPagePara::kSum: w->ShowHZ(sw.stars, sw.way, sw.value, false); break;
            case TPagePara::kSpan: w->ShowKD(sw.stars, sw.way, sw.value, false); break;
            case TPagePara::kOmission: w->ShowYiL(sw.stars, sw.way, sw.value, false); break;
            default: w->SetShowData(sw.stars, sw.way, sw.numbers, false); break;
        }
        w->SetZoom(sw.zoom);
        // session.active counts entries of this session, and windowFromJson has already bounded it
        // to them.
        if (int(i) == session.active) active = w;
    }
    if (!active) return;
    // The window that fed the statistics tabs does again.
    iCursorWin = active->Tag;
    if (!active->isHidden())
        active->ShowMe();
    else
        iActiveWin = active->Tag;
    emit statsSourceChanged(active);
}

TWindowSession TTrendWindowManager::captureSession() const {
    TWindowSession session;
    for (TfrmMain2* w : listed()) {
        const TPagePara& p = w->PagePara;
        TSessionWindow sw;
        sw.kind = p.itype;
        sw.stars = p.iws;
        sw.way = p.iway;
        if (p.itype == TPagePara::kNumber)
            sw.numbers = p.data;
        else
            sw.value = p.iylnum;
        sw.zoom = w->page.FUnitWidth;
        sw.layout = layoutOf(w);
        sw.visible = !w->isHidden();
        if (sw.layout != TWinLayout::Embedded) {
            // Where the window manager shows the frame; a frame not drawn
            // yet is the one the layout asked for.
            const auto pending = m_pendingFrames.find(w->Tag);
            // A frame still pending is saved as the layout asked for it, since frameGeometry is
            // not final before the window is framed.
            sw.frame = toBounds(pending != m_pendingFrames.end() ? pending->second : w->frameGeometry());
        }
        // A caption the window gets anyway is left out.
        const QString rebuilt = p.itype == TPagePara::kNumber
                                    ? QString::fromStdString(BuildTrendCaption(p.iws, p.iway, p.data))
                                    : QString();
        // A caption equal to the default or to the rebuilt one is left out, and openSession
        // produces it again on reading.
        if (w->windowTitle() != defaultCaption(w->Tag) && w->windowTitle() != rebuilt)
            sw.caption = w->windowTitle().toStdString();
        // A title that is the default or equals the caption is likewise left out.
        if (w->title() != kDefaultTitle && w->title() != w->windowTitle()) sw.title = w->title().toStdString();
        // Only what reads back is kept (a window that never showed a
        // series has nothing to open again).
        try {
            // Each window goes through a full write and read; one the reader would refuse, such as
            // a window with no series, is skipped instead of spoiling the whole file.
            SessionFromJson(SessionToJson(TWindowSession{{sw}, -1}));
        } catch (const TSessionError&) {
            continue;
        }
        // active indexes the kept windows, so it stays right when earlier windows were skipped.
        if (w->Tag == iActiveWin) session.active = int(session.windows.size());
        session.windows.push_back(std::move(sw));
    }
    return session;
}

void TTrendWindowManager::saveSession() {
    // Nothing is written in a run that neither opened a window nor restored a session; otherwise
    // even an empty session replaces the file.
    if (!m_keepSession) return;
    const std::filesystem::path file = m_ctx.programDir() / std::string(kWindowSessionFile);
    try {
        WriteSessionFile(file, captureSession());
    } catch (const StreamError& e) {
        // A failed write is only logged, since this runs from the destructor.
        qCWarning(lcWindows).noquote() << "window session not saved:" << QString::fromStdString(e.describe());
    }
}

// --- Events ---------------------------------------------------------------------

bool TTrendWindowManager::eventFilter(QObject* watched, QEvent* e) {
    if (watched == pnlplay && e->type() == QEvent::Resize) {
        for (TfrmMain2* w : listed())
            if (w->isEmbedded()) w->setGeometry(pnlplay->rect());
    }
    // A floated window has been framed: its frame goes where the layout
    // put it.
    if (e->type() == QEvent::Expose && !m_pendingFrames.empty()) {
        // Expose events come from the native windows placeFrame watches; the one matching watched
        // gets its pending frame fitted.
        for (TfrmMain2* w : listed())
            if (w->windowHandle() == watched) {
                fitPendingFrame(w);
                break;
            }
    }
    // Events are never swallowed here; the base filter's result passes them on.
    return QObject::eventFilter(watched, e);
}

}  // namespace cf
