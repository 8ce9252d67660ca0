/*
 * Drives the user panel's three parts and the login life cycle. Construction builds the panel,
 * registers for WM_USERINFO and starts three host checks. The first check that passes fixes
 * m_baseUrl and arms tmrlogin, whose tick opens the login dialog. The dialog's loginRequested
 * reaches UserLogin, which starts a TNetWork worker held in objuser; the worker reports through
 * WM_USERINFO events (handleUserInfo) and its finished signal (workerEnded). objuser decides which
 * reports count, and each place that stops a worker clears it first.
 */
#include "account/ui/AccountController.h"

#include "account/RememberedAccount.h"
#include "account/ui/LoginDialog.h"
#include "account/ui/UserRegDialog.h"
#include "platform/ui/MessageDispatch.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/settings/SettingKeys.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"
#include "webapi/ui/ApiRequest.h"
#include "webapi/ui/CheckHost.h"
#include "webapi/ui/NetWork.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace cf {

namespace keys = settings::keys;

namespace {

// tmrref ticks once a second. After a press the button reads "19秒" down to "1秒", then becomes "刷新"
// again on the twentieth tick.
constexpr int kCooldownSeconds = 20;
// The fallback host is asked after the other two had their chance.
constexpr int kFallbackDelayMs = 2000;

const QString kChecking = QStringLiteral("正在检测服务器，请稍后...");
const QString kLoggingIn = QStringLiteral("正在登录，请稍等...");

// A base URL always ends with "/": endpoint paths follow it directly.
QString baseUrlSetting(const std::string& value) {
    QString url = QString::fromStdString(value).trimmed();
    if (!url.isEmpty() && !url.endsWith(QLatin1Char('/'))) url += QLatin1Char('/');
    return url;
}

void bringToFront(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

QPushButton* linkButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

TAccountController::TAccountController(IClientContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("account"));
    // handleUserInfo reads TGetInfo out of the event's lParam variant, which needs the type
    // registered.
    qRegisterMetaType<webapi::TGetInfo>();
    tmrref = new QTimer(this);
    tmrref->setObjectName(QStringLiteral("tmrref"));
    tmrref->setInterval(1000);
    tmrlogin = new QTimer(this);
    tmrlogin->setObjectName(QStringLiteral("tmrlogin"));
    tmrlogin->setInterval(1000);
    // Single-shot: the login dialog opens one second after a host check passes.
    tmrlogin->setSingleShot(true);
    connect(tmrref, &QTimer::timeout, this, &TAccountController::tmrrefTimer);
    connect(tmrlogin, &QTimer::timeout, this, [this] {
        tmrlogin->stop();
        showlogin();
    });

    // The user panel.
    auto* panel = new QWidget(ctx.region(IClientContext::Region::UserPanel));
    panel->setObjectName(QStringLiteral("userpanel"));
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(14, 8, 14, 8);
    pl->setSpacing(0);

    laylogining = new QWidget(panel);
    laylogining->setObjectName(QStringLiteral("laylogining"));
    auto* ll = new QVBoxLayout(laylogining);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(6);
    ll->addStretch();
    anilogining = new QProgressBar(laylogining);
    anilogining->setObjectName(QStringLiteral("anilogining"));
    // A range of 0..0 makes Qt draw an endless busy bar.
    anilogining->setRange(0, 0);
    anilogining->setTextVisible(false);
    anilogining->setFixedHeight(6);
    ll->addWidget(anilogining);
    lbltip = new QLabel(kChecking, laylogining);
    lbltip->setObjectName(QStringLiteral("lbltip"));
    lbltip->setAlignment(Qt::AlignCenter);
    ll->addWidget(lbltip);
    ll->addStretch();
    pl->addWidget(laylogining);

    laylogin = new QWidget(panel);
    laylogin->setObjectName(QStringLiteral("laylogin"));
    auto* lg = new QHBoxLayout(laylogin);
    lg->setContentsMargins(0, 0, 0, 0);
    lg->setSpacing(12);
    btnlogin = new QPushButton(QStringLiteral("登 录"), laylogin);
    btnlogin->setObjectName(QStringLiteral("btnlogin"));
    btnreg = new QPushButton(QStringLiteral("注 册"), laylogin);
    btnreg->setObjectName(QStringLiteral("btnreg"));
    for (QPushButton* b : {btnlogin, btnreg}) {
        b->setProperty("skin", QStringLiteral("dlgbtn"));
        b->setFixedSize(84, 30);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::NoFocus);
    }
    lg->addStretch();
    lg->addWidget(btnlogin);
    lg->addWidget(btnreg);
    lg->addStretch();
    pl->addWidget(laylogin);

    layuserinfo = new QWidget(panel);
    layuserinfo->setObjectName(QStringLiteral("layuserinfo"));
    auto* ul = new QVBoxLayout(layuserinfo);
    ul->setContentsMargins(0, 0, 0, 0);
    ul->setSpacing(4);
    auto* userRow = new QHBoxLayout;
    auto* lblname = new QLabel(QStringLiteral("用户："), layuserinfo);
    lbluser = new QLabel(layuserinfo);
    lbluser->setObjectName(QStringLiteral("lbluser"));
    // Plain text keeps a user name sent by the server from being read as rich-text markup.
    lbluser->setTextFormat(Qt::PlainText);
    lblref = linkButton(QStringLiteral("刷新"), QStringLiteral("lblref"), layuserinfo);
    Text5 = linkButton(QStringLiteral("退出"), QStringLiteral("Text5"), layuserinfo);
    userRow->addWidget(lblname);
    userRow->addWidget(lbluser, 1);
    userRow->addWidget(lblref);
    userRow->addWidget(Text5);
    ul->addStretch();
    ul->addLayout(userRow);
    auto* lblhint = new QLabel(QStringLiteral("已登录，开奖数据实时更新"), layuserinfo);
    lblhint->setObjectName(QStringLiteral("lbluserhint"));
    ul->addWidget(lblhint);
    ul->addStretch();
    pl->addWidget(layuserinfo);

    // The panel starts busy, showing the checking text, until leaveHostCheck.
    showPart(laylogining);
    ctx.fillRegion(IClientContext::Region::UserPanel, panel);

    // The connection is kept so that lblrefClick can drop it for the cooldown and tmrrefTimer can
    // make it again.
    m_lblrefConn = connect(lblref, &QPushButton::clicked, this, &TAccountController::lblrefClick);
    connect(Text5, &QPushButton::clicked, this, &TAccountController::confirmLogout);
    connect(btnlogin, &QPushButton::clicked, this, &TAccountController::showlogin);
    connect(btnreg, &QPushButton::clicked, this, &TAccountController::openRegistration);

    ctx.messages().own(WM_USERINFO, this, [this](TMsgEvent& e) { handleUserInfo(e); });
    // Started last, after the panel and the message handler exist, so a quick result finds
    // everything in place.
    startHostChecks();
}

TAccountController::~TAccountController() {
    for (TCheckHost* c : SLTH) c->Terminate();
    if (objuser) {
        TNetWork* w = objuser;
        objuser = nullptr;
        // Cleared and disconnected before Terminate, so the worker's finished signal cannot reach
        // workerEnded on a controller that is being destroyed.
        w->disconnect(this);
        w->Terminate();
    }
    // The QPointer data is null once a dialog has deleted itself on close, and deleting null does
    // nothing.
    delete m_login.data();
    delete m_reg.data();
}

// --- Host checks ---------------------------------------------------------------

void TAccountController::startHostChecks() {
    const TSettingsStore& s = m_ctx.settings();
    const std::pair<QString, int> candidates[] = {
        {baseUrlSetting(s.get(keys::apiurl1)), 0},
        {baseUrlSetting(s.get(keys::apiurl2)), 0},
        {baseUrlSetting(s.get(keys::apiurl3)), kFallbackDelayMs},
    };
    for (const auto& [url, delay] : candidates) {
        auto* check = new TCheckHost(url, delay, this);
        // The names run from checkhost1 to checkhost3, since the size is taken before the append.
        check->setObjectName(QStringLiteral("checkhost%1").arg(SLTH.size() + 1));
        connect(check, &TCheckHost::finished, this, &TAccountController::hostCheckDone);
        SLTH.append(check);
        check->start();
    }
}

void TAccountController::leaveHostCheck() {
    // Runs only once, because both a failed last check and a passing check may call it.
    if (!m_checking) return;
    m_checking = false;
    // A login that has already started or finished keeps its own part.
    if (!objuser && !m_loggedIn) showPart(laylogin);
    // Set now so that the next busy display reads as logging in.
    lbltip->setText(kLoggingIn);
}

void TAccountController::hostCheckDone(TCheckHost* check) {
    if (!check->Conned) {
        // The other candidates go on; the panel waits for the last of them.
        if (std::all_of(SLTH.begin(), SLTH.end(), [](TCheckHost* c) { return c->done(); })) leaveHostCheck();
        return;
    }
    leaveHostCheck();
    m_baseUrl = check->GetMainHost;
    qCInfo(lcWeb).noquote() << "web API:" << m_baseUrl;
    emit baseUrlChosen(m_baseUrl);
    tmrlogin->start();
    // Every check, this one included, is disconnected first so that a later pass cannot change the
    // base URL, then stopped.
    for (TCheckHost* c : SLTH) {
        c->disconnect(this);
        c->Terminate();
    }
}

// --- Login -----------------------------------------------------------------------

void TAccountController::showlogin() {
    // Read afresh each time, so the dialog shows what the last login saved.
    const account::TRememberedAccount acc =
        account::loadRememberedAccount(m_ctx.programDir(), m_ctx.settings().get(keys::pwdkey));
    // The dialog deletes itself on close; the QPointer is then null and a new dialog is made.
    if (!m_login) {
        m_login = new Tfmlogin;
        connect(m_login, &Tfmlogin::loginRequested, this, &TAccountController::UserLogin);
        connect(m_login, &Tfmlogin::registerRequested, this, &TAccountController::openRegistration);
    }
    m_login->edtuser->setText(QString::fromStdString(acc.user));
    m_login->edtpwd->setText(QString::fromStdString(acc.password));
    m_login->chkpwd->setChecked(acc.repwd);
    m_login->chkauto->setChecked(acc.autoLogin);
    // bForce is false only until the first logout or failed login; after that the dialog waits for
    // the user. btnloginClick still refuses an empty name or password.
    if (acc.autoLogin && !bForce) m_login->btnloginClick();
    bringToFront(m_login);
}

void TAccountController::UserLogin(const QString& user, const QString& password, bool remember, bool autoLogin) {
    if (objuser) {
        // A login already running is replaced; its end changes nothing.
        TNetWork* old = objuser;
        // Clearing objuser before Terminate makes workerEnded ignore the old worker's finished
        // signal.
        objuser = nullptr;
        old->Terminate();
    }
    auto* w = new TNetWork(&m_ctx.messages(), m_baseUrl, user, password, m_ctx.settings().get(keys::webapikey), this);
    w->setObjectName(QStringLiteral("objuser"));
    connect(w, &TNetWork::finished, this, &TAccountController::workerEnded);
    objuser = w;
    // Saved after the worker is made and before it starts; a failed write only shows a two-second
    // tip.
    try {
        account::saveRememberedAccount(m_ctx.programDir(), user.toStdString(), password.toStdString(), remember,
                                       autoLogin, m_ctx.settings().get(keys::pwdkey));
    } catch (const std::exception& e) {
        // The login goes on; the account is just not remembered.
        m_ctx.showTip(QStringLiteral("无法保存登录信息"), 2000);
        qCWarning(lcWeb) << "remembered account not saved:" << e.what();
    }
    showPart(laylogining);
    lbltip->setText(kLoggingIn);
    w->start();
}

void TAccountController::RefuserInfo() {
    // Does nothing while no worker runs.
    if (objuser) QCoreApplication::postEvent(objuser, new TMsgEvent(WM_USERINFO, 0, 0));
}

void TAccountController::handleUserInfo(TMsgEvent& e) {
    // The answer of a worker that has since been stopped comes too late.
    if (!objuser) return;
    const webapi::TGetInfo info = e.lParam().value<webapi::TGetInfo>();
    // wParam 0 is a refused login: the dialog gets its button back, Logout sets bForce and shows
    // "登 录", then the server's message appears. Any value other than 0 or 1 is ignored.
    if (e.wParam() == 0) {
        if (m_login) m_login->loginFailed();
        Logout();
        ShowSysMsg(QString::fromStdString(info.MsgInfo), QStringLiteral("提示"), 1);
        return;
    }
    if (e.wParam() != 1) return;
    // Runs for every successful answer, refreshes included, so loggedIn is emitted again each
    // time.
    setLoggedIn(true);
    showPart(layuserinfo);
    if (m_login) m_login->close();
    m_user.UserID = info.UserID;
    m_user.UserName = info.UserName;
    lbluser->setText(QString::fromStdString(info.UserName));
    // hostOfUrl takes the host out of the chosen base URL.
    emit loggedIn(QString::fromStdString(webapi::hostOfUrl(m_baseUrl.toStdString())),
                  QString::fromStdString(info.UserName), info.UserID);
}

void TAccountController::Logout() {
    // The state change goes out first, and loggedOut is emitted last, once the panel shows "登 录".
    setLoggedIn(false);
    if (objuser) {
        TNetWork* w = objuser;
        objuser = nullptr;
        w->Terminate();
    }
    // Keeps the login dialog from logging in by itself again later in this run.
    bForce = true;
    showPart(laylogin);
    emit loggedOut();
}

void TAccountController::confirmLogout() {
    // A ResultOther answer keeps the login; any other answer logs out.
    if (m_ctx.showMessage(QStringLiteral("确定要退出用户登录吗？退出可能会中断当前工作！"), QStringLiteral("提示"), 4) ==
        Tfmmsg::ResultOther)
        return;
    Logout();
}

void TAccountController::workerEnded(TNetWork* worker) {
    // Only the running login's end counts; one that was stopped (logout, a
    // new login) has been dealt with already.
    if (worker != objuser) return;
    objuser = nullptr;
    setLoggedIn(false);
    bForce = true;
    showPart(laylogin);
    // A login dialog still waiting gets its button back.
    if (m_login) m_login->loginFailed();
    emit loggedOut();
}

void TAccountController::setLoggedIn(bool on) {
    // Emits only on a real change, so repeated successes or logouts send loginStateChanged once.
    if (m_loggedIn == on) return;
    m_loggedIn = on;
    emit loginStateChanged(on);
}

void TAccountController::showPart(QWidget* part) {
    // Exactly one of the three parts is visible.
    for (QWidget* w : {laylogining, laylogin, layuserinfo}) w->setVisible(w == part);
}

// --- Registration ------------------------------------------------------------------

void TAccountController::openRegistration() {
    // Made on first use with the base URL and key of that moment; later calls only bring it to the
    // front.
    if (!m_reg) m_reg = new Tfrmuserreg(m_baseUrl, m_ctx.settings().get(keys::webapikey));
    bringToFront(m_reg);
}

// --- Refresh cooldown ----------------------------------------------------------------

void TAccountController::lblrefClick() {
    // With the signal dropped and the button disabled, presses during the cooldown do nothing.
    disconnect(m_lblrefConn);
    lblref->setEnabled(false);
    tmrrefTag = 0;
    tmrref->start();
    // The worker's fresh answer comes back through handleUserInfo.
    RefuserInfo();
    emit refreshRequested();
}

void TAccountController::tmrrefTimer() {
    ++tmrrefTag;
    // For example, tag 1 shows "19秒" and tag 20 ends the cooldown.
    if (tmrrefTag < kCooldownSeconds) {
        lblref->setText(QStringLiteral("%1秒").arg(kCooldownSeconds - tmrrefTag));
        return;
    }
    tmrref->stop();
    lblref->setText(QStringLiteral("刷新"));
    lblref->setEnabled(true);
    // Restores the click that lblrefClick dropped.
    m_lblrefConn = connect(lblref, &QPushButton::clicked, this, &TAccountController::lblrefClick);
}

}  // namespace cf
