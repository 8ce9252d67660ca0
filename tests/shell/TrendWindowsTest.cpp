// The trend windows and their manager inside the real main window.

#include "ShellTestUtil.h"
#include "TempDir.h"
#include "history/DemoHistory.h"
#include "history/HisManager.h"
#include "history/Timetable.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/dialogs/ui/TipInfo.h"
#include "shell/settings/MyPara.h"
#include "shell/ui/Application.h"
#include "shell/ui/ClientFeatures.h"
#include "shell/ui/MainWindow.h"
#include "shell/windows/ui/TrendWindowManager.h"
#include "trend/ui/TrendWindow.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using cf::TfrmMain2;
using cf::TTrendWindowManager;
using cf::test::whenShown;

class TrendWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startsWithOneLiveWindow();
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

private:
    std::unique_ptr<cf::Tfmshmain> makeWindow(int draws = 3000);
    TTrendWindowManager* manager() { return m_w->features()->findChild<TTrendWindowManager*>(); }
    QString tipText() { return cf::Tfmtipinfo::instance()->txtinfo->text(); }
    void clearTip() { cf::Tfmtipinfo::instance()->txtinfo->clear(); }

    std::unique_ptr<cf::test::TempDir> m_dir;
    std::unique_ptr<cf::Tfmshmain> m_w;
    std::unique_ptr<cf::Tfmtipinfo> m_tip;
};

void TrendWindowsTest::init() {
    m_dir = std::make_unique<cf::test::TempDir>();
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
    w->setQuitFunction([] {});
    w->setFeatures(cf::createClientFeatures(*w));
    m_tip = std::make_unique<cf::Tfmtipinfo>(w.get());
    return w;
}

void TrendWindowsTest::startsWithOneLiveWindow() {
    m_w = makeWindow();
    m_w->show();
    TTrendWindowManager* m = manager();
    QCOMPARE(int(m->SLWin.size()), 1);
    TfrmMain2* w = m->SLWin[0];
    QCOMPARE(w->objectName(), QStringLiteral("fmaink1"));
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
    QCOMPARE(w->lblqs->text(), QStringLiteral("%1 %2").arg(QString::fromLatin1(last->issue().data(), 11),
                                                           QString::fromLatin1(last->number().data(), 5)));
    QVERIFY2(w->lblwj->text().startsWith(QStringLiteral("| 理论概率：12.5%  万局：")), qPrintable(w->lblwj->text()));
    QVERIFY(w->lblwj->text().contains(QStringLiteral("最大遗漏：")));

    // Embedded windows follow the play panel.
    m_w->resize(1100, 780);
    QCoreApplication::processEvents();
    QCOMPARE(w->geometry(), m_w->playPanel()->rect());
}

void TrendWindowsTest::emptyListSaysSo() {
    m_w = makeWindow();
    TTrendWindowManager* m = manager();
    m->CloseAllWin();
    for (const char* button : {"btnlist", "btnnext", "btnpre"}) {
        clearTip();
        m_w->findChild<QToolButton*>(button)->click();
        QCOMPARE(tipText(), QStringLiteral("当前还没有趋势图窗口！"));
    }
}

void TrendWindowsTest::nextPreviousAndClosingOne() {
    m_w = makeWindow(300);
    TTrendWindowManager* m = manager();
    m->NewTrendWin();
    m->NewTrendWin();
    QCOMPARE(m->iMaxWinCount, 3);
    m->ActivateWin(m->window(3));
    QCOMPARE(m->iCursorWin, 3);

    clearTip();
    m->btnnextClick();
    QCOMPARE(tipText(), QStringLiteral("已到最后一个窗口！"));
    m->btnpreClick();
    QCOMPARE(m->iCursorWin, 2);
    QCOMPARE(m->iActiveWin, 2);

    // Window 2 closes itself ("关闭", confirmed).
    QPointer<TfrmMain2> two = m->window(2);
    whenShown<cf::Tfmmsg>([](cf::Tfmmsg* box) {
        QCOMPARE(box->lblmsg->text(), QStringLiteral("确定要关闭此趋势窗口吗？"));
        box->btnok->click();
    });
    two->popg->findChild<QAction*>("N1")->trigger();
    QTRY_VERIFY(two.isNull());
    QCOMPARE(int(m->SLWin.size()), 2);
    m->ActivateWin(m->window(1));
    m->btnnextClick();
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
    m->NewTrendWin();
    m->ArrangeWin(1);
    QCOMPARE(m->iCursorWin, 0);
    QVERIFY(m->window(1)->isWindow());
    QCOMPARE(m->window(1)->parentWidget(), m_w->playPanel());  // still owned by the panel
    const QRect screen = m_w->screen()->geometry();
    QCOMPARE(m->window(2)->geometry().size(), QSize(screen.width() / 3, (screen.height() - 30) / 2));
    QCOMPARE(m->iActiveWin, 2);  // the last one shown
    clearTip();
    m->btnpreClick();
    QCOMPARE(tipText(), QStringLiteral("已到最前一个窗口！"));
    m->btnnextClick();
    QCOMPARE(m->iCursorWin, 1);

    // A window made now starts embedded; embedding brings the others back.
    TfrmMain2* three = m->NewTrendWin();
    QVERIFY(!three->isWindow());
    m->ArrangeWin(0);
    QVERIFY(!m->window(1)->isWindow());
    QCOMPARE(m->window(1)->geometry(), m_w->playPanel()->rect());
}

void TrendWindowsTest::closeAllKeepsTheNumbering() {
    m_w = makeWindow(300);
    TTrendWindowManager* m = manager();
    m->NewTrendWin();
    m->NewTrendWin();
    QPointer<TfrmMain2> one = m->window(1);
    whenShown<cf::Tfmmsg>([](cf::Tfmmsg* box) {
        QCOMPARE(box->lblmsg->text(), QStringLiteral("确定要关闭所有趋势窗口吗？"));
        box->btnok->click();
    });
    m->popwin->findChild<QAction*>("N8")->trigger();
    QVERIFY(one.isNull());
    QVERIFY(m->SLWin.empty());
    TfrmMain2* four = m->NewTrendWin();
    QCOMPARE(four->Tag, 4);
    QCOMPARE(four->objectName(), QStringLiteral("fmaink4"));
    QCOMPARE(four->windowTitle(), QStringLiteral("窗口-4"));
}

void TrendWindowsTest::listCaptionsAreCut() {
    QCOMPARE(TTrendWindowManager::listCaption(QStringLiteral("窗口-1")), QStringLiteral("窗口-1"));
    const QString long21 = QStringLiteral("三星 后三 直选 一二三四五六七八九十一二");
    QCOMPARE(long21.size(), 21);
    QCOMPARE(TTrendWindowManager::listCaption(long21), long21.left(20) + QStringLiteral("..."));
    QCOMPARE(TTrendWindowManager::listCaption(long21.left(20)), long21.left(20));

    m_w = makeWindow(300);
    TTrendWindowManager* m = manager();
    m->window(1)->setWindowTitle(long21);
    m->btnlistClick();
    QCOMPARE(m->PopWinlist->actions().size(), 1);
    QCOMPARE(m->PopWinlist->actions()[0]->text(), long21.left(20) + QStringLiteral("..."));
    m->PopWinlist->close();
}

void TrendWindowsTest::keysPageAndZoom() {
    m_w = makeWindow();
    m_w->show();
    TfrmMain2* w = manager()->window(1);
    QVERIFY(QTest::qWaitForWindowExposed(m_w.get()));
    const int perPage = w->page.DrawsPerPage();
    QVERIFY(perPage > 8);

    QTest::keyClick(w, Qt::Key_Left);
    QCOMPARE(w->page.FDataIndex, 1);
    QTest::keyClick(w, Qt::Key_Right);
    QCOMPARE(w->page.FDataIndex, 0);
    QTest::keyClick(w, Qt::Key_Home);
    QCOMPARE(w->page.FDataIndex, perPage - 1);
    // One older from the leftmost column scrolls by exactly one.
    QTest::keyClick(w, Qt::Key_Left);
    QCOMPARE(w->page.FDataIndex, perPage);
    QCOMPARE(w->page.FPageStart, 1);
    QTest::keyClick(w, Qt::Key_End);
    QCOMPARE(w->page.FDataIndex, 1);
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
    QTest::keyClicks(m_w->tabs()->tabBar(), "+");
    QCOMPARE(w->page.FUnitWidth, 6);
    manager()->forwardKey(QStringLiteral("="));
    QCOMPARE(w->page.FUnitWidth, 8);
    manager()->forwardKey(QStringLiteral("-"));
    QCOMPARE(w->page.FUnitWidth, 6);

    // The labels of the top strip.
    auto click = [w](const char* name) { QTest::mouseClick(w->findChild<QLabel*>(name), Qt::LeftButton); };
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
    TfrmMain2* w = manager()->window(1);
    QTest::keyClick(w, Qt::Key_Left);
    QTest::keyClick(w, Qt::Key_Left);
    QCOMPARE(w->page.FDataIndex, 2);
    QSignalSpy refreshed(manager(), &TTrendWindowManager::windowsRefreshed);

    // A new draw arrives: every window rebuilds, the newest selected.
    m_w->his().MoveLast();
    const std::string next = cf::nextIssue(std::string(m_w->his().getLast()->issue()));
    QVERIFY(m_w->his().addHis(next, "01234"));
    manager()->RefreshAllWin();
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(w->page.FDataIndex, 0);
    QCOMPARE(w->dataFile().RecordCount(), 3001);
    QCOMPARE(w->lblqs->text(), QString::fromStdString(next) + QStringLiteral(" 01234"));
}

void TrendWindowsTest::closeButtonOnlyHides() {
    m_w = makeWindow(300);
    TTrendWindowManager* m = manager();
    m->ArrangeWin(2);
    TfrmMain2* w = m->window(1);
    QVERIFY(w->isWindow() && w->isVisible());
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
    TfrmMain2* w = manager()->window(1);
    w->SetShowData(1, 3, {"0358"}, false);
    clearTip();
    QTest::mouseClick(w->findChild<QLabel*>("Label8"), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0358"));
    QCOMPARE(tipText(), QStringLiteral("【 4 】注号码已复制！"));

    std::vector<std::string> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(std::to_string(10 + i));
    w->SetShowData(2, 1, twelve, false);
    w->popg->findChild<QAction*>("N3")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10 11 12 13 14 15 16 17 18 19 20 21"));
    QCOMPARE(tipText(), QStringLiteral("【 12 】注号码已复制！"));
}

void TrendWindowsTest::switchesFollowSettingsAndMenus() {
    {
        cf::TMyPara p(m_dir->path());
        p.SetPara("showzb", "0");
        p.Save();
    }
    m_w = makeWindow(300);
    TTrendWindowManager* m = manager();
    TfrmMain2* w = m->window(1);
    QVERIFY(w->N14->isChecked());
    QVERIFY(!w->N15->isChecked());
    QVERIFY(m->switches.ShowAvgLines && !m->switches.ShowAxisLines);
    // A menu click changes the shared switch and only its own check mark.
    TfrmMain2* two = m->NewTrendWin();
    two->N14->trigger();
    QVERIFY(!m->switches.ShowAvgLines);
    QVERIFY(w->N14->isChecked());
    QVERIFY(!two->N14->isChecked());
}

int main(int argc, char** argv) {
    cf::TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TrendWindowsTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "TrendWindowsTest.moc"
