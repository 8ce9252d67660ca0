#pragma once
// The account feature: the user panel of the title strip, the choice of the
// web API host, login (by hand or by itself), the remembered account, the
// two-minute refresh, logout and registration. It owns WM_USERINFO.
//
// The user panel shows one of three parts: `laylogining` (busy, with
// `lbltip`: "正在检测服务器，请稍后..." while the hosts are checked, then
// "正在登录，请稍等..."), `laylogin` (logged out: "登 录" and "注 册") and
// `layuserinfo` (logged in: the user name, "刷新" with its 20-second
// cooldown `tmrref`, and "退出").
//
// Start: three host checks, one per base URL setting (the third after 2 s).
// The first that passes fixes the base URL for the run and stops the
// others; the panel leaves its checking state then, or when the last check
// has failed. A second later (`tmrlogin`) the login dialog opens, and logs
// in by itself when the remembered account says so and automatic login has
// not been suppressed (`bForce`, set by a logout or a failed login).
//
// Every successful login (the first and each refresh) emits loggedIn; the
// data-service link connects on it. Logout and the end of the login worker
// emit loggedOut.

#include "account/ui/LoginDialog.h"
#include "account/ui/UserRegDialog.h"
#include "webapi/ParamCipher.h"
#include "webapi/ui/NetWork.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace cf {

class IClientContext;
class TCheckHost;
class TMsgEvent;
class TNetWork;
class Tfmlogin;
class Tfrmuserreg;

class TAccountController : public QObject {
    Q_OBJECT
public:
    explicit TAccountController(IClientContext& ctx, QObject* parent = nullptr);
    ~TAccountController() override;

    // --- Operations --------------------------------------------------------
    // Opens (or refreshes) the login dialog filled from the remembered
    // account, and logs in at once when that is set up.
    void showlogin();
    // Starts a login: a new login worker, the remembered account saved, the
    // panel busy.
    void UserLogin(const QString& user, const QString& password, bool remember, bool autoLogin);
    // Asks the login worker for a new request now.
    void RefuserInfo();
    // Ends the login and the data-service connection.
    void Logout();
    // Opens the registration form (at most one).
    void openRegistration();
    // A tick of the refresh cooldown.
    void tmrrefTimer();

    bool isLoggedIn() const { return m_loggedIn; }
    // The chosen base URL ("" until a host check passes).
    const QString& baseUrl() const { return m_baseUrl; }
    const webapi::TGetInfo& user() const { return m_user; }
    Tfmlogin* loginDialog() const { return m_login; }
    Tfrmuserreg* registrationForm() const { return m_reg; }
    TNetWork* worker() const { return objuser; }
    const QList<TCheckHost*>& hostChecks() const { return SLTH; }

    QTimer* tmrref;
    QTimer* tmrlogin;
    int tmrrefTag = 0;
    bool bForce = false;

    QWidget* laylogining;
    QProgressBar* anilogining;
    QLabel* lbltip;
    QWidget* laylogin;
    QPushButton* btnlogin;
    QPushButton* btnreg;
    QWidget* layuserinfo;
    QLabel* lbluser;
    QPushButton* lblref;
    QPushButton* Text5;

signals:
    // A successful web login: the data service is to be reached at host.
    void loggedIn(const QString& host, const QString& userName, qint32 userId);
    // The user is logged out (logout, a failed login or refresh, the end of
    // the login worker).
    void loggedOut();
    void loginStateChanged(bool loggedIn);
    // A host check passed: the web API's base URL for this run.
    void baseUrlChosen(const QString& baseUrl);
    // "刷新" was pressed.
    void refreshRequested();

private:
    void startHostChecks();
    void hostCheckDone(TCheckHost* check);
    void leaveHostCheck();
    void handleUserInfo(TMsgEvent& e);
    void workerEnded(TNetWork* worker);
    void setLoggedIn(bool on);
    void showPart(QWidget* part);
    void lblrefClick();
    void confirmLogout();

    IClientContext& m_ctx;
    QList<TCheckHost*> SLTH;
    bool m_checking = true;
    QString m_baseUrl;
    QPointer<TNetWork> objuser;
    QPointer<Tfmlogin> m_login;
    QPointer<Tfrmuserreg> m_reg;
    bool m_loggedIn = false;
    webapi::TGetInfo m_user;
    QMetaObject::Connection m_lblrefConn;
};

}  // namespace cf
