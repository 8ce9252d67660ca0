/*
 * Builds the main window and serves as the context that features plug into. The window owns the
 * settings store, the history store and the features object, and it frees them in that reverse
 * order. Its layout has a title strip, a body and a status strip. Features fill named regions
 * through fillRegion and tab pages through deferTabPage, and hidden tab pages are built only after
 * the first paint or when their tab is chosen. The window's own actions are signals emitted
 * through request(), which shows a "not available" tip when no feature is connected to the signal.
 * bclose decides whether a close ends the program or sends the window to the tray.
 */
#include "app/ui/MainWindow.h"

#include "history/HisManager.h"
#include "history/Timetable.h"
#include "platform/ui/MessageDispatch.h"
#include "platform/ui/UrlOpener.h"
#include "shell/dialogs/ui/ErrorReport.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/dialogs/ui/TipInfo.h"
#include "shell/settings/ui/SettingsStore.h"
#include "app/ui/Log.h"
#include "app/ui/StatusStrip.h"
#include "app/ui/StripParts.h"
#include "app/ui/TitleStrip.h"
#include "app/ui/TrayMenu.h"
#include "update/UpdateFlow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QSessionManager>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// Messages below warning level are off unless the logging rules turn them on, so the qCInfo lines
// below are silent by default.
Q_LOGGING_CATEGORY(lcShell, "cf.shell", QtWarningMsg)

namespace cf {

namespace {

// Initial client size, and the fixed width of the column that holds the selection, the window bar
// and the tabs.
constexpr int kClientW = 1024;
constexpr int kClientH = 750;
constexpr int kLeftWidth = 265;
// The history refresh cuts back to this issue key and asks for what follows.
constexpr std::int32_t kRefreshKey = 190211001;

const QString kProduct = QStringLiteral("乘风彩票趋势分析");
// The program's own version, the one the update check sends.
const QString kVersion = QString::fromLatin1(update::kProgramVersion.data(), qsizetype(update::kProgramVersion.size()));
const QString kBuild = QString::fromLatin1(update::kProgramBuild.data(), qsizetype(update::kProgramBuild.size()));
// Example: for version X the caption reads "乘风彩票趋势分析 VX 免费版".
const QString kCaption = QStringLiteral("乘风彩票趋势分析 V%1 免费版").arg(kVersion);
const QString kVersionLine = QStringLiteral("版本信息：%1(%2)").arg(kVersion, kBuild);
const QString kNotAvailable = QStringLiteral("该功能暂未开放");

// A region's content: the placeholder until a feature fills it.
void replaceContent(QWidget* region, QWidget* content) {
    // A region gets a zero-margin vertical layout the first time it is filled.
    auto* layout = region->layout();
    if (!layout) {
        layout = new QVBoxLayout(region);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // Empties the layout. Old widgets are freed with deleteLater, so a widget whose own signal led
    // here is not freed while it is still in use.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    // A null content leaves the region empty; the window bar starts this way.
    if (content) {
        // Content made inside its region is not moved: moving a styled
        // subtree has every widget in it looked at again.
        if (content->parentWidget() != region) content->setParent(region);
        layout->addWidget(content);
        // Before the first show the content appears with its window, and is
        // polished and laid out once, then.
        if (region->window()->isVisible()) content->show();
    }
}

}  // namespace

Tfmshmain::Tfmshmain(std::filesystem::path programDir, QWidget* parent)
    : TFmbase(parent), m_programDir(std::move(programDir)), m_urlOpener(std::make_unique<TDesktopUrlOpener>()) {
    // Both closeEvent with bclose set and SessionEnding end the program through m_quit.
    m_quit = [] { QCoreApplication::exit(0); };
    initSkin();

    // The settings store first (it reads its file at once), then the history
    // store. A history that cannot be read is reported; the program goes on
    // with an empty one, which is not written until it can be read again.
    objmypara = std::make_unique<TSettingsStore>(m_programDir);
    m_his = std::make_unique<THisManager>(m_programDir);
    try {
        m_his->LoadHis();
        // Draws from the future that an earlier version took from a peer
        // would hold back every genuine draw: they go, nothing else does.
        const auto dropped = m_his->DropDrawsAfter(latestPlausibleKey(localNowSeconds()));
        for (const std::string& issue : dropped)
            qCWarning(lcShell).noquote() << "history: draw from the future dropped:" << QString::fromStdString(issue);
        if (!dropped.empty()) m_his->Save();
    } catch (const std::exception& e) {
        reportError(describeException(e));
    }
    // loadError holds a value only when the settings file could not be read.
    if (const auto& err = para().loadError())
        reportError(QStringLiteral("设置文件已损坏（%1），程序将使用默认设置启动。").arg(QString::fromStdString(*err)));
    m_dispatch = new TMessageDispatch(this);
    // event() hands custom messages to m_dispatch, which routes WM_SHOWINSTANCE here.
    m_dispatch->own(WM_SHOWINSTANCE, this, [this](TMsgEvent&) { ShowInstance(); });
    // With bclose false, a close is refused and the window goes to the tray or the task bar.
    bclose = false;

    setObjectName(QStringLiteral("fmshmain"));
    setProperty("skin", QStringLiteral("frame"));
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(kProduct);
    setWindowIcon(skinIcon(QStringLiteral("logo"), QSize(64, 64)));
    setMinimumSize(760, 560);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(1, 1, 1, 1);
    root->setSpacing(0);
    topbox = new TTitleStrip(this);
    root->addWidget(topbox);
    buildBody(root);
    laystatus = new TStatusStrip(this);
    root->addWidget(laystatus);
    // The tray is created here, but it is installed only after the first paint or on the first
    // refused close.
    m_tray = new TTrayMenu(this, kProduct);

    topbox->setCaption(kCaption);
    laystatus->setVersionLine(kVersionLine);
    // The status strip shows "not connected" until the feed reports its state.
    SetServiceState(false);

    connect(topbox, &TTitleStrip::topClicked, this, &Tfmshmain::ToggleTop);
    connect(topbox, &TTitleStrip::supportClicked, this, [this] { request(&Tfmshmain::supportRequested); });
    connect(topbox, &TTitleStrip::menuClicked, this, &Tfmshmain::MenuClicked);
    connect(topbox, &TTitleStrip::minimiseClicked, this, [this] { showMinimized(); });
    connect(topbox, &TTitleStrip::maximiseClicked, this, &Tfmshmain::ToggleMaximise);
    connect(topbox, &TTitleStrip::closeClicked, this, [this] { close(); });
    // The 0 is passed on as the argument of optionsRequested.
    connect(laystatus, &TStatusStrip::optionsClicked, this, [this] { request(&Tfmshmain::optionsRequested, 0); });
    connect(laystatus, &TStatusStrip::soundClicked, this, [this] { request(&Tfmshmain::soundToggleRequested); });
    connect(laystatus, &TStatusStrip::updateClicked, this, [this] { request(&Tfmshmain::updatePageRequested); });
    connect(m_tray, &TTrayMenu::showRequested, this, &Tfmshmain::ShowInstance);
    connect(m_tray, &TTrayMenu::filterRequested, this, [this] { request(&Tfmshmain::filterRequested); });
    connect(m_tray, &TTrayMenu::historyRefreshRequested, this, &Tfmshmain::RefreshHistory);
    connect(m_tray, &TTrayMenu::exitRequested, this, &Tfmshmain::ExitWithConfirm);
    m_sysmenu = new QMenu(this);
    m_sysmenu->setObjectName(QStringLiteral("sysmenu"));
    QAction* options = m_sysmenu->addAction(QStringLiteral("参数设置"));
    options->setObjectName(QStringLiteral("sysoptions"));
    m_sysmenu->addSeparator();
    QAction* exit = m_sysmenu->addAction(QStringLiteral("退出"));
    exit->setObjectName(QStringLiteral("sysexit"));
    connect(options, &QAction::triggered, this, [this] { request(&Tfmshmain::optionsRequested, 0); });
    connect(exit, &QAction::triggered, this, &Tfmshmain::ExitWithConfirm);
    m_trayWatch = new QTimer(this);
    m_trayWatch->setObjectName(QStringLiteral("tmrtray"));
    // Every two seconds CheckTray checks whether a window hidden to the tray has lost its tray.
    m_trayWatch->setInterval(2000);
    connect(m_trayWatch, &QTimer::timeout, this, &Tfmshmain::CheckTray);
    m_trayWatch->start();

    // Exceptions are swallowed so that the system's logout is never held up.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        try {
            SessionEnding();
        } catch (...) {
        }
    });

    // Key preview: the window sees every key before its controls.
    qApp->installEventFilter(this);

    resize(kClientW, kClientH);
    centreOnScreen();
}

// The filter is removed first, so key events reaching eventFilter during teardown are no longer
// seen.
Tfmshmain::~Tfmshmain() {
    qApp->removeEventFilter(this);
    // The features first (the trend windows among them), then the history
    // (already on disk), the settings store last.
    m_features.reset();
    m_optionsPages.clear();
    m_his.reset();
    objmypara.reset();
}

void Tfmshmain::setFeatures(std::unique_ptr<QObject> features) {
    m_features = std::move(features);
}

void Tfmshmain::setUrlOpener(std::unique_ptr<IUrlOpener> opener) {
    // A null opener is ignored and the current one is kept.
    if (opener) m_urlOpener = std::move(opener);
}

// --- Building ----------------------------------------------------------------

void Tfmshmain::buildBody(QVBoxLayout* root) {
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("laybody"));
    auto* hl = new QHBoxLayout(body);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);

    auto* laymid = strip::grip(body, QStringLiteral("laymid"));
    attachGrip(laymid, Qt::LeftEdge);
    hl->addWidget(laymid);

    mainright = new QWidget(body);
    mainright->setObjectName(QStringLiteral("mainright"));
    mainright->setAttribute(Qt::WA_StyledBackground);
    // The column's width stays at kLeftWidth whatever the window size; the play panel takes the
    // remaining width.
    mainright->setFixedWidth(kLeftWidth);
    auto* ml = new QVBoxLayout(mainright);
    ml->setContentsMargins(6, 8, 8, 8);
    ml->setSpacing(8);

    laysel = new QWidget(mainright);
    laysel->setObjectName(QStringLiteral("laysel"));
    laysel->setAttribute(Qt::WA_StyledBackground);
    auto* selPlaceholder = new QWidget(laysel);
    auto* sl = new QVBoxLayout(selPlaceholder);
    sl->setContentsMargins(0, 0, 0, 8);
    auto* selHead = new QLabel(QStringLiteral("号码选择"), selPlaceholder);
    selHead->setProperty("role", QStringLiteral("head"));
    sl->addWidget(selHead);
    sl->addStretch();
    sl->addWidget(strip::mutedLabel(QStringLiteral("选号功能即将开放"), selPlaceholder));
    sl->addStretch();
    // The placeholder stays until a feature fills Region::Selection.
    replaceContent(laysel, selPlaceholder);
    ml->addWidget(laysel, 1);

    laywinbar = new QWidget(mainright);
    laywinbar->setObjectName(QStringLiteral("laywinbar"));
    laywinbar->setAttribute(Qt::WA_StyledBackground);
    laywinbar->setFixedHeight(26);
    replaceContent(laywinbar, nullptr);
    ml->addWidget(laywinbar);

    tvgl = new QTabWidget(mainright);
    tvgl->setObjectName(QStringLiteral("tvgl"));
    tvgl->setDocumentMode(false);
    tvgl->setUsesScrollButtons(false);
    // Five tabs, named tabpage0 to tabpage4, each with an empty vertical layout that is ready for
    // a feature's content.
    const QStringList names = {QStringLiteral("遗漏"), QStringLiteral("概率"), QStringLiteral("历史"),
                               QStringLiteral("跨度和值"), QStringLiteral("提醒")};
    for (int i = 0; i < names.size(); ++i) {
        auto* page = new QWidget(tvgl);
        page->setObjectName(QStringLiteral("tabpage%1").arg(i));
        auto* pl = new QVBoxLayout(page);
        pl->setContentsMargins(4, 4, 4, 4);
        tvgl->addTab(page, names[i]);
    }
    tvgl->setFixedHeight(300);
    // Choosing a tab builds its deferred content, if there is any.
    connect(tvgl, &QTabWidget::currentChanged, this, &Tfmshmain::ensureTabPage);
    ml->addWidget(tvgl);
    hl->addWidget(mainright);

    rectplay = new QWidget(body);
    rectplay->setObjectName(QStringLiteral("rectplay"));
    rectplay->setAttribute(Qt::WA_StyledBackground);
    auto* pl = new QVBoxLayout(rectplay);
    pl->setContentsMargins(0, 0, 0, 0);
    // The panel embedded trend windows fill: black, without a bevel.
    pnlplay = new QWidget(rectplay);
    pnlplay->setObjectName(QStringLiteral("pnlplay"));
    pnlplay->setAttribute(Qt::WA_StyledBackground);
    pl->addWidget(pnlplay);
    // Stretch 1 gives the play panel all the width the fixed column leaves.
    hl->addWidget(rectplay, 1);

    auto* layout8 = strip::grip(body, QStringLiteral("Layout8"));
    attachGrip(layout8, Qt::RightEdge);
    hl->addWidget(layout8);

    root->addWidget(body, 1);
}

// --- The context -------------------------------------------------------------

TMyPara& Tfmshmain::para() {
    return objmypara->para();
}

QMenu* Tfmshmain::trayMenu() const {
    return m_tray->menu();
}

QSystemTrayIcon* Tfmshmain::trayIcon() const {
    return m_tray->icon();
}

QWidget* Tfmshmain::region(Region which) {
    switch (which) {
        case Region::DrawHeader: return topbox->drawPlace();
        case Region::UserPanel: return topbox->userPlace();
        case Region::Selection: return laysel;
        case Region::WindowBar: return laywinbar;
        case Region::PlayPanel: return pnlplay;
    }
    // Reached only for a value outside the enum; fillRegion then does nothing.
    return nullptr;
}

void Tfmshmain::fillRegion(Region which, QWidget* content) {
    if (QWidget* r = region(which)) replaceContent(r, content);
}

QWidget* Tfmshmain::tabPage(int index) {
    // An index out of range gives null instead of asserting in the tab widget.
    return index >= 0 && index < tvgl->count() ? tvgl->widget(index) : nullptr;
}

void Tfmshmain::deferTabPage(int index, std::function<void()> build) {
    if (!build) return;
    // Builds at once after the first paint or when the page is the current tab. Otherwise it
    // stores the builder, and a later builder for the same index replaces the earlier one.
    if (m_painted || tvgl->currentIndex() == index) {
        build();
        return;
    }
    m_deferredPages[index] = std::move(build);
}

void Tfmshmain::ensureTabPage(int index) {
    const auto it = m_deferredPages.find(index);
    if (it == m_deferredPages.end()) return;
    // The builder is moved out and erased before it runs, so each page is built once even if
    // building changes the current tab.
    const std::function<void()> build = std::move(it->second);
    m_deferredPages.erase(it);
    build();
}

void Tfmshmain::afterFirstPaint() {
    // ensureTabPage erases each entry it builds, so the loop ends once every deferred page has
    // been built.
    m_tray->install();
    while (!m_deferredPages.empty()) ensureTabPage(m_deferredPages.begin()->first);
}

void Tfmshmain::showTip(const QString& text, int ms) {
    ShowTip(text, ms);
}

int Tfmshmain::showMessage(const QString& text, const QString& caption, int style) {
    return ShowMsg(text, caption, style);
}

// --- Operations ------------------------------------------------------------

template <typename Signal, typename... Args>
void Tfmshmain::request(Signal signal, Args... args) {
    // Example: when nothing is connected to supportRequested, clicking support shows "该功能暂未开放" for
    // 1.5 s instead.
    if (isSignalConnected(QMetaMethod::fromSignal(signal)))
        (this->*signal)(args...);
    else
        ShowTip(kNotAvailable, 1500);
}

void Tfmshmain::ShowInstance() {
    show();
    // In front, then not top-most again.
    setTopMost(false);
    // Clearing both minimised and maximised lets showNormal restore the normal geometry.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    showNormal();
    raise();
    activateWindow();
    // The next close is refused to the tray again.
    bclose = false;
    emit noticeCloseRequested();
    qCInfo(lcShell) << "shown";
}

void Tfmshmain::SetServiceState(bool connected) {
    laystatus->setServiceState(connected);
}

void Tfmshmain::setSoundButtonOn(bool on) {
    laystatus->setSoundOn(on);
}

void Tfmshmain::ExitWithConfirm() {
    // Only the confirming answer goes on to ExitNow; an answer that comes back as ResultOther
    // keeps the program running.
    if (ShowMsg(QStringLiteral("确定要退出 乘风彩票趋势分析 吗？"), QStringLiteral("提示"), 4) == Tfmmsg::ResultOther)
        return;
    ExitNow();
}

void Tfmshmain::ExitNow() {
    // m_ending keeps CheckTray from bringing the window back while it closes.
    m_ending = true;
    bclose = true;
    close();
}

void Tfmshmain::MenuClicked() {
    // With a tray, the menu button opens the options directly; without one, the popup also offers
    // "退出", which has no other place.
    if (TTrayMenu::available()) {
        request(&Tfmshmain::optionsRequested, 0);
        return;
    }
    const QWidget* button = topbox->findChild<QWidget*>(QStringLiteral("sysmenubtn"));
    // The popup opens under the button, or at the cursor if the button is not found.
    m_sysmenu->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
}

void Tfmshmain::CheckTray() {
    // It acts only on a window hidden to the tray (bclose set and not visible), only while the
    // program is not ending, and only once the tray is gone.
    if (m_ending || isVisible() || !bclose || TTrayMenu::available()) return;
    qCInfo(lcShell) << "the notification area is gone: the window comes back minimised";
    bclose = false;
    showMinimized();
}

void Tfmshmain::RefreshHistory() {
    // Cuts the local history back to kRefreshKey, has the views rebuilt, and then asks the feed
    // for the draws that follow.
    m_his->DeleteByQs(kRefreshKey);
    emit historyChanged();
    // Posted even without a connection; the local cut is made either way.
    emit historyRequested(kRefreshKey);
    ShowTip(QStringLiteral("已刷新历史记录"), 1000);
}

void Tfmshmain::SessionEnding() {
    // The system's logout is never held up: the window hides and the
    // program ends a second later.
    m_ending = true;
    hide();
    bclose = true;
    // The timer is bound to the window, so it does nothing if the window is freed first.
    QTimer::singleShot(1000, this, [this] { m_quit(); });
}

void Tfmshmain::ToggleMaximise() {
    // maxbtnTag alternates between 0 (restored) and 1 (maximised).
    maxbtnTag = maxbtnTag == 1 ? 0 : 1;
    topbox->setMaximised(maxbtnTag == 1);
    if (maxbtnTag == 1)
        Maximise();
    else
        Restore();
}

void Tfmshmain::titleDoubleClicked() {
    ToggleMaximise();
}

void Tfmshmain::setTopMost(bool on) {
    // Changing window flags hides a shown widget in Qt, so the geometry is kept and the window is
    // shown again. Asking for the state it already has changes nothing.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    const bool visible = isVisible();
    const QRect g = geometry();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) {
        setGeometry(g);
        show();
    }
}

void Tfmshmain::ToggleTop() {
    btntopTag = btntopTag == 0 ? 1 : 0;
    topbox->setOnTop(btntopTag == 1);
    if (btntopTag == 1) {
        show();
        // The window is un-minimised before it stays on top, so the flag has a visible window to
        // act on.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        setTopMost(true);
        raise();
    } else {
        setTopMost(false);
    }
}

// --- Events ----------------------------------------------------------------

bool Tfmshmain::event(QEvent* e) {
    // Custom messages sent to the window go to their owners.
    if (e->type() >= QEvent::User && m_dispatch && m_dispatch->deliver(e)) return true;
    // Only the first paint counts; later paints pass straight through.
    if (e->type() == QEvent::Paint && !m_painted) {
        // The window is on the screen: the tray icon and the hidden pages
        // follow as soon as the loop is idle, before anyone can open them.
        m_painted = true;
        // A zero-delay timer runs afterFirstPaint once the event loop is idle, after this paint
        // has finished.
        QTimer::singleShot(0, this, &Tfmshmain::afterFirstPaint);
    }
    return TFmbase::event(e);
}

bool Tfmshmain::eventFilter(QObject* watched, QEvent* e) {
    // The filter is installed on the application, so it sees key presses for every widget,
    // including those in other windows.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const QString text = static_cast<QKeyEvent*>(e)->text();
        // A key that is not taken travels up to the parents; count it once,
        // where it first arrives.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        // Example: a key that a line edit ignores reaches the edit and then its parents, but only
        // the edit (the focus widget) emits characterKey. The key must also be printable and in
        // this window.
        if (w == first && w->window() == this && !text.isEmpty() && text.at(0).isPrint()) emit characterKey(text);
    }
    return TFmbase::eventFilter(watched, e);
}

void Tfmshmain::closeEvent(QCloseEvent* e) {
    // A close with bclose set ends the whole program, not just the window.
    if (bclose) {
        e->accept();
        qCInfo(lcShell) << "closing";
        m_quit();
        return;
    }
    e->ignore();
    if (!TTrayMenu::available()) {
        // Nothing on screen could bring a hidden window back: it goes to
        // the task bar instead, and "退出" stays in reach under "菜单".
        showMinimized();
        qCInfo(lcShell) << "minimised (no notification area)";
        return;
    }
    // Refused: the program goes on in the tray.
    m_tray->install();
    // Marks the window as hidden to the tray: CheckTray watches for this state, and the next close
    // is accepted.
    bclose = true;
    hide();
    qCInfo(lcShell) << "hidden";
}

void Tfmshmain::showEvent(QShowEvent* e) {
    TFmbase::showEvent(e);
    // The panels are laid out again whenever the window is shown or resized.
    emit panelsLayoutRequested();
}

void Tfmshmain::resizeEvent(QResizeEvent* e) {
    TFmbase::resizeEvent(e);
    emit panelsLayoutRequested();
}

void Tfmshmain::changeEvent(QEvent* e) {
    TFmbase::changeEvent(e);
    // Becoming the active window closes the notice, as ShowInstance does.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) emit noticeCloseRequested();
}

}  // namespace cf
