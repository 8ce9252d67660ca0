/*
 * Builds and runs the program's main window. The window has a title strip with window buttons and
 * a draw header, a body with a selection panel, tab pages and a play area, and a status strip with
 * the service state and toggle buttons. The constructor loads the settings and the history first,
 * builds the widgets, then applies stored preferences and fills the draw header from the last
 * history record. Many buttons do no work here; they emit signals through request, which shows a
 * short tip when nothing is connected. Closing hides the window unless bclose is set, in which
 * case m_quit ends the program.
 */
#include "shell/MainWindow.h"

#include "history/HisManager.h"
#include "shell/Application.h"
#include "shell/MsgBox.h"
#include "shell/MyPara.h"
#include "shell/Skin.h"
#include "shell/TipInfo.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include "shell/Log.h"

// QtWarningMsg is the lowest level enabled by default, so the qCInfo lines in this file are silent
// unless logging rules turn them on.
Q_LOGGING_CATEGORY(lcShell, "cf.shell", QtWarningMsg)

namespace cf {

namespace {

// The starting client size, applied at the end of the constructor after every strip is built.
constexpr int kClientW = 1024;
constexpr int kClientH = 750;
// The fixed height of topbox, which holds the caption row above the draw header and the user
// panel.
constexpr int kTopHeight = 123;
// The fixed width of mainright, the column that holds the selection panel and the tab pages.
constexpr int kLeftWidth = 265;
constexpr int kGrip = 6;
// The history refresh cuts back to this issue key and asks for what follows.
constexpr std::int32_t kRefreshKey = 190211001;

const QString kProduct = QStringLiteral("乘风彩票趋势分析");
const QString kCaption = QStringLiteral("乘风彩票趋势分析 V1.9 免费版");
const QString kVersionLine = QStringLiteral("版本信息：1.9(190101)");
const QString kNotAvailable = QStringLiteral("该功能暂未开放");

// Set at the end of the constructor and cleared by the destructor only if it still points at this
// window. instance() therefore returns null until a window has been fully built.
Tfmshmain* g_main = nullptr;

// The "role" property lets the style sheet pick out these placeholder labels.
QLabel* mutedLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("role", QStringLiteral("muted"));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Makes the flat icon-and-text buttons used in the title and status strips. The "skin" property is
// set only for a non-empty name, so buttons made without one keep the default styling.
QToolButton* textButton(QWidget* parent, const QString& name, const QString& icon, const QString& text,
                        const QString& skin = {}) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    if (!skin.isEmpty()) b->setProperty("skin", skin);
    b->setText(text);
    b->setToolTip(text);
    b->setIcon(skinIcon(icon));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    // With no focus policy, clicking one of these buttons leaves keyboard focus on the current
    // control, which the key counting in eventFilter relies on.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// A narrow, fixed-width strip that callers pass to attachGrip together with the window edge it
// should act for.
QWidget* grip(QWidget* parent, const QString& name) {
    auto* g = new QWidget(parent);
    g->setObjectName(name);
    g->setFixedWidth(kGrip);
    return g;
}

}  // namespace

Tfmshmain* Tfmshmain::instance() {
    return g_main;
}

Tfmshmain::Tfmshmain(std::filesystem::path programDir, QWidget* parent)
    : TFmbase(parent), m_programDir(std::move(programDir)) {
    // By default m_quit ends the event loop with code 0. closeEvent and SessionEnding both end the
    // program through this one function.
    m_quit = [] { QCoreApplication::exit(0); };
    initSkin();

    // 1-3: the settings store first (it reads its file at once), then the
    // history store.
    ihisindex = 0;
    // The settings store reads its file here. Its load error is reported only after the history
    // has been loaded.
    objmypara = std::make_unique<TMyPara>(m_programDir);
    m_his = std::make_unique<THisManager>(m_programDir);
    // 4: SLWin starts empty. 5: the sound player joins here.
    // 6: the history. A file that cannot be read is reported; the program
    // goes on with an empty history, which is not written until it changes.
    try {
        // If loading fails, the error is reported and construction continues with whatever the
        // history store holds.
        m_his->LoadHis();
    } catch (const std::exception& e) {
        reportError(describeException(e));
    }
    if (const auto& err = objmypara->loadError()) reportError(QString::fromStdString(*err));
    // 7: the reminder settings join here.
    iMaxWinCount = 0;
    bclose = false;

    // 9: captions.
    setObjectName(QStringLiteral("fmshmain"));
    setProperty("skin", QStringLiteral("frame"));
    setAttribute(Qt::WA_StyledBackground);
    setWindowTitle(kProduct);
    setWindowIcon(skinIcon(QStringLiteral("logo"), QSize(64, 64)));
    setMinimumSize(760, 560);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(1, 1, 1, 1);
    root->setSpacing(0);
    // The call order sets the top-to-bottom order of the three strips. These calls also create
    // txtcaption, txtverinfo, txtmode, txttip1, txttip2 and btnsound, which the lines below and
    // applySettings use.
    buildTitleStrip(root);
    buildBody(root);
    buildStatusStrip(root);
    buildTimers();
    buildTray();

    txtcaption->setText(kCaption);
    txtverinfo->setText(kVersionLine);
    // 10-12: the logged-in user, the selection panels and the web-host checks
    // join here. 13: the data service is not connected yet.
    SetServiceState(false);
    // 14: the request block and the data-service thread join here.
    // 15: the stored preferences.
    applySettings();
    // Must run after LoadHis and after buildTitleStrip has made the ball labels.
    refreshDrawHeader();

    // Exceptions are swallowed so that none escapes into Qt's signal delivery while the session
    // ends.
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
    // Assigned last, so instance() never returns a half-built window.
    g_main = this;
}

Tfmshmain::~Tfmshmain() {
    // Removed first, so no key reaches eventFilter while members are being torn down.
    qApp->removeEventFilter(this);
    // 1: the trend windows.
    for (auto& w : SLWin) {
        // Entries that test false, such as windows already destroyed, are skipped.
        if (w) {
            w->close();
            delete w.data();
        }
    }
    SLWin.clear();
    // 2-3: the lists, reminder settings, user record and request block go
    // here, then the data-service thread is asked to stop.
    // 4: the history (already on disk), the sound player, the settings store
    // last.
    m_his.reset();
    objmypara.reset();
    if (g_main == this) g_main = nullptr;
}

// --- Building ----------------------------------------------------------------

void Tfmshmain::buildTitleStrip(QVBoxLayout* root) {
    // topbox is a row: a column holding the caption row and the header panels, followed by a
    // right-edge grip.
    topbox = new QWidget(this);
    topbox->setObjectName(QStringLiteral("topbox"));
    topbox->setAttribute(Qt::WA_StyledBackground);
    topbox->setFixedHeight(kTopHeight);
    auto* outer = new QHBoxLayout(topbox);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    outer->addLayout(col, 1);
    auto* layout3 = grip(topbox, QStringLiteral("Layout3"));
    outer->addWidget(layout3);
    attachGrip(layout3, Qt::RightEdge);

    // The caption row: three title labels to move the window by, then the
    // buttons.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(2);
    auto* label1 = new QLabel(topbox);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setPixmap(skinPixmap(QStringLiteral("logo"), QSize(22, 22)));
    label1->setFixedWidth(28);
    txtcaption = new QLabel(topbox);
    txtcaption->setObjectName(QStringLiteral("txtcaption"));
    auto* label2 = new QLabel(topbox);
    label2->setObjectName(QStringLiteral("Label2"));
    auto* label3 = new QLabel(topbox);
    label3->setObjectName(QStringLiteral("Label3"));
    label3->setFixedWidth(12);
    row->addWidget(label1);
    row->addWidget(txtcaption);
    row->addWidget(label2, 1);
    // Each of the four labels is fixed at 34 pixels high and registered with attachTitle. label3
    // is added to the row later, after the three text buttons.
    for (QWidget* w : {static_cast<QWidget*>(label1), static_cast<QWidget*>(txtcaption), static_cast<QWidget*>(label2),
                       static_cast<QWidget*>(label3)}) {
        w->setFixedHeight(34);
        attachTitle(w);
    }

    btntop = textButton(topbox, QStringLiteral("btntop"), QStringLiteral("pin"), QStringLiteral("窗口置顶"),
                        QStringLiteral("topbtn"));
    auto* sysjybtn = textButton(topbox, QStringLiteral("sysjybtn"), QStringLiteral("chat"), QStringLiteral("意见建议"),
                                QStringLiteral("topbtn"));
    auto* sysmenubtn = textButton(topbox, QStringLiteral("sysmenubtn"), QStringLiteral("menu"), QStringLiteral("菜单"),
                                  QStringLiteral("topbtn"));
    auto* minbtn =
        makeTitleButton(topbox, QStringLiteral("minbtn"), QStringLiteral("minbtn"), QStringLiteral("最小化"));
    maxbtn = makeTitleButton(topbox, QStringLiteral("maxbtn"), QStringLiteral("maxbtn"), QStringLiteral("最大化"));
    auto* closebtn =
        makeTitleButton(topbox, QStringLiteral("closebtn"), QStringLiteral("closebtn"), QStringLiteral("关闭"));
    closebtn->setProperty("skin", QStringLiteral("closebtn"));
    for (QToolButton* b : {btntop, sysjybtn, sysmenubtn}) row->addWidget(b);
    row->addWidget(label3);
    // AlignTop keeps the window buttons at the top of the 34-pixel row.
    for (QToolButton* b : {minbtn, maxbtn, closebtn}) row->addWidget(b, 0, Qt::AlignTop);
    col->addLayout(row);

    connect(btntop, &QToolButton::clicked, this, &Tfmshmain::ToggleTop);
    // request emits the signal only if something is connected to it; otherwise it shows a short
    // tip.
    connect(sysjybtn, &QToolButton::clicked, this, [this] { request(&Tfmshmain::supportRequested); });
    connect(sysmenubtn, &QToolButton::clicked, this, [this] { request(&Tfmshmain::optionsRequested, 0); });
    connect(minbtn, &QToolButton::clicked, this, [this] { showMinimized(); });
    connect(maxbtn, &QToolButton::clicked, this, &Tfmshmain::ToggleMaximise);
    // close() goes through closeEvent, which hides the window unless bclose is already set.
    connect(closebtn, &QToolButton::clicked, this, [this] { close(); });

    // The draw header and the user panel.
    auto* places = new QHBoxLayout;
    places->setContentsMargins(10, 4, 4, 10);
    places->setSpacing(10);
    laydraw = new QWidget(topbox);
    laydraw->setObjectName(QStringLiteral("laydraw"));
    laydraw->setAttribute(Qt::WA_StyledBackground);
    auto* dl = new QHBoxLayout(laydraw);
    dl->setContentsMargins(14, 6, 14, 6);
    dl->setSpacing(8);
    auto* issueCol = new QVBoxLayout;
    issueCol->setSpacing(2);
    lbldrawissue = new QLabel(laydraw);
    lbldrawissue->setObjectName(QStringLiteral("lbldrawissue"));
    lbldrawissue->setStyleSheet(QStringLiteral("font-size: 12pt; font-weight: bold;"));
    lbldrawcount = new QLabel(laydraw);
    lbldrawcount->setObjectName(QStringLiteral("lbldrawcount"));
    lbldrawcount->setStyleSheet(QStringLiteral("color: #A9C7E6;"));
    issueCol->addStretch();
    issueCol->addWidget(lbldrawissue);
    issueCol->addWidget(lbldrawcount);
    issueCol->addStretch();
    dl->addLayout(issueCol);
    dl->addSpacing(12);
    // Five ball labels, filled one character each by refreshDrawHeader. The "ball" skin styles
    // them, and the "empty" property set later changes that styling.
    for (int i = 0; i < 5; ++i) {
        auto* ball = new QLabel(laydraw);
        ball->setObjectName(QStringLiteral("lbldrawball%1").arg(i + 1));
        ball->setFixedSize(40, 40);
        ball->setAlignment(Qt::AlignCenter);
        ball->setProperty("skin", QStringLiteral("ball"));
        lbldrawballs.append(ball);
        dl->addWidget(ball);
    }
    dl->addStretch();
    places->addWidget(laydraw, 1);

    layuser = new QWidget(topbox);
    layuser->setObjectName(QStringLiteral("layuser"));
    layuser->setAttribute(Qt::WA_StyledBackground);
    layuser->setFixedWidth(280);
    auto* ul = new QVBoxLayout(layuser);
    ul->setContentsMargins(14, 8, 14, 8);
    ul->setSpacing(4);
    auto* userRow = new QHBoxLayout;
    auto* lbluser = new QLabel(QStringLiteral("用户：未登录"), layuser);
    lbluser->setObjectName(QStringLiteral("lbluser"));
    lblref = new QPushButton(QStringLiteral("刷新"), layuser);
    lblref->setObjectName(QStringLiteral("lblref"));
    lblref->setCursor(Qt::PointingHandCursor);
    lblref->setFlat(true);
    lblref->setFocusPolicy(Qt::NoFocus);
    userRow->addWidget(lbluser);
    userRow->addStretch();
    userRow->addWidget(lblref);
    ul->addLayout(userRow);
    auto* lblhint = new QLabel(QStringLiteral("登录后显示账户信息"), layuser);
    lblhint->setObjectName(QStringLiteral("lbluserhint"));
    lblhint->setStyleSheet(QStringLiteral("color: #A9C7E6;"));
    ul->addWidget(lblhint);
    ul->addStretch();
    places->addWidget(layuser);
    col->addLayout(places, 1);
    // The connection is kept so that lblrefClick can cut it during the cooldown and tmrrefTimer
    // can restore it.
    m_lblrefConn = connect(lblref, &QPushButton::clicked, this, &Tfmshmain::lblrefClick);

    root->addWidget(topbox);
}

void Tfmshmain::buildBody(QVBoxLayout* root) {
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("laybody"));
    auto* hl = new QHBoxLayout(body);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(0);

    // The body row runs: left grip, the fixed-width mainright column, rectplay taking all spare
    // width, and the right grip.
    auto* laymid = grip(body, QStringLiteral("laymid"));
    attachGrip(laymid, Qt::LeftEdge);
    hl->addWidget(laymid);

    mainright = new QWidget(body);
    mainright->setObjectName(QStringLiteral("mainright"));
    mainright->setAttribute(Qt::WA_StyledBackground);
    mainright->setFixedWidth(kLeftWidth);
    auto* ml = new QVBoxLayout(mainright);
    ml->setContentsMargins(6, 8, 8, 8);
    ml->setSpacing(8);

    laysel = new QWidget(mainright);
    laysel->setObjectName(QStringLiteral("laysel"));
    laysel->setAttribute(Qt::WA_StyledBackground);
    auto* sl = new QVBoxLayout(laysel);
    sl->setContentsMargins(0, 0, 0, 8);
    auto* selHead = new QLabel(QStringLiteral("号码选择"), laysel);
    selHead->setProperty("role", QStringLiteral("head"));
    sl->addWidget(selHead);
    sl->addStretch();
    sl->addWidget(mutedLabel(QStringLiteral("选号功能即将开放"), laysel));
    sl->addStretch();
    ml->addWidget(laysel, 1);

    tvgl = new QTabWidget(mainright);
    tvgl->setObjectName(QStringLiteral("tvgl"));
    tvgl->setDocumentMode(false);
    tvgl->setUsesScrollButtons(false);
    const QStringList names = {QStringLiteral("遗漏"), QStringLiteral("概率"), QStringLiteral("历史"),
                               QStringLiteral("跨度和值"), QStringLiteral("提醒")};
    for (int i = 0; i < names.size(); ++i) {
        auto* page = new QWidget(tvgl);
        page->setObjectName(QStringLiteral("tabpage%1").arg(i));
        auto* pl = new QVBoxLayout(page);
        pl->setContentsMargins(4, 4, 4, 4);
        // Only the first two pages get tip labels, with txttip2 on page 0 and txttip1 on page 1.
        // applySettings shows or hides them.
        if (i == 0) {
            txttip2 = new QLabel(page);
            txttip2->setObjectName(QStringLiteral("txttip2"));
            txttip2->setWordWrap(true);
            pl->addWidget(txttip2);
        } else if (i == 1) {
            txttip1 = new QLabel(page);
            txttip1->setObjectName(QStringLiteral("txttip1"));
            txttip1->setWordWrap(true);
            pl->addWidget(txttip1);
        }
        pl->addStretch();
        pl->addWidget(mutedLabel(QStringLiteral("暂无数据"), page));
        pl->addStretch();
        tvgl->addTab(page, names[i]);
    }
    tvgl->setFixedHeight(300);
    ml->addWidget(tvgl);
    hl->addWidget(mainright);

    rectplay = new QWidget(body);
    rectplay->setObjectName(QStringLiteral("rectplay"));
    rectplay->setAttribute(Qt::WA_StyledBackground);
    auto* pl = new QVBoxLayout(rectplay);
    pl->setContentsMargins(0, 0, 0, 0);
    pnlplay = new QWidget(rectplay);
    pnlplay->setObjectName(QStringLiteral("pnlplay"));
    auto* ppl = new QVBoxLayout(pnlplay);
    ppl->addStretch();
    auto* pic = new QLabel(pnlplay);
    pic->setObjectName(QStringLiteral("imgplay"));
    pic->setPixmap(skinPixmap(QStringLiteral("play-bg"), QSize(240, 120)));
    pic->setAlignment(Qt::AlignCenter);
    ppl->addWidget(pic);
    auto* hint = new QLabel(QStringLiteral("趋势窗口显示区"), pnlplay);
    hint->setObjectName(QStringLiteral("lblplayhint"));
    hint->setAlignment(Qt::AlignCenter);
    ppl->addWidget(hint);
    ppl->addStretch();
    pl->addWidget(pnlplay);
    hl->addWidget(rectplay, 1);

    auto* layout8 = grip(body, QStringLiteral("Layout8"));
    layout8->setStyleSheet(QStringLiteral("background: #EEF3F9;"));
    attachGrip(layout8, Qt::RightEdge);
    hl->addWidget(layout8);

    root->addWidget(body, 1);
}

void Tfmshmain::buildStatusStrip(QVBoxLayout* root) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("laystatus"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(28);
    auto* hl = new QHBoxLayout(bar);
    hl->setContentsMargins(10, 0, 8, 0);
    hl->setSpacing(6);
    // SetServiceState finds this dot by the object name "imgmode", so the name must not change.
    auto* dot = new QLabel(QStringLiteral("●"), bar);
    dot->setObjectName(QStringLiteral("imgmode"));
    txtmode = new QLabel(bar);
    txtmode->setObjectName(QStringLiteral("txtmode"));
    txtverinfo = new QLabel(bar);
    txtverinfo->setObjectName(QStringLiteral("txtverinfo"));
    hl->addWidget(dot);
    hl->addWidget(txtmode);
    hl->addSpacing(16);
    hl->addWidget(txtverinfo);
    hl->addStretch();

    // The schedule itself is set in the options dialog; this only names it.
    auto* btn18 =
        textButton(bar, QStringLiteral("BitmapButton18"), QStringLiteral("clock"), QStringLiteral("计划关机"));
    // The arrow cursor and the tooltip mark this button as informational; no handler is connected
    // to it in this file.
    btn18->setCursor(Qt::ArrowCursor);
    btn18->setToolTip(QStringLiteral("在“参数设置”中设置计划关机"));
    auto* btn13 =
        textButton(bar, QStringLiteral("BitmapButton13"), QStringLiteral("settings"), QStringLiteral("参数设置"));
    btnsound = textButton(bar, QStringLiteral("btnsound"), QStringLiteral("sound"), QStringLiteral("关闭声音"));
    auto* bitver = textButton(bar, QStringLiteral("bitver"), QStringLiteral("update"), QStringLiteral("检测更新"));
    for (QToolButton* b : {btn18, btn13, btnsound, bitver}) hl->addWidget(b);

    connect(btn13, &QToolButton::clicked, this, [this] { request(&Tfmshmain::optionsRequested, 0); });
    connect(btnsound, &QToolButton::clicked, this, &Tfmshmain::ToggleSound);
    connect(bitver, &QToolButton::clicked, this, [this] { request(&Tfmshmain::updatePageRequested); });

    root->addWidget(bar);
}

void Tfmshmain::buildTimers() {
    auto make = [this](const char* name, int ms, bool singleShot) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(name));
        t->setInterval(ms);
        t->setSingleShot(singleShot);
        return t;
    };
    // Only tmrtask is started here. tmrref is started by lblrefClick.
    tmrtask = make("tmrtask", 3000, false);   // scheduled shutdown
    tmrjs = make("tmrjs", 1000, false);       // draw countdown
    tmrref = make("tmrref", 1000, false);     // refresh cooldown
    tmrtx = make("tmrtx", 1000, true);        // reminder scan
    tmrlogin = make("tmrlogin", 1000, true);  // login start
    // Each one-second tick of tmrref advances the refresh cooldown in tmrrefTimer.
    connect(tmrref, &QTimer::timeout, this, &Tfmshmain::tmrrefTimer);
    tmrtask->start();
}

void Tfmshmain::buildTray() {
    popsys = new QMenu(this);
    popsys->setObjectName(QStringLiteral("popsys"));
    auto add = [this](const char* name, const QString& text) {
        QAction* a = popsys->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // The menu is built even when there is no tray; it then has no icon to attach to.
    QAction* n1 = add("N1", QStringLiteral("显示界面"));
    QAction* n9 = add("N9", QStringLiteral("号码过滤"));
    QAction* n10 = add("N10", QStringLiteral("刷新历史记录"));
    popsys->addSeparator()->setObjectName(QStringLiteral("N2"));
    QAction* n3 = add("N3", QStringLiteral("退出"));
    connect(n1, &QAction::triggered, this, &Tfmshmain::ShowInstance);
    connect(n9, &QAction::triggered, this, [this] { request(&Tfmshmain::filterRequested); });
    connect(n10, &QAction::triggered, this, &Tfmshmain::RefreshHistory);
    connect(n3, &QAction::triggered, this, &Tfmshmain::ExitWithConfirm);

    // Without a notification area (some desktops, headless runs) the window
    // works the same; a hidden window then comes back by starting the
    // program again.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    // TrayIcon1 is created only when a tray is available, so code outside this function cannot
    // assume it exists.
    TrayIcon1 = new QSystemTrayIcon(skinIcon(QStringLiteral("logo"), QSize(32, 32)), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(kProduct);
    TrayIcon1->setContextMenu(popsys);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // A single click does nothing; only a double-click brings the window back.
        if (r == QSystemTrayIcon::DoubleClick) ShowInstance();
    });
    TrayIcon1->show();
}

void Tfmshmain::applySettings() {
    TMyPara& p = *objmypara;
    // Each preference falls back to the given default when the settings store has no value. For
    // example, a missing "txdm" gives itxdm = 5.
    bPlaySound = p.GetBool("playsound", true);
    bShowPJ = p.GetBool("showpj", true);
    bShowZb = p.GetBool("showzb", true);
    closeupdate = p.GetBool("closeupdate", false);
    bautotx = p.GetBool("autotx", false);
    btxsound = p.GetBool("txsound", false);
    itxdm = p.GetInt("txdm", 5);
    itxcs = p.GetInt("txcs", 10);
    bhidetip1 = p.GetBool("hidetip1", false);
    bhidetip2 = p.GetBool("hidetip2", false);
    txttip1->setVisible(!bhidetip1);
    txttip2->setVisible(!bhidetip2);
    if (!bPlaySound) {
        // Start in the muted look: the toggle from "on" does exactly that.
        bPlaySound = true;
        btnsoundTag = 0;
        // Trace: bPlaySound = true and btnsoundTag = 0 send ToggleSound down its first branch.
        // That sets btnsoundTag = 1, shows the "nosound" icon and sets bPlaySound back to false.
        ToggleSound();
    }
}

// --- Operations ------------------------------------------------------------

template <typename Signal, typename... Args>
void Tfmshmain::request(Signal signal, Args... args) {
    // Any extra arguments are passed on to the signal, as with the 0 given to optionsRequested.
    // With no receiver, a 1500 ms tip is shown instead.
    if (isSignalConnected(QMetaMethod::fromSignal(signal)))
        (this->*signal)(args...);
    else
        ShowTip(kNotAvailable, 1500);
}

void Tfmshmain::ShowInstance() {
    show();
    // In front, then not top-most again.
    setTopMost(false);
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    showNormal();
    raise();
    activateWindow();
    // Clearing bclose makes the next close request hide the window again instead of quitting.
    bclose = false;
    emit noticeCloseRequested();
    qCInfo(lcShell) << "shown";
}

void Tfmshmain::SetServiceState(bool connected) {
    // Green means connected and red means not connected. The same colour is applied to both the
    // text and the dot.
    const QString color = connected ? QStringLiteral("#00935B") : QStringLiteral("#FD0000");
    txtmode->setText(connected ? QStringLiteral("服务连接中") : QStringLiteral("服务未连接"));
    txtmode->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    if (auto* dot = findChild<QLabel*>(QStringLiteral("imgmode")))
        dot->setStyleSheet(QStringLiteral("color: %1;").arg(color));
}

void Tfmshmain::ExitWithConfirm() {
    // Returning on ResultOther keeps the program running. Any other result goes on to quit.
    if (ShowMsg(QStringLiteral("确定要退出 乘风彩票趋势分析 吗？"), QStringLiteral("提示"), 4) == Tfmmsg::ResultOther)
        return;
    // With bclose set, closeEvent accepts the close and calls m_quit.
    bclose = true;
    close();
}

void Tfmshmain::RefreshHistory() {
    // Cuts the local history back to kRefreshKey. The view is then updated, and the rest is asked
    // for through historyRequested.
    m_his->DeleteByQs(kRefreshKey);
    emit historyChanged();
    refreshDrawHeader();
    // Posted even without a connection; the local cut is made either way.
    emit historyRequested(kRefreshKey);
    ShowTip(QStringLiteral("已刷新历史记录"), 1000);
}

void Tfmshmain::SessionEnding() {
    // The system's logout is never held up: the window hides and the
    // program ends a second later.
    hide();
    bclose = true;
    // The singleShot is bound to this window, so it is dropped if the window is destroyed within
    // that second.
    QTimer::singleShot(1000, this, [this] { m_quit(); });
}

void Tfmshmain::ToggleMaximise() {
    // maxbtnTag 1 means maximised; the icon and tooltip are switched to match the new state before
    // the window changes.
    if (maxbtnTag == 1) {
        maxbtnTag = 0;
        maxbtn->setIcon(skinIcon(QStringLiteral("maxbtn")));
        maxbtn->setToolTip(QStringLiteral("最大化"));
        Restore();
    } else {
        maxbtnTag = 1;
        maxbtn->setIcon(skinIcon(QStringLiteral("resbtn")));
        maxbtn->setToolTip(QStringLiteral("还原"));
        Maximise();
    }
}

void Tfmshmain::titleDoubleClicked() {
    ToggleMaximise();
}

void Tfmshmain::setTopMost(bool on) {
    // Returning early when the flag already matches avoids the hide and re-show that changing
    // window flags causes.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on) return;
    const bool visible = isVisible();
    const QRect g = geometry();
    // setWindowFlag hides a visible window, so the geometry saved above is put back and the window
    // is shown again.
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) {
        setGeometry(g);
        show();
    }
}

void Tfmshmain::ToggleTop() {
    // btntopTag 0 means not pinned. Pinning also shows and un-minimises the window before setting
    // stay-on-top.
    if (btntopTag == 0) {
        btntopTag = 1;
        btntop->setText(QStringLiteral("取消置顶"));
        btntop->setToolTip(QStringLiteral("取消置顶"));
        btntop->setIcon(skinIcon(QStringLiteral("pinned")));
        show();
        setWindowState(windowState() & ~Qt::WindowMinimized);
        setTopMost(true);
        raise();
    } else {
        btntopTag = 0;
        btntop->setText(QStringLiteral("窗口置顶"));
        btntop->setToolTip(QStringLiteral("窗口置顶"));
        btntop->setIcon(skinIcon(QStringLiteral("pin")));
        setTopMost(false);
    }
}

void Tfmshmain::ToggleSound() {
    // btnsoundTag 1 means muted. bPlaySound is kept as its opposite, and applySettings relies on
    // that pairing.
    if (btnsoundTag == 0) {
        btnsoundTag = 1;
        btnsound->setIcon(skinIcon(QStringLiteral("nosound")));
        btnsound->setText(QStringLiteral("打开声音"));
        btnsound->setToolTip(QStringLiteral("打开声音"));
        bPlaySound = false;
    } else {
        btnsoundTag = 0;
        btnsound->setIcon(skinIcon(QStringLiteral("sound")));
        btnsound->setText(QStringLiteral("关闭声音"));
        btnsound->setToolTip(QStringLiteral("关闭声音"));
        bPlaySound = true;
    }
}

void Tfmshmain::lblrefClick() {
    // Disconnecting, as well as disabling, keeps extra clicks from restarting the cooldown or
    // emitting the request again.
    disconnect(m_lblrefConn);
    lblref->setEnabled(false);
    tmrrefTag = 0;
    tmrref->start();
    emit userRefreshRequested();
}

void Tfmshmain::tmrrefTimer() {
    ++tmrrefTag;
    // Trace: the first tick sets tmrrefTag to 1 and shows 19 seconds, and tick 19 shows 1. Tick
    // 20, about 20 seconds after the click, stops the timer and restores the button.
    if (tmrrefTag < 20) {
        lblref->setText(QStringLiteral("%1秒").arg(20 - tmrrefTag));
        return;
    }
    tmrref->stop();
    lblref->setText(QStringLiteral("刷新"));
    lblref->setEnabled(true);
    // Reconnecting exactly once here matches the single disconnect in lblrefClick, so clicks never
    // fire twice.
    m_lblrefConn = connect(lblref, &QPushButton::clicked, this, &Tfmshmain::lblrefClick);
}

void Tfmshmain::refreshDrawHeader() {
    const TDrawRec* last = m_his->getLast();
    // With no records, every ball is blanked and flagged "empty".
    if (!last) {
        lbldrawissue->setText(QStringLiteral("暂无开奖数据"));
        lbldrawcount->setText(QStringLiteral("本地历史 0 期"));
        for (QLabel* b : lbldrawballs) {
            b->setText(QString());
            b->setProperty("empty", true);
            // Unpolish and then polish make the style sheet re-read the "empty" property, which a
            // property change alone does not do.
            b->style()->unpolish(b);
            b->style()->polish(b);
        }
        return;
    }
    lbldrawissue->setText(
        QStringLiteral("第 %1 期").arg(QString::fromLatin1(last->issue().data(), int(last->issue().size()))));
    lbldrawcount->setText(QStringLiteral("本地历史 %1 期").arg(m_his->getCount()));
    const std::string_view hm = last->number();
    for (int i = 0; i < lbldrawballs.size(); ++i) {
        QLabel* b = lbldrawballs[i];
        // Ball i shows character i of the number. For "12" the first two balls show 1 and 2 and
        // the other three are blank; characters past the fifth are not shown.
        b->setText(i < int(hm.size()) ? QString(QLatin1Char(hm[i])) : QString());
        b->setProperty("empty", false);
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}

void Tfmshmain::setMessageHandler(int number, std::function<void(TMsgEvent&)> handler) {
    // A later call with the same number replaces the earlier handler.
    m_handlers[number] = std::move(handler);
}

// --- Events ----------------------------------------------------------------

bool Tfmshmain::event(QEvent* e) {
    const int type = static_cast<int>(e->type());
    // WM_SHOWINSTANCE is checked before the handler table, so no handler registered for that
    // number is ever called.
    if (type == WM_SHOWINSTANCE) {
        ShowInstance();
        return true;
    }
    if (type >= QEvent::User) {
        auto it = m_handlers.find(type);
        if (it != m_handlers.end()) {
            // A registered type is consumed even when the event is not a TMsgEvent; in that case
            // the handler is not called.
            if (auto* me = dynamic_cast<TMsgEvent*>(e)) it->second(*me);
            return true;
        }
    }
    return TFmbase::event(e);
}

bool Tfmshmain::eventFilter(QObject* watched, QEvent* e) {
    // The filter is installed on the whole application, so it sees key presses for every widget,
    // including those in other windows.
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        const QString text = static_cast<QKeyEvent*>(e)->text();
        // A key that is not taken travels up to the parents; count it once,
        // where it first arrives.
        QWidget* first = QApplication::focusWidget() ? QApplication::focusWidget() : this;
        // Only a printable first character, arriving at the focused widget (or at this window when
        // nothing has focus) inside this window, emits characterKey. The event is always passed on
        // unchanged.
        if (w == first && w->window() == this && !text.isEmpty() && text.at(0).isPrint()) emit characterKey(text);
    }
    return TFmbase::eventFilter(watched, e);
}

void Tfmshmain::closeEvent(QCloseEvent* e) {
    // A close that is accepted ends the whole program through m_quit, not just this window.
    if (bclose) {
        e->accept();
        qCInfo(lcShell) << "closing";
        m_quit();
        return;
    }
    // Refused: the program goes on in the tray.
    e->ignore();
    // bclose is set after the hide, so a further close request before ShowInstance clears it ends
    // the program.
    bclose = true;
    hide();
    qCInfo(lcShell) << "hidden";
}

void Tfmshmain::showEvent(QShowEvent* e) {
    TFmbase::showEvent(e);
    // Runs after the base class has handled the event, so receivers see the new size.
    emit panelsLayoutRequested();
}

void Tfmshmain::resizeEvent(QResizeEvent* e) {
    TFmbase::resizeEvent(e);
    emit panelsLayoutRequested();
}

void Tfmshmain::changeEvent(QEvent* e) {
    TFmbase::changeEvent(e);
    // Fires only when the window gains activation, not when it loses it.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) emit noticeCloseRequested();
}

}  // namespace cf
