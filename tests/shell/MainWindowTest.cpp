/*
 * Exercises the main window end to end in a fresh temporary directory per test. init installs an
 * error reporter that collects texts into m_reports and a tray probe that reports a notification
 * area; cleanup removes both and deletes the directory. makeWindow builds the window on that
 * directory, counts quit calls instead of quitting, and attaches the client features, whose
 * timers, controllers and message handlers are found through features(). Tests click named child
 * widgets, trigger tray and system-menu actions, answer boxes via whenShown, and check visibility,
 * settings, files on disk and signals. Two tests build the window without features to see its
 * fallbacks.
 */
#include "ShellTestUtil.h"
#include "TempDir.h"
#include "history/DemoHistory.h"
#include "history/HisManager.h"
#include "account/ui/AccountController.h"
#include "history/ui/DrawHeaderController.h"
#include "notice/ui/LinksController.h"
#include "platform/ui/MessageDispatch.h"
#include "platform/ui/UrlOpener.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/dialogs/ui/TipInfo.h"
#include "shell/settings/MyPara.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/sound/ui/SoundController.h"
#include "app/ui/Application.h"
#include "app/ui/ClientFeatures.h"
#include "app/ui/MainWindow.h"
#include "app/ui/TrayMenu.h"
#include "stats/ui/ReminderController.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using cf::Tfmshmain;
using cf::test::whenShown;
namespace keys = cf::settings::keys;

namespace {

// Records the pages the client would have opened in the browser.
class RecordingOpener : public cf::IUrlOpener {
public:
    // works is returned from every open call, so a test can stand in for a browser that fails to
    // start.
    explicit RecordingOpener(QList<QUrl>* opened, bool works = true) : m_opened(opened), m_works(works) {}
    bool open(const QUrl& url) override {
        m_opened->append(url);
        return m_works;
    }

private:
    QList<QUrl>* m_opened;
    bool m_works;
};

// Finds the feature object of type T among the features' children; findChild gives null if there
// is none.
template <typename T>
T* feature(Tfmshmain& w) {
    return w.features()->findChild<T*>();
}

// Looks up a feature timer by object name; the result is null when no timer has that name.
QTimer* timer(Tfmshmain& w, const char* name) {
    return w.features()->findChild<QTimer*>(QString::fromLatin1(name));
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsWithDefaults();
    void closeHidesAndShowBringsBack();
    void exitAsksOnce_data();
    void exitAsksOnce();
    void refreshCooldown();
    void mutedStartFromSettings();
    void damagedSettingsAreReported();
    void unreadableHistoryIsReportedAndKept();
    void maximiseToggleAndTitleDrag();
    void alwaysOnTopToggle();
    void historyRefreshCutsAndRequests();
    void placeholdersSayNotAvailable();
    void messagesReachTheirHandlers();
    void sessionEndHidesThenEnds();
    void gripsResizeAndKeysAreSeenOnce();
    void linksOpenTheirPages();
    void withoutATrayCloseMinimisesAndMenuOffersExit();
    void trayThatGoesAwayBringsTheWindowBack();
    void trayClickShowsTheWindow();
    void soundChangesOnlyByItsButtonAndTheOptions();

private:
    // Builds a window with quits counted and features attached; tests that need the bare window
    // build it inline.
    std::unique_ptr<Tfmshmain> makeWindow();

    // Recreated in init, so each window starts with no settings or history files.
    std::unique_ptr<cf::test::TempDir> m_dir;
    QStringList m_reports;
    // How many times the window asked to quit; the quit function only counts.
    int m_quits = 0;
};

// Runs before each test; reported errors are captured as text so they can be compared.
void MainWindowTest::init() {
    m_dir = std::make_unique<cf::test::TempDir>();
    m_reports.clear();
    m_quits = 0;
    cf::setErrorReporter([this](const QString& t) { m_reports << t; });
    // A desktop with a notification area, unless a test says otherwise.
    cf::TTrayMenu::setAvailabilityProbe([] { return true; });
}

// The global hooks are reset before the directory goes, so no later test keeps this test's probe
// or a reporter that captures this object.
void MainWindowTest::cleanup() {
    cf::TTrayMenu::setAvailabilityProbe({});
    cf::setErrorReporter({});
    m_dir.reset();
}

std::unique_ptr<Tfmshmain> MainWindowTest::makeWindow() {
    // The window is held in a unique_ptr, so each test destroys it when that test ends.
    auto w = std::make_unique<Tfmshmain>(m_dir->path());
    w->setQuitFunction([this] { ++m_quits; });
    w->setFeatures(cf::createClientFeatures(*w));
    return w;
}

void MainWindowTest::startsWithDefaults() {
    auto w = makeWindow();
    QCOMPARE(w->size(), QSize(1024, 750));
    QCOMPARE(w->windowTitle(), QStringLiteral("乘风彩票趋势分析"));
    QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(w->findChild<QLabel*>("txtcaption")->text(), QStringLiteral("乘风彩票趋势分析 V1.9 免费版"));
    QCOMPARE(w->findChild<QLabel*>("txtverinfo")->text(), QStringLiteral("版本信息：1.9(190101)"));
    QCOMPARE(w->findChild<QLabel*>("txtmode")->text(), QStringLiteral("服务未连接"));
    w->SetServiceState(true);
    QCOMPARE(w->findChild<QLabel*>("txtmode")->text(), QStringLiteral("服务连接中"));

    cf::TSettingsStore& s = w->settings();
    // Defaults for an empty directory: playsound, showpj and showzb on, closeupdate off.
    QVERIFY(s.get(keys::playsound) && s.get(keys::showpj) && s.get(keys::showzb) && !s.get(keys::closeupdate));
    QVERIFY(feature<cf::TSoundController>(*w)->playSound());
    // Reminder defaults are 5 for itxdm and 10 for itxcs.
    QCOMPARE(feature<cf::TReminderController>(*w)->itxdm, 5);
    QCOMPARE(feature<cf::TReminderController>(*w)->itxcs, 10);
    QCOMPARE(w->findChild<QToolButton*>("btnsound")->text(), QStringLiteral("关闭声音"));

    QTabWidget* tabs = w->tabs();
    const QStringList names = {"遗漏", "概率", "历史", "跨度和值", "提醒"};
    QCOMPARE(tabs->count(), names.size());
    for (int i = 0; i < names.size(); ++i) QCOMPARE(tabs->tabText(i), names[i]);

    // Only tmrtask runs at start, every 3000 ms; the other timers are created idle with 1000 ms
    // intervals.
    QVERIFY(timer(*w, "tmrtask")->isActive());
    QCOMPARE(timer(*w, "tmrtask")->interval(), 3000);
    for (const char* name : {"tmrjs", "tmrref", "tmrtx", "tmrlogin"}) {
        QTimer* t = timer(*w, name);
        QVERIFY2(t, name);
        QVERIFY(!t->isActive());
        QCOMPARE(t->interval(), 1000);
    }
    QVERIFY(m_reports.isEmpty());
    // Nothing is written at start.
    QVERIFY(!m_dir->exists("Data.db"));
    QVERIFY(!m_dir->exists("soft.dll"));
}

// The close button hides the window and sets bclose without quitting or firing lastWindowClosed;
// ShowInstance clears bclose. Two rounds show the cycle repeats.
void MainWindowTest::closeHidesAndShowBringsBack() {
    auto w = makeWindow();
    QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    for (int round = 0; round < 2; ++round) {
        w->findChild<QToolButton*>("closebtn")->click();
        QVERIFY(!w->isVisible());
        QVERIFY(w->bclose);
        QCOMPARE(m_quits, 0);

        w->ShowInstance();
        QVERIFY(w->isVisible());
        QVERIFY(!w->bclose);
    }
    QCOMPARE(lastClosed.count(), 0);
    QCOMPARE(m_quits, 0);
}

// Each row gives the button that answers the exit question, whether the window is hidden first,
// and whether the program should quit. Only OK quits, also when the window is hidden.
void MainWindowTest::exitAsksOnce_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("hiddenFirst");
    QTest::addColumn<bool>("ends");
    QTest::newRow("cancel") << "btnclose" << false << false;
    QTest::newRow("title close") << "closebtn" << false << false;
    QTest::newRow("ok") << "btnok" << false << true;
    QTest::newRow("ok from the tray") << "btnok" << true << true;
}

void MainWindowTest::exitAsksOnce() {
    QFETCH(QString, answer);
    QFETCH(bool, hiddenFirst);
    QFETCH(bool, ends);
    auto w = makeWindow();
    w->show();
    if (hiddenFirst) w->close();
    int boxes = 0;
    QString text;
    whenShown<cf::Tfmmsg>(
        [&](cf::Tfmmsg* box) {
            text = box->lblmsg->text();
            QVERIFY(box->btnclose->isVisible());
            box->findChild<QAbstractButton*>(answer)->click();
        },
        &boxes);
    // N3 is the tray menu's exit action; the box is answered inside trigger, so the count is
    // already 1 when it returns.
    w->trayMenu()->findChild<QAction*>("N3")->trigger();
    QCOMPARE(boxes, 1);
    QCOMPARE(text, QStringLiteral("确定要退出 乘风彩票趋势分析 吗？"));
    QCOMPARE(m_quits, ends ? 1 : 0);
    if (ends) {
        QVERIFY(w->bclose);
        QVERIFY(!w->isVisible());
    } else {
        // A refused exit leaves visibility as it was.
        QCOMPARE(w->isVisible(), !hiddenFirst);
    }
    // No second question comes.
    QTest::qWait(50);
    QCOMPARE(boxes, 1);
}

void MainWindowTest::refreshCooldown() {
    auto w = makeWindow();
    w->show();
    auto* account = feature<cf::TAccountController>(*w);
    QSignalSpy asked(account, &cf::TAccountController::refreshRequested);
    auto* lblref = w->findChild<QPushButton*>("lblref");
    QCOMPARE(lblref->text(), QStringLiteral("刷新"));

    // A click emits one refreshRequested, disables the button and starts tmrref; the first real
    // tick shows 19, so the cooldown counts down from 20 seconds.
    lblref->click();
    QCOMPARE(asked.count(), 1);
    QVERIFY(!lblref->isEnabled());
    QVERIFY(account->tmrref->isActive());
    lblref->click();  // within the cooldown: nothing
    QCOMPARE(asked.count(), 1);

    // The real timer counts in whole seconds.
    QTRY_COMPARE_WITH_TIMEOUT(lblref->text(), QStringLiteral("19秒"), 2000);
    // The real timer stops after one tick, and the remaining steps from 18 down to 1 are driven by
    // hand, so the test does not wait 20 seconds.
    account->tmrref->stop();
    for (int left = 18; left >= 1; --left) {
        account->tmrrefTimer();
        QCOMPARE(lblref->text(), QStringLiteral("%1秒").arg(left));
        QVERIFY(!lblref->isEnabled());
    }
    // The timer is restarted so the check can show that the last tick restores the text,
    // re-enables the button and stops tmrref.
    account->tmrref->start();
    account->tmrrefTimer();
    QCOMPARE(lblref->text(), QStringLiteral("刷新"));
    QVERIFY(lblref->isEnabled());
    QVERIFY(!account->tmrref->isActive());

    lblref->click();
    QCOMPARE(asked.count(), 2);
}

void MainWindowTest::mutedStartFromSettings() {
    {
        // The settings are written before any window exists: playsound off, a non-numeric txdm,
        // txcs 7 and hidetip1 set.
        cf::TMyPara p(m_dir->path());
        p.SetPara("playsound", "0");
        p.SetPara("txdm", "abc");
        p.SetPara("txcs", "7");
        p.Setbool("hidetip1", true);
        p.Save();
    }
    auto w = makeWindow();
    auto* btn = w->findChild<QToolButton*>("btnsound");
    auto* sound = feature<cf::TSoundController>(*w);
    QVERIFY(!sound->playSound());
    QCOMPARE(btn->text(), QStringLiteral("打开声音"));
    // abc cannot be read as a number, so itxdm keeps its default 5, while txcs 7 is taken.
    QCOMPARE(feature<cf::TReminderController>(*w)->itxdm, 5);
    QCOMPARE(feature<cf::TReminderController>(*w)->itxcs, 7);
    // The hidden pages are made once the window has been painted.
    QVERIFY(!w->findChild<QLabel*>("txttip1"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // QTRY polls until the deferred pages exist after the first paint.
    QTRY_VERIFY(w->findChild<QLabel*>("txttip1"));
    QVERIFY(w->findChild<QLabel*>("txttip1")->isHidden());

    btn->click();
    QVERIFY(sound->playSound());
    QCOMPARE(btn->text(), QStringLiteral("关闭声音"));
    // The toggle lasts for the run only.
    QVERIFY(!w->para().GetBool("playsound", true));
    btn->click();
    QVERIFY(!sound->playSound());

    // A saved change of the tips takes effect at once; the sound follows
    // only its button and the options dialog.
    w->para().Set(keys::playsound, true);
    w->para().Set(keys::hidetip1, false);
    w->settings().save();
    // Saving with playsound true leaves the sound off, while hidetip1 false shows the tip label at
    // once.
    QVERIFY(!sound->playSound());
    QCOMPARE(btn->text(), QStringLiteral("打开声音"));
    QVERIFY(!w->findChild<QLabel*>("txttip1")->isHidden());
}

void MainWindowTest::damagedSettingsAreReported() {
    // A length header and 5 bytes: not whole cipher blocks.
    const std::string damaged("\x05\0\0\0\0\0\0\0abcde", 13);
    m_dir->write("soft.dll", damaged);
    auto w = makeWindow();
    // There is exactly one report, naming the file and the decryption error, and the defaults are
    // used.
    QCOMPARE(m_reports,
             QStringList{QStringLiteral(
                 "设置文件已损坏（soft.dll: Invalid buffer size for decryption），程序将使用默认设置启动。")});
    QVERIFY(feature<cf::TSoundController>(*w)->playSound());
    QCOMPARE(feature<cf::TReminderController>(*w)->itxdm, 5);
    w.reset();
    // The damaged file stays byte for byte as it was, even after the window is destroyed.
    QCOMPARE(m_dir->read("soft.dll"), damaged);
}

void MainWindowTest::unreadableHistoryIsReportedAndKept() {
    // A directory where the history file should be cannot be read.
    std::filesystem::create_directory(*m_dir / "Data.db");
    auto w = makeWindow();
    // There is one report mentioning a stream read error, the history is empty, and the window
    // still shows.
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports[0].contains(QStringLiteral("Stream read error")), qPrintable(m_reports[0]));
    QCOMPARE(w->his().getCount(), 0);
    w->show();
    QVERIFY(w->isVisible());
    w.reset();
    // The directory is neither removed nor replaced when the window goes.
    QVERIFY(std::filesystem::is_directory(*m_dir / "Data.db"));
}

void MainWindowTest::maximiseToggleAndTitleDrag() {
    auto w = makeWindow();
    w->setGeometry(20, 20, 800, 560);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QRect before = w->geometry();
    auto* maxbtn = w->findChild<QToolButton*>("maxbtn");
    auto* title = w->findChild<QLabel*>("Label2");

    // maxbtnTag goes to 1 and the tooltip switches to the restore text.
    maxbtn->click();
    QCOMPARE(w->maxbtnTag, 1);
    QCOMPARE(maxbtn->toolTip(), QStringLiteral("还原"));
    QCOMPARE(w->geometry(), w->screen()->availableGeometry());

    // No moving while maximised.
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(45, 25), title->mapToGlobal(QPointF(45, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(45, 25));
    QCOMPARE(w->geometry(), w->screen()->availableGeometry());

    // A double click on the title restores, exactly.
    QTest::mouseDClick(title, Qt::LeftButton, {}, QPoint(5, 5));
    // A double click on the main title toggles back to tag 0 with the exact earlier geometry,
    // which a dialog's title does not do.
    QCOMPARE(w->maxbtnTag, 0);
    QCOMPARE(maxbtn->toolTip(), QStringLiteral("最大化"));
    QCOMPARE(w->geometry(), before);

    // The play panel follows the play area.
    w->resize(900, 600);
    // processEvents lets the resize be handled before the play panel is compared with the play
    // area.
    QCoreApplication::processEvents();
    QCOMPARE(w->playPanel()->geometry(), w->playArea()->rect());
}

void MainWindowTest::alwaysOnTopToggle() {
    auto w = makeWindow();
    w->show();
    auto* btntop = w->findChild<QToolButton*>("btntop");
    QCOMPARE(btntop->text(), QStringLiteral("窗口置顶"));
    btntop->click();
    QCOMPARE(btntop->text(), QStringLiteral("取消置顶"));
    QCOMPARE(btntop->toolTip(), QStringLiteral("取消置顶"));
    QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w->isVisible());
    btntop->click();
    QCOMPARE(btntop->text(), QStringLiteral("窗口置顶"));
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The show operation leaves the window not top-most.
    btntop->click();
    // The flag is set just before, so this checks that ShowInstance itself clears it.
    w->ShowInstance();
    QVERIFY(!w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(w->isVisible());
}

void MainWindowTest::historyRefreshCutsAndRequests() {
    {
        // Three draws are saved through a separate THisManager before the window loads them.
        cf::THisManager his(m_dir->path());
        his.addHis("20190210120", "11111");
        his.addHis("20190211001", "22222");
        his.addHis("20190211002", "33333");
        his.Save();
    }
    auto w = makeWindow();
    w->show();
    QCOMPARE(w->his().getCount(), 3);
    // The draw header shows the newest draw once the history is taken over.
    feature<cf::TDrawHeaderController>(*w)->ShowLatest();
    auto* txtqs = w->findChild<QLabel*>("txtqs");
    QCOMPARE(txtqs->text(), QStringLiteral("20190211002期："));
    QSignalSpy requested(w.get(), &Tfmshmain::historyRequested);

    // N10 drops the newest draw and emits historyRequested with 190211001, which is the remaining
    // newest draw's number without its first two digits.
    w->trayMenu()->findChild<QAction*>("N10")->trigger();
    QCOMPARE(w->his().getCount(), 2);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested[0][0].toInt(), 190211001);
    // The header keeps its draw; the newest held is now the cut's.
    QCOMPARE(txtqs->text(), QStringLiteral("20190211002期："));
    // btncurqs makes the header show the newest draw held, now the cut's, and the tip reports the
    // refresh.
    w->findChild<QToolButton*>("btncurqs")->click();
    QCOMPARE(txtqs->text(), QStringLiteral("20190211001期："));
    QCOMPARE(cf::Tfmtipinfo::instance()->txtinfo->text(), QStringLiteral("已刷新历史记录"));
    // Saved at once.
    cf::THisManager again(m_dir->path());
    // A fresh manager reading the file proves the cut was written without an explicit save.
    again.LoadHis();
    QCOMPARE(again.getCount(), 2);
}

void MainWindowTest::placeholdersSayNotAvailable() {
    // Without the features: no request is taken up.
    auto w = std::make_unique<Tfmshmain>(m_dir->path());
    w->setQuitFunction([this] { ++m_quits; });
    w->setGeometry(40, 30, 900, 640);
    w->show();
    // The program's tip, made after the main window and centred on it.
    cf::Tfmtipinfo fmtipinfo(w.get());
    auto* tip = cf::Tfmtipinfo::instance();
    QCOMPARE(tip, &fmtipinfo);
    tip->txtinfo->clear();
    w->findChild<QToolButton*>("sysmenubtn")->click();
    QCOMPARE(tip->txtinfo->text(), QStringLiteral("该功能暂未开放"));
    // Centred on the window as in the dialogs test: 40 + 900/2 - 145 + 20 = 365 and 30 + 640/2 -
    // 63 = 287.
    QCOMPARE(tip->pos(), QPoint(40 + 450 - 291 / 2 + 20, 30 + 320 - 126 / 2));

    // Once optionsRequested has a receiver, here the spy, both buttons emit it instead of showing
    // the placeholder tip; the first emission carries 0.
    QSignalSpy options(w.get(), &Tfmshmain::optionsRequested);
    tip->txtinfo->clear();
    w->findChild<QToolButton*>("BitmapButton13")->click();
    w->findChild<QToolButton*>("sysmenubtn")->click();
    QCOMPARE(options.count(), 2);
    QCOMPARE(options[0][0].toInt(), 0);
    QVERIFY(tip->txtinfo->text().isEmpty());
}

void MainWindowTest::messagesReachTheirHandlers() {
    // Without the features, which own the numbers they handle.
    auto w = std::make_unique<Tfmshmain>(m_dir->path());
    w->setQuitFunction([this] { ++m_quits; });
    QVariant got;
    qint64 wParam = -1;
    auto owner = std::make_unique<QObject>();
    // own ties one handler for WM_NETDATA to the lifetime of the owner object.
    QVERIFY(w->messages().own(cf::WM_NETDATA, owner.get(), [&](cf::TMsgEvent& e) {
        got = e.lParam();
        wParam = e.wParam();
    }));
    // Posted to the window (a second start does that) or to the dispatch
    // itself (the workers do): the one owner gets it.
    QCoreApplication::postEvent(w.get(), new cf::TMsgEvent(cf::WM_NETDATA, 13, QByteArray("payload")));
    QTRY_COMPARE(got.toByteArray(), QByteArray("payload"));
    QCOMPARE(wParam, 13);
    QCoreApplication::postEvent(&w->messages(), new cf::TMsgEvent(cf::WM_NETDATA, 12, QByteArray("batch")));
    QTRY_COMPARE(got.toByteArray(), QByteArray("batch"));

#ifdef QT_NO_DEBUG
    // A second owner is refused and the first keeps its messages.
    bool stolen = false;
    // The expected warning is declared so it does not fail the test; this block is compiled only
    // when QT_NO_DEBUG is defined.
    QTest::ignoreMessage(QtWarningMsg, "message 3143 already has an owner");
    QVERIFY(!w->messages().own(cf::WM_NETDATA, w.get(), [&](cf::TMsgEvent&) { stolen = true; }));
    QCoreApplication::postEvent(&w->messages(), new cf::TMsgEvent(cf::WM_NETDATA, 13, QByteArray("push")));
    QTRY_COMPARE(got.toByteArray(), QByteArray("push"));
    QVERIFY(!stolen);
#endif
    // An owner that goes gives the number up.
    owner.reset();
    QVERIFY(!w->messages().hasOwner(cf::WM_NETDATA));

    // The show request of a second start brings a hidden window back.
    w->show();
    w->close();
    QVERIFY(!w->isVisible());
    // Sending WM_SHOWINSTANCE synchronously brings the closed window back and clears bclose.
    cf::TMsgEvent show(cf::WM_SHOWINSTANCE);
    QCoreApplication::sendEvent(w.get(), &show);
    QVERIFY(w->isVisible());
    QVERIFY(!w->bclose);
}

void MainWindowTest::sessionEndHidesThenEnds() {
    auto w = makeWindow();
    w->show();
    // SessionEnding hides the window at once and sets bclose, but the quit comes later, within
    // three seconds.
    w->SessionEnding();
    QVERIFY(!w->isVisible());
    QVERIFY(w->bclose);
    QCOMPARE(m_quits, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_quits, 1, 3000);
}

void MainWindowTest::gripsResizeAndKeysAreSeenOnce() {
    auto w = makeWindow();
    w->setGeometry(100, 50, 800, 560);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    // Drags a grip horizontally by dx from (2,20), sending the move as a raw event with the left
    // button held.
    auto drag = [](QWidget* grip, int dx) {
        QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(2, 20));
        QMouseEvent move(QEvent::MouseMove, QPointF(2 + dx, 20), grip->mapToGlobal(QPointF(2 + dx, 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grip, &move);
        QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(2 + dx, 20));
    };
    // Moving laymid 50 left shifts x from 100 to 50 and widens 800 to 850, so the right edge stays
    // put. Layout8 and Layout3 then change only the width, by +30 and -80.
    drag(w->findChild<QWidget*>("laymid"), -50);
    QCOMPARE(w->geometry(), QRect(50, 50, 850, 560));
    drag(w->findChild<QWidget*>("Layout8"), 30);
    QCOMPARE(w->geometry(), QRect(50, 50, 880, 560));
    drag(w->findChild<QWidget*>("Layout3"), -80);
    QCOMPARE(w->geometry(), QRect(50, 50, 800, 560));

    // A key goes to the control with the focus and, not taken there, up to
    // its parents: it is seen once.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->tabs()->tabBar()->setFocus();
    QCOMPARE(QApplication::focusWidget(), w->tabs()->tabBar());
    QSignalSpy keys(w.get(), &Tfmshmain::characterKey);
    // keyClicks sends 5 and a to the tab bar. Exactly two characterKey signals show that each key
    // is reported once, even as it passes up through the parents.
    QTest::keyClicks(w->tabs()->tabBar(), "5a");
    QCOMPARE(keys.count(), 2);
    QCOMPARE(keys[0][0].toString(), QStringLiteral("5"));
    QCOMPARE(keys[1][0].toString(), QStringLiteral("a"));
}

void MainWindowTest::linksOpenTheirPages() {
    QList<QUrl> opened;
    auto w = makeWindow();
    // The recorder replaces the desktop browser, so clicks only collect URLs.
    w->setUrlOpener(std::make_unique<RecordingOpener>(&opened));
    w->findChild<QToolButton*>("bitver")->click();
    w->findChild<QToolButton*>("sysjybtn")->click();
    QCOMPARE(opened, (QList<QUrl>{QUrl("http://127.0.0.1:9000/html/article/201810/11/39.html"),
                                  QUrl("http://127.0.0.1:9000/support")}));

    // The addresses are settings; a site without the closing "/" still
    // gets the page under it. A browser that cannot be started is said.
    w->para().Set(keys::siteurl, "http://example.invalid/cf");
    w->para().Set(keys::supporturl, "https://chat.example.invalid/room");
    opened.clear();
    // This opener reports failure. Both URLs are still recorded, and the tip names the last
    // address that failed.
    w->setUrlOpener(std::make_unique<RecordingOpener>(&opened, false));
    cf::Tfmtipinfo tip(w.get());
    w->findChild<QToolButton*>("bitver")->click();
    w->findChild<QToolButton*>("sysjybtn")->click();
    QCOMPARE(opened, (QList<QUrl>{QUrl("http://example.invalid/cf/html/article/201810/11/39.html"),
                                  QUrl("https://chat.example.invalid/room")}));
    QCOMPARE(tip.txtinfo->text(), QStringLiteral("无法打开网页 https://chat.example.invalid/room"));

    // Only web addresses reach the desktop's browser.
    cf::TDesktopUrlOpener desktop;
    // A local file and a javascript URL are both refused with false.
    QVERIFY(!desktop.open(QUrl::fromLocalFile("/bin/sh")));
    QVERIFY(!desktop.open(QUrl("javascript:alert(1)")));
}

void MainWindowTest::withoutATrayCloseMinimisesAndMenuOffersExit() {
    cf::TTrayMenu::setAvailabilityProbe([] { return false; });
    auto w = makeWindow();
    // Every receiver of optionsRequested is disconnected, so the spy below is the only one.
    QObject::disconnect(w.get(), &Tfmshmain::optionsRequested, nullptr, nullptr);
    QSignalSpy options(w.get(), &Tfmshmain::optionsRequested);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTest::qWait(50);  // past the first paint: still no icon
    QVERIFY(!w->trayIcon());
    // With no notification area the close button minimises instead: the window stays visible,
    // bclose stays false and nothing quits.
    for (int round = 0; round < 2; ++round) {
        w->findChild<QToolButton*>("closebtn")->click();
        QVERIFY(w->isVisible());
        QVERIFY(w->isMinimized());
        QVERIFY(!w->bclose);
        QCOMPARE(m_quits, 0);
        w->ShowInstance();
        QVERIFY(!w->isMinimized());
    }
    // "菜单" offers the options and "退出", which asks first.
    w->findChild<QToolButton*>("sysmenubtn")->click();
    QTRY_VERIFY(w->systemMenu()->isVisible());
    w->systemMenu()->hide();
    w->systemMenu()->findChild<QAction*>("sysoptions")->trigger();
    QCOMPARE(options.count(), 1);
    int boxes = 0;
    whenShown<cf::Tfmmsg>([](cf::Tfmmsg* box) { box->btnok->click(); }, &boxes);
    // sysexit asks first; answering OK quits once.
    w->systemMenu()->findChild<QAction*>("sysexit")->trigger();
    QCOMPARE(boxes, 1);
    QCOMPARE(m_quits, 1);

    // With a notification area "菜单" opens the options at once.
    cf::TTrayMenu::setAvailabilityProbe([] { return true; });
    auto w2 = makeWindow();
    QObject::disconnect(w2.get(), &Tfmshmain::optionsRequested, nullptr, nullptr);
    QSignalSpy options2(w2.get(), &Tfmshmain::optionsRequested);
    w2->findChild<QToolButton*>("sysmenubtn")->click();
    QCOMPARE(options2.count(), 1);
    QVERIFY(!w2->systemMenu()->isVisible());
}

void MainWindowTest::trayThatGoesAwayBringsTheWindowBack() {
    // No notification area at start; one comes before the window is closed:
    // the window hides in it, with its icon there to bring it back.
    bool tray = false;
    // The probe reads a local flag, so the test can switch the notification area on and off while
    // the window runs.
    cf::TTrayMenu::setAvailabilityProbe([&tray] { return tray; });
    auto w = makeWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTest::qWait(50);
    QVERIFY(!w->trayIcon());
    tray = true;
    w->close();
    QVERIFY(!w->isVisible());
    QVERIFY(w->trayIcon() && w->trayIcon()->isVisible());
    // tmrtray watches the tray while the window is hidden; after 2500 ms with the tray still
    // present the window stays hidden.
    QTimer* watch = w->findChild<QTimer*>("tmrtray");
    QVERIFY(watch && watch->isActive());
    QTest::qWait(2500);  // the tray is still there
    QVERIFY(!w->isVisible());
    tray = false;
    // Once the probe reports no tray, the window comes back, minimised, within five seconds, and
    // nothing quits.
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 5000);
    QVERIFY(w->isMinimized());
    QVERIFY(!w->bclose);
    QCOMPARE(m_quits, 0);
}

void MainWindowTest::trayClickShowsTheWindow() {
    auto w = makeWindow();
    // The icon joins the notification area once the window has been painted.
    QVERIFY(!w->trayIcon());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY(w->trayIcon());
    // Both a single trigger and a double click on the icon show the hidden window and clear
    // bclose.
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) {
        w->show();
        w->close();
        QVERIFY(!w->isVisible());
        // The signal is emitted directly, standing in for a click on the icon.
        emit w->trayIcon()->activated(reason);
        QVERIFY(w->isVisible());
        QVERIFY(!w->bclose);
    }
}

void MainWindowTest::soundChangesOnlyByItsButtonAndTheOptions() {
    auto w = makeWindow();
    auto* sound = feature<cf::TSoundController>(*w);
    auto* btn = w->findChild<QToolButton*>("btnsound");
    QVERIFY(sound->playSound());
    btn->click();
    QVERIFY(!sound->playSound());
    // Another feature saves the settings (a reminder option, a closed tip):
    // the sound stays off, and the other way round.
    w->settings().save();
    QVERIFY(!sound->playSound());
    btn->click();
    QVERIFY(sound->playSound());
    // Saving playsound false leaves the live sound on, and the button keeps its switch-off label.
    w->settings().para().Set(keys::playsound, false);
    w->settings().save();
    QVERIFY(sound->playSound());
    QCOMPARE(btn->text(), QStringLiteral("关闭声音"));
}

int main(int argc, char** argv) {
    cf::TApplication app(argc, argv);
    // Hiding or closing windows must not end the test run, so quitting on the last closed window
    // is turned off.
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindowTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "MainWindowTest.moc"
