// The account feature against chengfeng-service on loopback: the choice of
// the web API host, the login dialog, automatic login from the remembered
// account, refresh, logout, a refused login and registration.

#include "ServiceProcess.h"
#include "TempDir.h"
#include "account/RememberedAccount.h"
#include "account/ui/AccountController.h"
#include "account/ui/LoginDialog.h"
#include "account/ui/UserRegDialog.h"
#include "shell/ShellTestUtil.h"
#include "shell/dialogs/ui/InfoDlg.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/settings/MyPara.h"
#include "app/ui/MainWindow.h"
#include "webapi/HttpStub.h"
#include "webapi/Secrets.h"
#include "webapi/ui/CheckHost.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using cf::TAccountController;
using cf::test::closedPortUrl;
using cf::test::HttpStub;
using cf::test::whenShown;
namespace keys = cf::settings::keys;

namespace {

// Drives the account controller on a real main window against a service process started once for
// the whole run, plus stub HTTP servers and a closed port for hosts that must fail. Each test
// writes three base URLs into a fresh settings directory through make(), which must run before
// m_account is used. Host checks, logins and registration finish asynchronously, so tests wait on
// controller signals or poll widgets with QTRY macros. Modal boxes are answered by whenShown
// callbacks armed before the click that raises them. kPwdKey is the key the remembered account is
// both saved and loaded with.
const std::string kPwdKey(cf::secrets::kDefaultPasswordKey);

}  // namespace

// QtTest runs each private slot as a test: initTestCase() once before all, and init() and
// cleanup() around every other slot.
class AccountUiTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstWorkingHostIsChosen();
    void automaticLoginRefreshAndLogout();
    void refusedLoginAndDialogRules();
    void registration();
    void heldBackAndFailedLoginsAreShown();

private:
    // A main window without features and the account feature on it, the
    // three base URLs as given.
    void make(const QString& url1, const QString& url2, const QString& url3);
    // Polls for up to 8 s until the controller has built its login dialog and shown it. The dialog
    // only appears after a host has been chosen and a further delay, so a check made at once would
    // fail.
    void waitForDialog();

    // Holds the database files of the shared service and of the strict service in
    // heldBackAndFailedLoginsAreShown, so it must stay valid for the whole run.
    QTemporaryDir m_store;
    // Started once in initTestCase and shared by every test, so an account registered by one test
    // stays in its database for the later ones.
    cf::test::ServiceProcess m_service;
    // Made fresh in init() so each test starts with no remembered account and no stored URLs;
    // make() and the remembered-account calls all use its path.
    std::unique_ptr<cf::test::TempDir> m_dir;
    // Must outlive m_account, which is constructed on *m_window; cleanup() and
    // heldBackAndFailedLoginsAreShown reset the controller first.
    std::unique_ptr<cf::Tfmshmain> m_window;
    std::unique_ptr<TAccountController> m_account;
};

// Fails the whole run if either the temporary directory or the service cannot start. The arguments
// add the user demo along with demo history, and the final string is the demo password that the
// logins below use.
void AccountUiTest::initTestCase() {
    QVERIFY(m_store.isValid());
    QVERIFY2(m_service.start(m_store.filePath("s.db"), {"--add-user", "demo", "--demo-history", "5"}, 0, 0,
                             "demo1234\n"),
             qPrintable(m_service.error()));
}

void AccountUiTest::init() {
    m_dir = std::make_unique<cf::test::TempDir>();
}

// The controller goes first because it was built on the window; the directory goes last, after
// everything that was given its path.
void AccountUiTest::cleanup() {
    m_account.reset();
    m_window.reset();
    m_dir.reset();
}

void AccountUiTest::make(const QString& url1, const QString& url2, const QString& url3) {
    {
        // Kept in its own scope so these settings are saved and released before the main window
        // opens the same directory and reads the three URLs.
        cf::TMyPara p(m_dir->path());
        p.Set(keys::apiurl1, url1.toStdString());
        p.Set(keys::apiurl2, url2.toStdString());
        p.Set(keys::apiurl3, url3.toStdString());
        p.Save();
    }
    // Spies in the tests are created right after make() returns, before the event loop runs again.
    m_window = std::make_unique<cf::Tfmshmain>(m_dir->path());
    m_account = std::make_unique<TAccountController>(*m_window);
}

void AccountUiTest::waitForDialog() {
    QTRY_VERIFY_WITH_TIMEOUT(m_account->loginDialog() && m_account->loginDialog()->isVisible(), 8000);
}

void AccountUiTest::firstWorkingHostIsChosen() {
    // Answers every path with 200 and a plain OK body; the test expects this host to be passed
    // over after exactly one request.
    HttpStub wrong([](const QString&) { return HttpStub::Reply{200, "OK", false}; });
    // No slash at the end: one is added.
    make(closedPortUrl(), wrong.base(), m_service.base().chopped(1));
    // Created before any events are processed, so the chosen-URL signal is caught whenever the
    // checks finish.
    QSignalSpy chosen(m_account.get(), &TAccountController::baseUrlChosen);
    QVERIFY(m_account->laylogining->isVisibleTo(m_window.get()));
    QCOMPARE(m_account->lbltip->text(), QStringLiteral("正在检测服务器，请稍后..."));
    // The first two fail at once; the third is asked after 2 s. Meanwhile
    // the panel keeps checking.
    QTRY_VERIFY(wrong.requests.size() == 1);
    // 300 ms is well within the 2 s before host 3 is asked, so the checking panel must still be
    // showing.
    QTest::qWait(300);
    QVERIFY(m_account->laylogining->isVisibleTo(m_window.get()));
    // 5 s covers the 2 s delay plus the check of host 3. The spy must report the base with its
    // slash, although host 3 was given without one.
    QVERIFY(chosen.wait(5000));
    QCOMPARE(chosen[0][0].toString(), m_service.base());
    QCOMPARE(m_account->baseUrl(), m_service.base());
    QVERIFY(m_account->laylogin->isVisibleTo(m_window.get()));
    QVERIFY(!m_account->laylogining->isVisibleTo(m_window.get()));
    QCOMPARE(m_account->lbltip->text(), QStringLiteral("正在登录，请稍等..."));
    QVERIFY(m_account->tmrlogin->isActive());
    // Once a host is chosen, every host check object must have finished or been stopped, so none
    // of them goes on running.
    for (cf::TCheckHost* c : m_account->hostChecks()) QVERIFY(c->done() || c->terminated());

    // A second later the login dialog, empty: nothing is remembered.
    waitForDialog();
    cf::Tfmlogin* dlg = m_account->loginDialog();
    QCOMPARE(dlg->windowTitle(), QStringLiteral("用户登录"));
    QVERIFY(dlg->edtuser->text().isEmpty());
    QVERIFY(!dlg->chkpwd->isChecked());
    QVERIFY(!m_account->isLoggedIn());
}

void AccountUiTest::automaticLoginRefreshAndLogout() {
    // Both remember flags are set before the controller exists, so it can log in with no input to
    // the dialog.
    cf::account::saveRememberedAccount(m_dir->path(), "demo", "demo1234", true, true, kPwdKey);
    make(m_service.base(), closedPortUrl(), closedPortUrl());
    QSignalSpy in(m_account.get(), &TAccountController::loggedIn);
    QSignalSpy out(m_account.get(), &TAccountController::loggedOut);
    QVERIFY(in.wait(8000));
    // The first argument must be the loopback address and the second the user; only the sign of
    // the third is checked.
    QCOMPARE(in[0][0].toString(), QStringLiteral("127.0.0.1"));
    QCOMPARE(in[0][1].toString(), QStringLiteral("demo"));
    QVERIFY(in[0][2].toInt() > 0);
    QVERIFY(m_account->isLoggedIn());
    QVERIFY(m_account->layuserinfo->isVisibleTo(m_window.get()));
    QCOMPARE(m_account->lbluser->text(), QStringLiteral("demo"));
    // The dialog may go away later than the signal arrives, hence the polling check.
    QTRY_VERIFY(!m_account->loginDialog());

    // "刷新": a new login request at once, then the cooldown.
    m_account->lblref->click();
    QVERIFY(in.wait(3000));
    QCOMPARE(in.count(), 2);
    // Checked right after the second login: the refresh label stays disabled during its cooldown.
    QVERIFY(!m_account->lblref->isEnabled());

    // "退出", confirmed.
    whenShown<cf::Tfmmsg>([](cf::Tfmmsg* box) { box->btnok->click(); });
    m_account->Text5->click();
    QCOMPARE(out.count(), 1);
    QVERIFY(!m_account->isLoggedIn());
    QVERIFY(!m_account->worker());
    // With bForce set, the checks below expect the dialog opened by the login button not to log in
    // by itself, even though autoLogin is still saved.
    QVERIFY(m_account->bForce);
    QVERIFY(m_account->laylogin->isVisibleTo(m_window.get()));

    // The dialog opens filled in, but no longer logs in by itself.
    m_account->btnlogin->click();
    cf::Tfmlogin* dlg = m_account->loginDialog();
    QVERIFY(dlg && dlg->isVisible());
    QCOMPARE(dlg->edtuser->text(), QStringLiteral("demo"));
    QCOMPARE(dlg->edtpwd->text(), QStringLiteral("demo1234"));
    QVERIFY(dlg->chkpwd->isChecked() && dlg->chkauto->isChecked());
    QCOMPARE(dlg->btnlogin->text(), QStringLiteral("登 录"));
    // 1.5 s with no new loggedIn shows that the saved autoLogin flag did not fire.
    QTest::qWait(1500);
    QCOMPARE(in.count(), 2);
}

void AccountUiTest::refusedLoginAndDialogRules() {
    make(m_service.base(), closedPortUrl(), closedPortUrl());
    waitForDialog();
    cf::Tfmlogin* dlg = m_account->loginDialog();

    // "自动登录" implies "记住密码".
    dlg->chkauto->setChecked(true);
    QVERIFY(dlg->chkpwd->isChecked());
    dlg->chkpwd->setChecked(false);
    QVERIFY(!dlg->chkauto->isChecked());

    // An empty user name is refused before anything is sent.
    QString text;
    // If no box appears, text stays empty and the comparison below fails.
    whenShown<QMessageBox>([&](QMessageBox* b) {
        text = b->text();
        b->button(QMessageBox::Ok)->click();
    });
    dlg->btnlogin->click();
    QCOMPARE(text, QStringLiteral("请输入用户名！"));
    // A refusal made before sending leaves the button enabled for another try.
    QVERIFY(dlg->btnlogin->isEnabled());

    // Enter in the name moves on to the password while that is empty.
    dlg->edtuser->setText(QStringLiteral("demo"));
    dlg->edtpwd->clear();
    dlg->edtuser->setFocus();
    QTest::keyClick(dlg->edtuser, Qt::Key_Return);
    // With the password empty, Enter in the name field only moves focus and sends nothing.
    QCOMPARE(dlg->focusWidget(), dlg->edtpwd);
    QVERIFY(dlg->btnlogin->isEnabled());

    // A wrong password, sent by Enter in the password field.
    QSignalSpy out(m_account.get(), &TAccountController::loggedOut);
    dlg->edtuser->setText(QStringLiteral("demo"));
    dlg->edtpwd->setText(QStringLiteral("wrong-pw"));
    text.clear();
    whenShown<QMessageBox>([&](QMessageBox* b) {
        text = b->text();
        b->button(QMessageBox::Ok)->click();
    });
    QTest::keyClick(dlg->edtpwd, Qt::Key_Return);
    // While the request is in flight, the login button shows its busy caption and registration is
    // disabled.
    QCOMPARE(dlg->btnlogin->text(), QStringLiteral("登录中..."));
    QVERIFY(!dlg->btnreg->isEnabled());
    // The refusal arrives asynchronously, so the test polls for up to 8 s for the box text.
    QTRY_COMPARE_WITH_TIMEOUT(text, QStringLiteral("用户名或密码错误！"), 8000);
    // At least one loggedOut is required; more than one is accepted.
    QVERIFY(out.count() >= 1);
    QVERIFY(m_account->bForce);
    QVERIFY(m_account->laylogin->isVisibleTo(m_window.get()));
    QCOMPARE(dlg->btnlogin->text(), QStringLiteral("登 录"));
    QVERIFY(dlg->btnlogin->isEnabled());
    // With both filled, Enter in the name logs in.
    text.clear();
    whenShown<QMessageBox>([&](QMessageBox* b) {
        text = b->text();
        b->button(QMessageBox::Ok)->click();
    });
    // Both fields are now filled, so Enter in the name field submits, unlike the earlier step
    // where the password was empty.
    QTest::keyClick(dlg->edtuser, Qt::Key_Return);
    QCOMPARE(dlg->btnlogin->text(), QStringLiteral("登录中..."));
    QTRY_COMPARE_WITH_TIMEOUT(text, QStringLiteral("用户名或密码错误！"), 8000);
    QTRY_VERIFY(dlg->btnlogin->isEnabled());
    // Not remembered: the name only.
    const cf::account::TRememberedAccount acc = cf::account::loadRememberedAccount(m_dir->path(), kPwdKey);
    QCOMPARE(acc.user, std::string("demo"));
    QVERIFY(acc.password.empty() && !acc.repwd && !acc.autoLogin);
}

void AccountUiTest::registration() {
    make(m_service.base(), closedPortUrl(), closedPortUrl());
    // Waits until a base URL has been chosen, so the form is opened with a host to send to.
    QTRY_VERIFY_WITH_TIMEOUT(!m_account->baseUrl().isEmpty(), 5000);
    m_account->btnreg->click();
    cf::Tfrmuserreg* reg = m_account->registrationForm();
    QVERIFY(reg && reg->isVisible());
    QCOMPARE(reg->windowTitle(), QStringLiteral("用户注册"));

    // A check that fails names the field.
    reg->edtuser->setText(QStringLiteral("abc"));
    QString text;
    whenShown<cf::Tfmmsg>([&](cf::Tfmmsg* box) {
        text = box->lblmsg->text();
        box->btnok->click();
    });
    reg->btnlogin->click();
    QCOMPARE(text, QStringLiteral("用户名必须大于3个字符！"));
    // A failed field check leaves the form open for correction.
    QVERIFY(reg->isVisible());

    // A new account: its login data are shown, the form closes.
    const QString name = QStringLiteral("newuser%1").arg(QCoreApplication::applicationPid());
    reg->edtuser->setText(name);
    // Both fields get the trailing space. The shown text is then only checked to contain the
    // password, with nothing said about what follows it.
    reg->edtpwd->setText(QStringLiteral("pass1 "));
    reg->edtpwd2->setText(QStringLiteral("pass1 "));
    reg->edtmail->setText(QStringLiteral("a@b.cn"));
    reg->edtmob->setText(QStringLiteral("123456789"));
    reg->edtqq->setText(QStringLiteral("1234567"));
    QString shown;
    // The info dialog carries the login data of the new account; pressing its button closes it,
    // and after that the form must disappear as well.
    whenShown<cf::Tfminfodlg>([&](cf::Tfminfodlg* d) {
        shown = d->mmo->toPlainText();
        d->btnlogin->click();
    });
    reg->btnlogin->click();
    QCOMPARE(reg->btnlogin->text(), QStringLiteral("注册中..."));
    QVERIFY(!reg->btnlogin->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 8000);
    // The user-name line is expected with an ASCII colon and the password line with a full-width
    // one, exactly as the strings are written.
    QVERIFY2(shown.contains(QStringLiteral("用户名:") + name), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("用户密码：pass1")));
    QTRY_VERIFY(!m_account->registrationForm());

    // The same name again: taken.
    m_account->btnreg->click();
    reg = m_account->registrationForm();
    // The test expects the upper-case form of an existing name to be refused as taken.
    reg->edtuser->setText(name.toUpper());
    reg->edtpwd->setText(QStringLiteral("pass2"));
    reg->edtpwd2->setText(QStringLiteral("pass2"));
    reg->edtmail->setText(QStringLiteral("a@b.cn"));
    reg->edtmob->setText(QStringLiteral("123456789"));
    reg->edtqq->setText(QStringLiteral("1234567"));
    text.clear();
    whenShown<QMessageBox>([&](QMessageBox* b) {
        text = b->text();
        b->button(QMessageBox::Ok)->click();
    });
    reg->btnlogin->click();
    QTRY_COMPARE_WITH_TIMEOUT(text, QStringLiteral("用户已存在，请选择其他用户名！"), 8000);
    // A refused registration leaves the form open, with its button caption back to normal.
    QVERIFY(reg->isVisible());
    QCOMPARE(reg->btnlogin->text(), QStringLiteral("注 册"));

    // A web API that says nothing: the form gives up after its time-out.
    HttpStub silent([](const QString&) { return HttpStub::Reply{200, {}, true}; });
    // Built directly from the stub's base and the default web API key, outside the controller, so
    // it is deleted by hand at the end.
    auto* mute = new cf::Tfrmuserreg(silent.base(), std::string(cf::secrets::kDefaultWebApiKey));
    mute->setRequestTimeout(300);
    mute->edtuser->setText(QStringLiteral("quiet1"));
    mute->edtpwd->setText(QStringLiteral("pass2"));
    mute->edtpwd2->setText(QStringLiteral("pass2"));
    mute->edtmail->setText(QStringLiteral("a@b.cn"));
    mute->edtmob->setText(QStringLiteral("123456789"));
    mute->edtqq->setText(QStringLiteral("1234567"));
    text.clear();
    whenShown<QMessageBox>([&](QMessageBox* b) {
        text = b->text();
        b->button(QMessageBox::Ok)->click();
    });
    mute->show();
    mute->btnlogin->click();
    QTRY_COMPARE_WITH_TIMEOUT(text, QStringLiteral("请求出差，请稍后再试！"), 5000);
    // After the time-out the button is enabled again, so the form can be retried.
    QVERIFY(mute->btnlogin->isEnabled());
    delete mute;
}

void AccountUiTest::heldBackAndFailedLoginsAreShown() {
    // A service that takes one login a minute from an address, and a web
    // API that answers every request but the host check with an HTTP error.
    cf::test::ServiceProcess strict;
    // A second service with its own database and a login rate of 1, so its limit cannot affect the
    // shared service used by the other tests.
    QVERIFY2(strict.start(m_store.filePath("strict.db"), {"--add-user", "demo", "--login-rate", "1"}, 0, 0,
                          "demo1234\n"),
             qPrintable(strict.error()));
    HttpStub broken([](const QString& path) -> HttpStub::Reply {
        // The quoted OK is what the host check accepts here, while the plain OK in
        // firstWorkingHostIsChosen is rejected. Every other path, the login included, gets 503.
        if (path == "/api/SoftApi/Login") return {200, "\"OK\"", false, {}};
        return {503, "busy", false, {}};
    });
    QString text;
    // Waits for the dialog, fills in the correct demo credentials, arms the box reader and clicks
    // login; the caller then polls text or the spy.
    const auto login = [&] {
        waitForDialog();
        cf::Tfmlogin* dlg = m_account->loginDialog();
        dlg->edtuser->setText(QStringLiteral("demo"));
        dlg->edtpwd->setText(QStringLiteral("demo1234"));
        text.clear();
        whenShown<QMessageBox>([&](QMessageBox* b) {
            text = b->text();
            b->button(QMessageBox::Ok)->click();
        });
        dlg->btnlogin->click();
    };

    make(strict.base(), closedPortUrl(), closedPortUrl());
    QSignalSpy in(m_account.get(), &TAccountController::loggedIn);
    login();
    QVERIFY(in.wait(8000));
    QTRY_VERIFY(!m_account->loginDialog());
    // Logs out directly, without the confirmation box, and then showlogin() reopens the dialog for
    // the second attempt within the same minute.
    m_account->Logout();
    // The second login within the minute is held back: the user is told to
    // log in again, not left with a dialog that says nothing.
    m_account->showlogin();
    login();
    QTRY_COMPARE_WITH_TIMEOUT(text, QStringLiteral("登陆超时，请重新登陆"), 8000);
    // The held-back login must not count as a login, and the dialog must be ready for another try.
    QCOMPARE(in.count(), 1);
    QVERIFY(m_account->loginDialog()->btnlogin->isEnabled());

    // The controller is dropped before the window, as in cleanup(), before make() builds both
    // again on the same settings directory with the broken stub as host 1.
    m_account.reset();
    m_window.reset();
    make(broken.base(), closedPortUrl(), closedPortUrl());
    login();
    // The expected message carries the status code that the stub returned.
    QTRY_COMPARE_WITH_TIMEOUT(text, QStringLiteral("请求出差，请稍后再试！（HTTP 503）"), 8000);
    QVERIFY(m_account->laylogin->isVisibleTo(m_window.get()));
    QVERIFY(m_account->loginDialog()->btnlogin->isEnabled());
    QVERIFY(!m_account->isLoggedIn());
}

QTEST_MAIN(AccountUiTest)
#include "AccountUiTest.moc"
