// The trend windows and their manager inside the real main window.

#include "ShellTestUtil.h"
#include "TempDir.h"
#include "account/ui/AccountController.h"
#include "history/DemoHistory.h"
#include "history/HisManager.h"
#include "history/Timetable.h"
#include "history/ui/DrawHeaderController.h"
#include "selection/NumberLists.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/dialogs/ui/TipInfo.h"
#include "shell/settings/MyPara.h"
#include "app/ui/Application.h"
#include "app/ui/ClientFeatures.h"
#include "app/ui/MainWindow.h"
#include "shell/windows/WindowSession.h"
#include "shell/windows/ui/TrendWindowManager.h"
#include "trend/TrendScene.h"
#include "trend/ui/TrendWindow.h"

#include <QAction>
#include <QProcess>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <memory>

using cf::TfrmMain2;
using cf::TTrendWindowManager;
using cf::test::whenShown;

// Qt Test fixture. qExec in main runs each private slot as one test, with init before it and
// cleanup after it.
class TrendWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsWithoutWindows();
    void sessionComesBackAfterTheFirstLogin();
    void damagedSessionIsIgnored();
    void emptyListSaysSo();
    void nextPreviousAndClosingOne();
    void tilingResetsTheCursor();
    void closeAllKeepsTheNumbering();
    void listCaptionsAreCut();
    void keysPageAndZoom();
    void refreshSelectsTheNewest();
    void closeButtonOnlyHides();
    void copyNumbers();
    void switchesFollowSettingsAndMenus();
    void switchesShowInEveryWindowAtItsNextPaint();
    void layoutsKeepFramesOnTheScreenAndApart();
    void narrowWindowKeepsCopyVisible();
    void smallestMainWindowKeepsTheHeaderApart();
    void picturesAndDataLeaveTheWindow();

private:
    // When draws is positive, writes and saves a demo history of that many draws into the
    // temporary directory before the main window is built on the same directory. With 0 no history
    // is written.
    std::unique_ptr<cf::Tfmshmain> makeWindow(int draws = 3000);
    // The manager is looked up among the children of the client features object, so it can only be
    // found after setFeatures in makeWindow.
    TTrendWindowManager* manager() { return m_w->features()->findChild<TTrendWindowManager*>(); }
    // A window as a query leaves it: 3 stars, 后三, 0 to 4 in each row.
    TfrmMain2* openWindow(bool newWindow = false);
    // Emits the account controller's loggedIn signal as a real login does. The session-restore
    // tests rely on this signal, and they show that windows come back only after it.
    void logIn() {
        emit m_w->features()->findChild<cf::TAccountController*>()->loggedIn(QStringLiteral("127.0.0.1"),
                                                                            QStringLiteral("demo"), 1);
    }
    // The whole desktop, frames included (under a window manager).
    void shootScreen(const QString& name) {
        // Pictures are taken only when CF_SCREENSHOT_DIR is set. Otherwise the helper returns
        // without the 300 ms wait.
        const QString dir = qEnvironmentVariable("CF_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QTest::qWait(300);  // the window manager redraws the frames it moved
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name)));
    }
    void shoot(QWidget* w, const QString& name) {
        if (const QString dir = qEnvironmentVariable("CF_SCREENSHOT_DIR"); !dir.isEmpty())
            QVERIFY(w->grab().save(QDir(dir).filePath(name)));
    }
    // Both helpers use the single tip window. Tests clear it before an action so the comparison
    // sees only the message that action produced.
    QString tipText() { return cf::Tfmtipinfo::instance()->txtinfo->text(); }
    void clearTip() { cf::Tfmtipinfo::instance()->txtinfo->clear(); }

    std::unique_ptr<cf::test::TempDir> m_dir;
    std::unique_ptr<cf::Tfmshmain> m_w;
    std::unique_ptr<cf::Tfmtipinfo> m_tip;
};

void TrendWindowsTest::init() {
    m_dir = std::make_unique<cf::test::TempDir>();
    // Any error the program reports fails the running test through QFAIL instead of showing a box.
    cf::setErrorReporter([](const QString& t) { QFAIL(qPrintable(t)); });
}

void TrendWindowsTest::cleanup() {
    m_w.reset();
    m_tip.reset();
    cf::setErrorReporter({});
    m_dir.reset();
}

std::unique_ptr<cf::Tfmshmain> TrendWindowsTest::makeWindow(int draws) {
    if (draws > 0) {
        cf::THisManager his(m_dir->path());
        cf::fillDemoHistory(his, draws, 3);
        his.Save();
    }
    auto w = std::make_unique<cf::Tfmshmain>(m_dir->path());
    // A no-op quit function, so the window's quit path cannot end the test application.
    w->setQuitFunction([] {});
    w->setFeatures(cf::createClientFeatures(*w));
    // m_tip is replaced on every call, so making a second main window in a test destroys the
    // earlier tip window.
    m_tip = std::make_unique<cf::Tfmtipinfo>(w.get());
    return w;
}

TfrmMain2* TrendWindowsTest::openWindow(bool newWindow) {
    TTrendWindowManager* m = manager();
    // GetTargetWin returns window 1 when none exists yet, as startsWithoutWindows checks.
    // NewTrendWin always adds a new one.
    TfrmMain2* w = newWindow ? m->NewTrendWin() : m->GetTargetWin();
    const QString caption = QStringLiteral("三星 后三 号码： 000 001");
    w->setWindowTitle(caption);
    w->setTitle(caption);
    m->ActivateWin(w);
    w->SetShowData(3, 3, cf::ExpandDirect({"01234", "01234", "01234"}), false);
    return w;
}

void TrendWindowsTest::startsWithoutWindows() {
    m_w = makeWindow();
    m_w->resize(1024, 750);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    TTrendWindowManager* m = manager();
    QVERIFY(m->SLWin.empty());
    QCOMPARE(m->iMaxWinCount, 0);
    // The play area is the black panel alone, nothing drawn on it.
    QWidget* panel = m_w->playPanel();
    QVERIFY(panel->findChildren<QWidget*>().isEmpty());
    const QImage area = m_w->playArea()->grab().toImage();
    // Every seventh pixel in both directions is sampled. This is enough to see anything drawn on
    // the panel without reading every pixel.
    for (int y = 0; y < area.height(); y += 7)
        for (int x = 0; x < area.width(); x += 7)
            QCOMPARE(QColor(area.pixel(x, y)), QColor(Qt::black));
    shoot(m_w.get(), QStringLiteral("main-start.png"));

    // The first query's window is number 1, live and embedded.
    TfrmMain2* w = openWindow();
    QCOMPARE(w->objectName(), QStringLiteral("fmaink1"));
    // Tag and the number in objectName come from the manager's running count, so the first window
    // is 1.
    QCOMPARE(w->Tag, 1);
    QCOMPARE(m->iActiveWin, 1);
    QCOMPARE(m->iCursorWin, 1);
    QVERIFY(w->isVisible());
    QCOMPARE(w->parentWidget(), m_w->playPanel());
    QCOMPARE(w->geometry(), m_w->playPanel()->rect());
    QCOMPARE(w->PagePara.data.size(), std::size_t(125));
    QCOMPARE(w->dataFile().RecordCount(), 3000);
    QCOMPARE(w->indicators().MA[0].size(), std::size_t(3000));
    QCOMPARE(w->indicators().RSI[1].size(), std::size_t(3000));
    // The newest draw selected and shown.
    QCOMPARE(w->page.FDataIndex, 0);
    QCOMPARE(w->page.FPageStart, 0);
    const cf::TDrawRec* last = m_w->his().getLast();
    // The label shows the first 11 characters of the issue and the first 5 of the number,
    // separated by one space.
    QCOMPARE(w->lblqs->text(), QStringLiteral("%1 %2").arg(QString::fromLatin1(last->issue().data(), 11),
                                                           QString::fromLatin1(last->number().data(), 5)));
    // 125 of the 1000 three-digit combinations gives the 12.5% shown.
    QVERIFY2(w->infoLine().startsWith(QStringLiteral("| 理论概率：12.5%  万局：")), qPrintable(w->infoLine()));
    QVERIFY(w->infoLine().contains(QStringLiteral("最大遗漏：")));

    // Embedded windows follow the play panel.
    m_w->resize(1100, 780);
    QCoreApplication::processEvents();
    // Embedded windows resize with the play panel after the main window is resized.
    QCOMPARE(w->geometry(), m_w->playPanel()->rect());
}

void TrendWindowsTest::sessionComesBackAfterTheFirstLogin() {
    const auto file = m_dir->path() / "session.json";
    m_w = makeWindow(600);
    m_w->show();
    TTrendWindowManager* m = manager();
    logIn();
    QVERIFY(m->SLWin.empty());

    // Window 1 floats (a sum series); windows made after a layout start
    // embedded: 2 with its zoom, 3 hidden, 4 never filled.
    TfrmMain2* sum = m->NewTrendWin();
    sum->setTitle(QStringLiteral("和值：9"));
    sum->ShowMe();
    sum->ShowHZ(2, 1, 9, false);
    // Layout 2 makes the windows float. Windows made after a layout change start embedded, as the
    // comment above says.
    m->ArrangeWin(2);
    QTRY_VERIFY(sum->windowHandle() && sum->windowHandle()->isExposed());
    TfrmMain2* direct = openWindow(true);
    direct->SetZoom(8);
    TfrmMain2* group = m->NewTrendWin();
    group->setWindowTitle(QStringLiteral("二星 后二 号码： 05 15"));
    group->setTitle(group->windowTitle());
    m->ActivateWin(group);
    group->SetShowData(2, 2, cf::ExpandGroup(2, "5"), false);
    QTest::mouseClick(group->findChild<QLabel*>("Label7"), Qt::LeftButton);  // 隐藏
    m->NewTrendWin();
    m->ActivateWin(direct);
    const QRect sumFrame = sum->frameGeometry();
    // Destroying the main window writes session.json. Four windows were made, but only three are
    // read back, so the window never filled is not saved.
    m_w.reset();  // the run ends

    const cf::TWindowSession saved = *cf::ReadSessionFile(file);
    QCOMPARE(int(saved.windows.size()), 3);
    QCOMPARE(saved.active, 1);

    m_w = makeWindow(600);
    m_w->show();
    m = manager();
    QVERIFY(m->SLWin.empty());  // not before the login
    logIn();
    QCOMPARE(int(m->SLWin.size()), 3);
    TfrmMain2* one = m->window(1);
    QCOMPARE(one->PagePara.itype, cf::TPagePara::kSum);
    QCOMPARE(one->PagePara.iws, 2);
    QCOMPARE(one->PagePara.iway, 1);
    QCOMPARE(one->PagePara.iylnum, 9);
    QCOMPARE(one->dataFile().RecordCount(), 600);
    QCOMPARE(one->title(), QStringLiteral("和值：9"));
    // Window 1 only had setTitle called, so its window title is the default "窗口-1" while title()
    // keeps the sum text.
    QCOMPARE(one->windowTitle(), QStringLiteral("窗口-1"));
    QCOMPARE(m->layoutOf(one), cf::TWinLayout::Floating);
    QVERIFY(one->isWindow() && one->isVisible());
    // QTRY, because the window system places the restored frame after the window is shown.
    QTRY_COMPARE(one->frameGeometry(), sumFrame);
    TfrmMain2* two = m->window(2);
    QCOMPARE(two->PagePara.iws, 3);
    QCOMPARE(two->PagePara.iway, 3);
    QCOMPARE(two->PagePara.data, cf::ExpandDirect({"01234", "01234", "01234"}));
    // The zoom set with SetZoom(8) is restored as the unit width.
    QCOMPARE(two->page.FUnitWidth, 8);
    QCOMPARE(two->windowTitle(), QStringLiteral("三星 后三 号码： 000 001"));
    QCOMPARE(two->title(), two->windowTitle());
    QVERIFY(two->isEmbedded() && two->isVisible());
    QCOMPARE(two->geometry(), m_w->playPanel()->rect());
    TfrmMain2* three = m->window(3);
    QCOMPARE(three->PagePara.data.size(), std::size_t(19));
    QCOMPARE(three->windowTitle(), QStringLiteral("二星 后二 号码： 05 15"));
    QVERIFY(three->isHidden());
    QCOMPARE(m->iActiveWin, 2);
    QCOMPARE(m->iCursorWin, 2);
    // A later login (the two-minute refresh) opens nothing more.
    logIn();
    QCOMPARE(int(m->SLWin.size()), 3);
}

void TrendWindowsTest::damagedSessionIsIgnored() {
    // The first text is valid JSON with an unknown window kind. The second is bytes that are not
    // JSON at all. Both must be ignored.
    for (const char* text : {"{\"format\": \"chengfeng-windows\", \"version\": 1, \"windows\": [{\"kind\": 7}]}",
                             "\x89PNG\r\n"}) {
        m_dir->write("session.json", text);
        m_w = makeWindow(300);
        // The expected warning must be registered before the login that triggers it. Qt Test also
        // fails the test if the warning never appears.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^window session ignored: .*session.json")));
        logIn();
        QVERIFY(manager()->SLWin.empty());
        m_w.reset();
    }
}

void TrendWindowsTest::emptyListSaysSo() {
    m_w = makeWindow();
    // All three list-navigation buttons give the same tip when there are no windows.
    for (const char* button : {"btnlist", "btnnext", "btnpre"}) {
        clearTip();
        m_w->findChild<QToolButton*>(button)->click();
        QCOMPARE(tipText(), QStringLiteral("当前还没有趋势图窗口！"));
    }
}

void TrendWindowsTest::nextPreviousAndClosingOne() {
    m_w = makeWindow(300);
    TTrendWindowManager* m = manager();
    for (int i = 0; i < 3; ++i) m->NewTrendWin();
    QCOMPARE(m->iMaxWinCount, 3);
    m->ActivateWin(m->window(3));
    QCOMPARE(m->iCursorWin, 3);

    clearTip();
    // Next at the last window does not move the cursor. It only shows a tip.
    m->btnnextClick();
    QCOMPARE(tipText(), QStringLiteral("已到最后一个窗口！"));
    m->btnpreClick();
    QCOMPARE(m->iCursorWin, 2);
    QCOMPARE(m->iActiveWin, 2);

    // Window 2 closes itself ("关闭", confirmed).
    QPointer<TfrmMain2> two = m->window(2);
    // The handler is installed before the action, because the confirmation runs a modal loop that
    // does not return until the box is answered.
    whenShown<cf::Tfmmsg>([](cf::Tfmmsg* box) {
        QCOMPARE(box->lblmsg->text(), QStringLiteral("确定要关闭此趋势窗口吗？"));
        box->btnok->click();
    });
    two->popg->findChild<QAction*>("N1")->trigger();
    // The window is deleted later rather than at once, so the pointer is polled with QTRY.
    QTRY_VERIFY(two.isNull());
    QCOMPARE(int(m->SLWin.size()), 2);
    m->ActivateWin(m->window(1));
    m->btnnextClick();
    // After window 2 is closed, next from 1 lands on 3. The cursor holds window numbers, which are
    // not reused, not positions in the list.
    QCOMPARE(m->iCursorWin, 3);

    // Cancelled, the window stays.
    whenShown<cf::Tfmmsg>([](cf::Tfmmsg* box) { box->btnclose->click(); });
    m->window(3)->closeWithConfirm();
    QVERIFY(m->window(3));
    QVERIFY(!m->window(3)->bClose);
}

void TrendWindowsTest::tilingResetsTheCursor() {
    m_w = makeWindow(300);
    m_w->show();
    TTrendWindowManager* m = manager();
    openWindow();
    m->NewTrendWin();
    m->ArrangeWin(1);
    QCOMPARE(m->iCursorWin, 0);
    QVERIFY(m->window(1)->isWindow());
    // The window is top-level yet still has the panel as its parent, which keeps it owned by the
    // panel.
    QCOMPARE(m->window(1)->parentWidget(), m_w->playPanel());  // still owned by the panel
    const QRect screen = m_w->screen()->availableGeometry();
    // With two tiled windows each frame is a third of the available width and half its height.
    QTRY_COMPARE(m->window(2)->frameGeometry().size(), QSize(screen.width() / 3, screen.height() / 2));
    QCOMPARE(m->iActiveWin, 2);  // the last one shown
    clearTip();
    m->btnpreClick();
    QCOMPARE(tipText(), QStringLiteral("已到最前一个窗口！"));
    m->btnnextClick();
    QCOMPARE(m->iCursorWin, 1);

    // A window made now starts embedded; embedding brings the others back.
    TfrmMain2* three = m->NewTrendWin();
    QVERIFY(!three->isWindow());
    // Layout 0 embeds every window again in the play panel.
    m->ArrangeWin(0);
    QVERIFY(!m->window(1)->isWindow());
    QCOMPARE(m->window(1)->geometry(), m_w->playPanel()->rect());
}

void TrendWindowsTest::closeAllKeepsTheNumbering() {
    m_w = makeWindow(300);
    TTrendWindowManager* m = manager();
    for (int i = 0; i < 3; ++i) m->NewTrendWin();
    QPointer<TfrmMain2> one = m->window(1);
    whenShown<cf::Tfmmsg>([](cf::Tfmmsg* box) {
        QCOMPARE(box->lblmsg->text(), QStringLiteral("确定要关闭所有趋势窗口吗？"));
        box->btnok->click();
    });
    m->popwin->findChild<QAction*>("N8")->trigger();
    // Closing all deletes the windows at once here, so no wait is needed.
    QVERIFY(one.isNull());
    QVERIFY(m->SLWin.empty());
    TfrmMain2* four = m->NewTrendWin();
    // The window count is not reset by closing all, so numbering continues at 4.
    QCOMPARE(four->Tag, 4);
    QCOMPARE(four->objectName(), QStringLiteral("fmaink4"));
    QCOMPARE(four->windowTitle(), QStringLiteral("窗口-4"));
}

void TrendWindowsTest::listCaptionsAreCut() {
    QCOMPARE(TTrendWindowManager::listCaption(QStringLiteral("窗口-1")), QStringLiteral("窗口-1"));
    const QString long21 = QStringLiteral("三星 后三 直选 一二三四五六七八九十一二");
    QCOMPARE(long21.size(), 21);
    // Captions longer than 20 characters keep the first 20 and get "..." appended. A 20-character
    // caption stays unchanged.
    QCOMPARE(TTrendWindowManager::listCaption(long21), long21.left(20) + QStringLiteral("..."));
    QCOMPARE(TTrendWindowManager::listCaption(long21.left(20)), long21.left(20));

    m_w = makeWindow(300);
    TTrendWindowManager* m = manager();
    m->NewTrendWin()->setWindowTitle(long21);
    m->btnlistClick();
    QCOMPARE(m->PopWinlist->actions().size(), 1);
    QCOMPARE(m->PopWinlist->actions()[0]->text(), long21.left(20) + QStringLiteral("..."));
    // Closes the popup so it does not outlive the test.
    m->PopWinlist->close();
}

void TrendWindowsTest::keysPageAndZoom() {
    m_w = makeWindow();
    m_w->show();
    TfrmMain2* w = openWindow();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    const int perPage = w->page.DrawsPerPage();
    QVERIFY(perPage > 8);

    // Left selects an older draw (a higher index), and Right a newer one.
    QTest::keyClick(w, Qt::Key_Left);
    QCOMPARE(w->page.FDataIndex, 1);
    QTest::keyClick(w, Qt::Key_Right);
    QCOMPARE(w->page.FDataIndex, 0);
    QTest::keyClick(w, Qt::Key_Home);
    // Home selects the leftmost column of the page, which is perPage - 1 while the page starts at
    // 0.
    QCOMPARE(w->page.FDataIndex, perPage - 1);
    // One older from the leftmost column scrolls by exactly one.
    QTest::keyClick(w, Qt::Key_Left);
    QCOMPARE(w->page.FDataIndex, perPage);
    QCOMPARE(w->page.FPageStart, 1);
    QTest::keyClick(w, Qt::Key_End);
    QCOMPARE(w->page.FDataIndex, 1);
    // Ctrl+Left jumps perPage / 8 draws. Ctrl+Right jumps back by the same amount.
    QTest::keyClick(w, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(w->page.FDataIndex, 1 + perPage / 8);
    QTest::keyClick(w, Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(w->page.FDataIndex, 1);
    // Ctrl+Home and Shift+Left do nothing.
    QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(w->page.FDataIndex, 1);
    QCOMPARE(w->page.FPageStart, 1);
    QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w->page.FDataIndex, 0);
    QCOMPARE(w->page.FPageStart, 0);

    // Characters typed in the main window reach the active trend window.
    QCOMPARE(w->page.FUnitWidth, 4);
    m_w->activateWindow();
    // A character typed anywhere in the main window is forwarded to the active trend window. "+"
    // and "=" widen the columns by 2, and "-" narrows them by 2.
    QTest::keyClicks(m_w->tabs()->tabBar(), "+");
    QCOMPARE(w->page.FUnitWidth, 6);
    manager()->forwardKey(QStringLiteral("="));
    QCOMPARE(w->page.FUnitWidth, 8);
    manager()->forwardKey(QStringLiteral("-"));
    QCOMPARE(w->page.FUnitWidth, 6);

    // The labels of the top strip.
    auto click = [w](const char* name) { QTest::mouseClick(w->findChild<QLabel*>(name), Qt::LeftButton); };
    // Label1 steps one older, Label4 goes to the oldest of 3000 (index 2999), and Label3 returns
    // to the newest.
    click("Label1");
    QCOMPARE(w->page.FDataIndex, 1);
    click("Label4");
    QCOMPARE(w->page.FDataIndex, 2999);
    click("Label3");
    QCOMPARE(w->page.FDataIndex, 0);

    // A click on a column selects its draw.
    const int x = w->page.FUnitWidth * (w->page.DrawsPerPage() - 3) + 1;
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(x, TfrmMain2::kTopStrip + 40));
    QCOMPARE(w->page.FDataIndex, 2);
}

void TrendWindowsTest::refreshSelectsTheNewest() {
    m_w = makeWindow();
    m_w->show();
    TfrmMain2* w = openWindow();
    QTest::keyClick(w, Qt::Key_Left);
    QTest::keyClick(w, Qt::Key_Left);
    QCOMPARE(w->page.FDataIndex, 2);
    QSignalSpy refreshed(manager(), &TTrendWindowManager::windowsRefreshed);

    // A new draw arrives: every window rebuilds, the newest selected.
    m_w->his().MoveLast();
    // The new record takes the issue after the last one, so addHis accepts it.
    const std::string next = cf::nextIssue(std::string(m_w->his().getLast()->issue()));
    QVERIFY(m_w->his().addHis(next, "01234"));
    manager()->RefreshAllWin();
    QCOMPARE(refreshed.count(), 1);
    // The refresh moves the selection from 2 back to the newest draw and adds the new record.
    QCOMPARE(w->page.FDataIndex, 0);
    QCOMPARE(w->dataFile().RecordCount(), 3001);
    QCOMPARE(w->lblqs->text(), QString::fromStdString(next) + QStringLiteral(" 01234"));
}

void TrendWindowsTest::closeButtonOnlyHides() {
    m_w = makeWindow(300);
    TTrendWindowManager* m = manager();
    openWindow();
    m->ArrangeWin(2);
    TfrmMain2* w = m->window(1);
    QVERIFY(w->isWindow() && w->isVisible());
    // close() returns false because the close is refused. The window is only hidden and stays the
    // same entry in the list.
    QVERIFY(!w->close());  // the frame's close button
    QVERIFY(!w->isVisible());
    QCOMPARE(m->window(1), w);
    // The window list brings it back.
    m->btnlistClick();
    m->PopWinlist->actions().at(0)->trigger();
    m->PopWinlist->close();
    QVERIFY(w->isVisible());
    QTest::mouseClick(w->findChild<QLabel*>("Label7"), Qt::LeftButton);  // 隐藏
    QVERIFY(!w->isVisible());
    QCOMPARE(int(m->SLWin.size()), 1);
}

void TrendWindowsTest::copyNumbers() {
    m_w = makeWindow(300);
    TfrmMain2* w = manager()->NewTrendWin();
    // The single string "0358" is copied as is and counted as 4 numbers.
    w->SetShowData(1, 3, {"0358"}, false);
    clearTip();
    QTest::mouseClick(w->findChild<QLabel*>("Label8"), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0358"));
    QCOMPARE(tipText(), QStringLiteral("【 4 】注号码已复制！"));
    // Characters are counted, not bytes.
    w->SetShowData(1, 3, {"03中"}, false);
    clearTip();
    QTest::mouseClick(w->findChild<QLabel*>("Label8"), Qt::LeftButton);
    QCOMPARE(tipText(), QStringLiteral("【 3 】注号码已复制！"));

    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(std::to_string(10 + i));
    w->SetShowData(2, 1, twelve, false);
    w->popg->findChild<QAction*>("N3")->trigger();
    // The menu copy joins the twelve numbers with single spaces and no trailing space.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10 11 12 13 14 15 16 17 18 19 20 21"));
    QCOMPARE(tipText(), QStringLiteral("【 12 】注号码已复制！"));
}

void TrendWindowsTest::switchesFollowSettingsAndMenus() {
    {
        // Scoped, so the settings are saved and released before the window reads them. With showzb
        // "0", N15 starts unchecked and ShowAxisLines starts false.
        cf::TMyPara p(m_dir->path());
        p.SetPara("showzb", "0");
        p.Save();
    }
    m_w = makeWindow(300);
    TTrendWindowManager* m = manager();
    TfrmMain2* w = m->NewTrendWin();
    QVERIFY(w->N14->isChecked());
    QVERIFY(!w->N15->isChecked());
    QVERIFY(m->switches.ShowAvgLines && !m->switches.ShowAxisLines);
    // A menu click changes the shared switch and only its own check mark.
    TfrmMain2* two = m->NewTrendWin();
    two->N14->trigger();
    QVERIFY(!m->switches.ShowAvgLines);
    QVERIFY(w->N14->isChecked());
    // Each window keeps its own check mark, while the switch itself lives in the manager and is
    // shared.
    QVERIFY(!two->N14->isChecked());
}

void TrendWindowsTest::switchesShowInEveryWindowAtItsNextPaint() {
    m_w = makeWindow(600);
    m_w->show();
    TTrendWindowManager* m = manager();
    TfrmMain2* one = openWindow();
    TfrmMain2* two = openWindow(true);
    // Counts pixels inside the candle area whose RGB equals the guide colour. The alpha byte is
    // masked off.
    auto guidePixels = [](TfrmMain2* w) {
        const QImage img = w->chart()->grab().toImage();
        const cf::TRectI r = w->chart()->layout().CandleRect();
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += (img.pixel(x, y) & 0xFFFFFF) == cf::trendrgb::kGuide;
        return n;
    };
    QVERIFY(guidePixels(one) > 0);
    // "显示坐标线" off in window 2: window 1 keeps its check mark, but its
    // next paint has no guide lines either.
    two->N15->trigger();
    QVERIFY(!m->switches.ShowAxisLines);
    QVERIFY(one->N15->isChecked());
    QCOMPARE(guidePixels(two), 0);
    // Window 1's check mark stays on, but it paints from the shared switch.
    QCOMPARE(guidePixels(one), 0);
    two->N15->trigger();
    QVERIFY(guidePixels(one) > 0);
}

void TrendWindowsTest::layoutsKeepFramesOnTheScreenAndApart() {
    // The frames are the platform's: the offscreen platform draws a thin
    // one; under a window manager (QT_QPA_PLATFORM=xcb) they are real.
    m_w = makeWindow(300);
    m_w->show();
    TTrendWindowManager* m = manager();
    openWindow();
    // Six more windows, each with data, make seven in total.
    for (int i = 0; i < 6; ++i) m->NewTrendWin()->SetShowData(2, 2, {"13", "23"}, false);
    const QRect area = m_w->screen()->availableGeometry();
    const std::vector<TfrmMain2*> wins(m->SLWin.begin(), m->SLWin.end());
    // The distance from the frame's top to the client area's top. It is positive only when a title
    // bar is actually drawn.
    auto titleHeight = [](TfrmMain2* w) { return w->geometry().y() - w->frameGeometry().y(); };
    // Every frame drawn, on the screen, none over another.
    auto tiled = [&] {
        for (std::size_t i = 0; i < wins.size(); ++i) {
            const QRect f = wins[i]->frameGeometry();
            if (titleHeight(wins[i]) <= 0 || !area.contains(f)) return false;
            for (std::size_t j = 0; j < i; ++j)
                if (f.intersects(wins[j]->frameGeometry())) return false;
        }
        return true;
    };
    // Every frame on the screen, each below the title bar of the one before.
    auto floating = [&] {
        for (std::size_t i = 0; i < wins.size(); ++i) {
            const QRect f = wins[i]->frameGeometry();
            if (titleHeight(wins[i]) <= 0 || !area.contains(f)) return false;
            if (i > 0 && f.top() < wins[i - 1]->frameGeometry().top() + titleHeight(wins[i - 1])) return false;
        }
        return true;
    };
    m->ArrangeWin(1);
    // Frames are moved by the window system on its own schedule, so each layout is polled for up
    // to 5 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(tiled(), 5000);
    shootScreen(QStringLiteral("desktop-tiled.png"));
    // Seven windows: the seventh in a third row, not below the screen.
    QCOMPARE(wins[6]->frameGeometry().left(), area.left());
    QVERIFY(wins[6]->frameGeometry().top() > wins[3]->frameGeometry().top());

    m->ArrangeWin(2);
    QTRY_VERIFY_WITH_TIMEOUT(floating(), 5000);
    shootScreen(QStringLiteral("desktop-floating.png"));
    // And tiled again from floating, the frames known.
    m->ArrangeWin(1);
    QTRY_VERIFY_WITH_TIMEOUT(tiled(), 5000);
}

void TrendWindowsTest::narrowWindowKeepsCopyVisible() {
    m_w = makeWindow(300);
    m_w->show();
    TfrmMain2* w = openWindow();
    manager()->ArrangeWin(2);
    QTRY_VERIFY(w->windowHandle()->isExposed());
    QCoreApplication::processEvents();
    auto* copy = w->findChild<QLabel*>("Label8");
    auto* menu = w->findChild<QWidget*>("Panel2");
    // At every width the copy label stays inside the window, off the menu panel and visible.
    for (int width : {614, 426, 341, 240, 160}) {
        w->resize(width, 400);
        QTRY_COMPARE(w->width(), width);
        const QRect c = copy->geometry();
        QVERIFY2(w->rect().contains(c), qPrintable(QString::number(width)));
        QVERIFY2(!c.intersects(menu->geometry()), qPrintable(QString::number(width)));
        QVERIFY(copy->isVisible());
        if (width < 240) continue;  // narrower, it may lie over the draw's number
        for (QLabel* other : {w->lbltitle, w->lblqs, w->lblwj})
            QVERIFY2(!c.intersects(other->geometry()), qPrintable(QStringLiteral("%1 %2").arg(width).arg(other->objectName())));
        // The information line gives way, cut short.
        QVERIFY(w->lblwj->geometry().right() < width);
        // Below 614 pixels the information line is cut and ends with an ellipsis (U+2026).
        if (width < 614) QVERIFY(w->lblwj->text().endsWith(QChar(0x2026)));
        shoot(w, QStringLiteral("trend-%1.png").arg(width));
    }
    QTest::mouseClick(copy, Qt::LeftButton);
    // 125 three-character numbers, each followed by a separator except the last, give 125 × 4 - 1
    // = 499 characters.
    QCOMPARE(QApplication::clipboard()->text().size(), 125 * 4 - 1);
}

void TrendWindowsTest::smallestMainWindowKeepsTheHeaderApart() {
    m_w = makeWindow(300);
    m_w->resize(m_w->minimumSize());
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    m_w->features()->findChild<cf::TDrawHeaderController*>()->ShowLatest();
    // Three rounds of event processing let the header's layout settle after ShowLatest fills it.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCOMPARE(m_w->size(), m_w->minimumSize());

    QWidget* header = m_w->region(cf::IClientContext::Region::DrawHeader);
    // Maps each widget into main-window coordinates, so rectangles from different parents can be
    // compared.
    auto box = [this](const QWidget* w) { return QRect(w->mapTo(m_w.get(), QPoint(0, 0)), w->size()); };
    const QRect place = box(header);
    QVERIFY(!place.intersects(box(m_w->region(cf::IClientContext::Region::UserPanel))));
    std::vector<QWidget*> parts;
    for (const char* name : {"txtqs", "lblball1", "lblball2", "lblball3", "lblball4", "lblball5", "btnspre",
                             "btnsnext", "btncurqs", "btninput"}) {
        auto* w = header->findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(w && w->isVisible(), name);
        parts.push_back(w);
    }
    shoot(m_w.get(), QStringLiteral("main-smallest.png"));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const QRect r = box(parts[i]);
        QVERIFY2(place.contains(r), qPrintable(parts[i]->objectName()));
        for (std::size_t j = 0; j < i; ++j)
            QVERIFY2(!r.intersects(box(parts[j])),
                     qPrintable(parts[i]->objectName() + QStringLiteral(" over ") + parts[j]->objectName()));
    }
    // The issue is shown whole.
    auto* issue = header->findChild<QLabel*>(QStringLiteral("txtqs"));
    QVERIFY(issue->fontMetrics().horizontalAdvance(issue->text()) <= issue->contentsRect().width());
}

void TrendWindowsTest::picturesAndDataLeaveTheWindow() {
    m_w = makeWindow();
    m_tip = std::make_unique<cf::Tfmtipinfo>(m_w.get());
    m_w->resize(1024, 750);
    m_w->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    TfrmMain2* w = openWindow();
    QCoreApplication::processEvents();
    QStringList suggested;
    QString answer;
    // Replaces the save dialog: records the suggested name and returns answer, which is set before
    // each trigger.
    w->setSavePathAsker([&](QWidget*, const QString& name, const QString&) {
        suggested << name;
        return answer;
    });
    auto trigger = [&](const char* name) { w->popg->findChild<QAction*>(QLatin1String(name))->trigger(); };
    // The issue is the first space-separated word of the label.
    const QString issue = w->lblqs->text().section(QLatin1Char(' '), 0, 0);

    // The saved picture is the window's drawing, pixel for pixel.
    answer = QString::fromStdString((m_dir->path() / "图.png").string());
    trigger("NSavePic");
    const QImage saved(answer);
    const QImage shown = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.size(), shown.size());
    // Both images are converted to ARGB32 so the comparison looks at pixels, not at formats.
    QCOMPARE(saved.convertToFormat(QImage::Format_ARGB32), shown);
    QCOMPARE(suggested.last(), QStringLiteral("三星 后三 号码： 000 001 %1.png").arg(issue));
    // The clipboard gets the same picture.
    trigger("NCopyPic");
    QCOMPARE(QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32), shown);
    QCOMPARE(tipText(), QStringLiteral("图片已复制！"));

    // The data: what chengfeng-cli prints for the same selection, byte for
    // byte, and the values read back to the JSON's floats.
    answer = QString::fromStdString((m_dir->path() / "data.csv").string());
    trigger("NExport");
    QCOMPARE(suggested.last(), QStringLiteral("三星 后三 号码： 000 001 %1.csv").arg(issue));
    const QString title = w->title();
    w->setTitle(QStringLiteral("a:b/c\\d*e?"));
    // Each of ":", "/", "\\", "*" and "?" becomes "_", so "a:b/c\\d*e?" becomes "a_b_c_d_e_".
    QCOMPARE(w->suggestedFileName(QStringLiteral("csv")), QStringLiteral("a_b_c_d_e_ %1.csv").arg(issue));
    w->setTitle(title);
    const std::string csv = m_dir->read("data.csv");
    // The CSV must start with the UTF-8 byte order mark.
    QVERIFY(csv.rfind("\xEF\xBB\xBF", 0) == 0);
    std::string numbers;
    for (const std::string& n : w->PagePara.data) numbers += n + " ";
    auto cli = [&](const QStringList& extra) {
        QProcess p;
        // The command-line tool is taken from CF_BIN_DIR and given the same directory, stars, way
        // and numbers as the window.
        p.start(qEnvironmentVariable("CF_BIN_DIR") + QStringLiteral("/chengfeng-cli"),
                QStringList{QStringLiteral("--dir"), QString::fromStdString(m_dir->path().string()),
                            QStringLiteral("series"), QStringLiteral("--kind"), QStringLiteral("number"),
                            QStringLiteral("--stars"), QStringLiteral("3"), QStringLiteral("--way"), QStringLiteral("3"),
                            QStringLiteral("--numbers"), QString::fromStdString(numbers)} +
                    extra);
        p.waitForFinished(30000);
        return p.readAllStandardOutput().toStdString();
    };
    QCOMPARE(cli({QStringLiteral("--format"), QStringLiteral("csv")}), csv);
    const auto json = nlohmann::json::parse(cli({QStringLiteral("--indicators")}));
    std::istringstream in(csv);
    std::string line;
    // getline strips only the newline, so the blank CRLF line ending the header block reads as
    // "\r".
    while (std::getline(in, line) && line != "\r") {
    }
    std::getline(in, line);  // the column names
    QVERIFY(line.rfind("期号,开奖号码,开盘,最高,最低,收盘,MA5,", 0) == 0);
    std::size_t row = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        // Drops the trailing "\r" before splitting the row on commas.
        std::stringstream cells(line.substr(0, line.size() - 1));
        for (std::string c; std::getline(cells, c, ',');) f.push_back(c);
        // Each row has 14 columns: issue, number, 4 price values, 6 MA and 2 RSI.
        QCOMPARE(f.size(), std::size_t(14));
        const auto& rec = json["records"][row];
        QCOMPARE(std::stoll(f[0]), rec["Issue"].get<long long>());
        const float want[] = {rec["Open"].get<float>(), rec["High"].get<float>(), rec["Low"].get<float>(),
                              rec["Close"].get<float>()};
        // Both sides are compared as floats, so text rounding in the CSV must still read back to
        // the JSON's values.
        for (int k = 0; k < 4; ++k) QCOMPARE(std::strtof(f[std::size_t(2 + k)].c_str(), nullptr), want[k]);
        for (int k = 0; k < 6; ++k)
            QCOMPARE(std::strtof(f[std::size_t(6 + k)].c_str(), nullptr), json["MA"][std::size_t(k)][row].get<float>());
        for (int k = 0; k < 2; ++k)
            QCOMPARE(std::strtof(f[std::size_t(12 + k)].c_str(), nullptr), json["RSI"][std::size_t(k)][row].get<float>());
        ++row;
    }
    QCOMPARE(row, json["records"].size());
    QCOMPARE(int(row), w->dataFile().RecordCount());

    // A file that cannot be written says so and leaves nothing behind.
    int boxes = 0;
    // boxes counts the message boxes answered, which proves that exactly one error box was shown.
    whenShown<cf::Tfmmsg>([](cf::Tfmmsg* box) { box->btnok->click(); }, &boxes);
    // The directory "missing" does not exist, so the write fails and exportData returns false.
    QVERIFY(!w->exportData(QString::fromStdString((m_dir->path() / "missing" / "x.csv").string())));
    QCOMPARE(boxes, 1);
}

int main(int argc, char** argv) {
    cf::TApplication app(argc, argv);
    // Without this, hiding or closing the last visible window during a test would quit the
    // application.
    QApplication::setQuitOnLastWindowClosed(false);
    cf::applySkin(app);
    TrendWindowsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "TrendWindowsTest.moc"
