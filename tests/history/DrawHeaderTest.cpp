// The draw header in the main window: navigation and repeat markers, the
// road of a new draw, the manual entry and the history tab.

#include "TempDir.h"
#include "history/DrawNavigation.h"
#include "history/HisManager.h"
#include "history/Timetable.h"
#include "history/ui/DrawHeaderController.h"
#include "history/ui/ManualEntryDialog.h"
#include "platform/MediaCommand.h"
#include "shell/dialogs/ui/ErrorReport.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/dialogs/ui/TipInfo.h"
#include "shell/clock/ui/ClockController.h"
#include "shell/sound/ui/SoundController.h"
#include "app/ui/ClientFeatures.h"
#include "app/ui/MainWindow.h"
#include "shell/windows/ui/TrendWindowManager.h"
#include "stats/ui/ReminderController.h"
#include "../shell/ShellTestUtil.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using cf::TDrawHeaderController;
using cf::Tfmshmain;

namespace {

// Records the player's commands; every one succeeds.
class RecordingDevice : public cf::IMediaCommands {
public:
    // The vector belongs to the fixture. makeWindow hands this device to the sound controller, and
    // cleanup drops the window before the fixture goes away.
    explicit RecordingDevice(std::vector<std::string>* sent) : m_sent(sent) {}
    // Appends each command in the order sent and answers Ok with an empty reply. Tests can then
    // check the exact open, stop and play sequence without a real player.
    int sendCommand(std::string_view command, std::string& reply) override {
        m_sent->emplace_back(command);
        reply.clear();
        return cf::mci::Ok;
    }

private:
    std::vector<std::string>* m_sent;
};

// Pointers to literals or to strings the caller keeps alive. makeWindow copies them into the
// history file at once.
struct Draw {
    const char* issue;
    const char* number;
};

// The n issues of the timetable up to 2019-02-11 23:50, oldest first.
std::vector<std::string> issuesUpTo(int n) {
    using namespace std::chrono;
    // The day number times 86400, plus 23 hours 50 minutes (85800 seconds), gives the seconds
    // value pastIssues counts back from.
    const std::int64_t day = sys_days{2019y / February / 11d}.time_since_epoch().count();
    return cf::pastIssues(n, day * 86400 + (23 * 60 + 50) * 60);
}

}  // namespace

// Qt runs init before and cleanup after each private slot. Every test therefore gets a fresh
// directory, an empty command log and report list, and builds its own window through makeWindow.
class DrawHeaderTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void navigationAndMarkers();
    void sameIssueTwiceChangesNothing();
    void newDrawTakesEveryStep();
    void refusedDrawIsShownAndAnnounced();
    void manualEntryChecksAndAdds();
    void manualEntryProposesTodayWithoutHistory();
    void manualEntryRefusedIsNotAnnounced();
    void historyTabListsTheNewest();

private:
    void makeWindow(const std::vector<Draw>& draws);
    template <typename T>
    T* feature() {
        return m_w->features()->findChild<T*>();
    }
    // Finds a feature's timer by object name, or null if no child has that name.
    QTimer* timer(const char* name) { return m_w->features()->findChild<QTimer*>(QLatin1String(name)); }
    TDrawHeaderController* header() { return feature<TDrawHeaderController>(); }
    // The issue label shows the issue followed by the 期： suffix, or nothing before the history is
    // taken over.
    QString shownIssue() { return header()->txtqs->text(); }
    QString markers();

    // Held by pointer so init can make a new directory for each test, and cleanup can drop it
    // last, after the window that works in it.
    std::unique_ptr<cf::test::TempDir> m_dir;
    std::unique_ptr<Tfmshmain> m_w;
    std::unique_ptr<cf::Tfmtipinfo> m_tip;
    // Commands the RecordingDevice received, in order. It is cleared in init and by tests just
    // before the step they examine.
    std::vector<std::string> m_sent;
    // Filled by the reporter installed in init. Tests expect it to stay empty when nothing goes
    // wrong.
    QStringList m_reports;
};

void DrawHeaderTest::init() {
    m_dir = std::make_unique<cf::test::TempDir>();
    m_sent.clear();
    m_reports.clear();
    // Error reports land in m_reports instead of a dialog. The lambda captures this, so cleanup
    // must remove the reporter.
    cf::setErrorReporter([this](const QString& t) { m_reports << t; });
}

// The window goes first, then the tip window, then the reporter that points back at this fixture,
// and the directory the window used goes last.
void DrawHeaderTest::cleanup() {
    m_w.reset();
    m_tip.reset();
    cf::setErrorReporter({});
    m_dir.reset();
}

// Any draws are written to Data.db through a separate THisManager, so the window starts from a
// saved file. With no draws, no file is written at all.
void DrawHeaderTest::makeWindow(const std::vector<Draw>& draws) {
    if (!draws.empty()) {
        cf::THisManager his(m_dir->path());
        // QVERIFY returns from makeWindow at the first refused draw, leaving m_w unset.
        for (const Draw& d : draws) QVERIFY(his.addHis(d.issue, d.number));
        his.Save();
    }
    m_w = std::make_unique<Tfmshmain>(m_dir->path());
    // A no-op quit function, so nothing the window does on quitting has any effect during a test.
    m_w->setQuitFunction([] {});
    m_w->setFeatures(cf::createClientFeatures(*m_w));
    m_tip = std::make_unique<cf::Tfmtipinfo>(m_w.get());
    // The real player is swapped for RecordingDevice, so every sound command lands in m_sent.
    feature<cf::TSoundController>()->setMediaDevice(std::make_unique<RecordingDevice>(&m_sent));
}

// "x" under a digit that repeats, "." elsewhere.
QString DrawHeaderTest::markers() {
    QString out;
    // isVisibleTo the parent ignores whether the window itself is shown, so markers read the same
    // before and after show(). For example, visible second and fifth labels give .x..x.
    for (QLabel* m : header()->imgh) out += m->isVisibleTo(m->parentWidget()) ? QLatin1Char('x') : QLatin1Char('.');
    return out;
}

void DrawHeaderTest::navigationAndMarkers() {
    makeWindow({{"20190211001", "12345"}, {"20190211002", "12999"}, {"20190211003", "02349"}});
    m_w->show();
    TDrawHeaderController* h = header();
    // Nothing shown before the history is taken over.
    QCOMPARE(shownIssue(), QString());
    QCOMPARE(h->txthm->text(), QStringLiteral("获取中..."));
    QCOMPARE(markers(), QStringLiteral("....."));
    QVERIFY(!timer("tmrjs")->isActive());
    QCOMPARE(h->btnspre->toolTip(), QStringLiteral("上一期"));
    QCOMPARE(h->btnsnext->toolTip(), QStringLiteral("下一期"));
    QCOMPARE(h->btncurqs->toolTip(), QStringLiteral("最新期数"));
    QCOMPARE(h->btninput->toolTip(), QStringLiteral("手动输入"));

    // ShowLatest takes the history over: the newest draw is shown and both timers start.
    h->ShowLatest();
    QCOMPARE(shownIssue(), QStringLiteral("20190211003期："));
    QCOMPARE(h->txthm->text(), QStringLiteral("02349"));
    QCOMPARE(markers(), QStringLiteral("....."));  // nothing shown before to compare with
    QVERIFY(timer("tmrjs")->isActive());
    QVERIFY(timer("tmrtx")->isActive());

    // At the newest, "下一期" keeps it.
    h->btnsnext->click();
    // ihisindex is the offset from the newest. It is already 0 here, so the step changes nothing.
    QCOMPARE(h->ihisindex, 0);
    QCOMPARE(shownIssue(), QStringLiteral("20190211003期："));

    struct Step {
        QToolButton* button;
        int offset;
        const char* issue;
        const char* marks;
    };
    // Each click is checked for offset, issue and markers. Markers compare the digits shown before
    // the click with those after, position by position: 02349 to 12999 shares the second and fifth
    // digits, giving .x..x. A click that does not move keeps the previous markers, xx..., instead
    // of comparing 12345 with itself.
    for (const Step s : {Step{h->btnspre, 1, "20190211002", ".x..x"},   // 02349 -> 12999
                         Step{h->btnspre, 2, "20190211001", "xx..."},   // 12999 -> 12345
                         Step{h->btnspre, 2, "20190211001", "xx..."},   // the oldest stays
                         Step{h->btnsnext, 1, "20190211002", "xx..."},  // 12345 -> 12999
                         Step{h->btncurqs, 0, "20190211003", ".x..x"}}) {
        s.button->click();
        QCOMPARE(h->ihisindex, s.offset);
        QCOMPARE(shownIssue(), QString::fromLatin1(s.issue) + QStringLiteral("期："));
        QCOMPARE(markers(), QString::fromLatin1(s.marks));
    }
    // The digits are drawn as balls.
    QCOMPARE(m_w->findChild<QLabel*>("lblball2")->text(), QStringLiteral("2"));
    QVERIFY(m_reports.isEmpty());
}

// The window is never shown here, yet the buttons still step the header.
void DrawHeaderTest::sameIssueTwiceChangesNothing() {
    makeWindow({{"20190211001", "12345"}, {"20190211002", "12999"}});
    TDrawHeaderController* h = header();
    // Stepping back and then to the newest leaves the 12345 to 12999 comparison, xx..., as a known
    // state to check against.
    h->btnspre->click();
    h->btncurqs->click();
    QCOMPARE(markers(), QStringLiteral("xx..."));
    // The reminder timer is stopped and tmrjsTag set by hand. ShowDraw for the same issue must
    // leave the timer stopped and put the tag back to 0.
    timer("tmrtx")->stop();
    auto* clock = feature<cf::TClockController>();
    clock->tmrjsTag = 1;

    // The same issue again, even with other digits: only the drawing state ends.
    h->ShowDraw("20190211002", "00000");
    QCOMPARE(h->txthm->text(), QStringLiteral("12999"));
    QCOMPARE(markers(), QStringLiteral("xx..."));
    QVERIFY(!timer("tmrtx")->isActive());
    QCOMPARE(clock->tmrjsTag, 0);
}

void DrawHeaderTest::newDrawTakesEveryStep() {
    // Forty timetable issues, all drawn as 55555.
    const std::vector<std::string> keep = issuesUpTo(40);
    std::vector<Draw> draws;
    // The c_str pointers stay valid because keep outlives makeWindow.
    for (const std::string& i : keep) draws.push_back({i.c_str(), "55555"});
    makeWindow(draws);
    m_w->show();
    // Index 2 is the history tab. Choosing it now creates lbhis, so the tree exists before the new
    // draw arrives.
    m_w->tabs()->setCurrentIndex(2);
    auto* lbhis = m_w->findChild<QTreeWidget*>("lbhis");
    QCOMPARE(lbhis->topLevelItemCount(), 40);
    // Counts windowsRefreshed emissions, which addQs must cause exactly once.
    QSignalSpy refreshed(feature<cf::TTrendWindowManager>(), &cf::TTrendWindowManager::windowsRefreshed);

    const std::string next = cf::nextIssue(keep.back());
    // addQs stores and saves the draw, shows it, starts both timers, refreshes the trend windows
    // and plays a sound.
    header()->addQs(next, "01234");
    // Stored and saved.
    QCOMPARE(m_w->his().getCount(), 41);
    // A second manager on the same directory shows that the draw reached the file, not only the
    // window's memory.
    cf::THisManager onDisk(m_dir->path());
    onDisk.LoadHis();
    QCOMPARE(onDisk.getCount(), 41);
    QCOMPARE(std::string(onDisk.getLast()->issue()), next);
    // Shown, the countdown and the reminder scan running.
    QCOMPARE(shownIssue(), QString::fromStdString(next) + QStringLiteral("期："));
    QVERIFY(timer("tmrjs")->isActive());
    QVERIFY(timer("tmrtx")->isActive());
    // The trend windows rebuilt, and with them the history tab.
    QCOMPARE(refreshed.count(), 1);
    QCOMPARE(lbhis->topLevelItemCount(), 41);
    QCOMPARE(lbhis->topLevelItem(0)->text(0), QStringLiteral("01234"));
    QCOMPARE(lbhis->topLevelItem(0)->text(1), QString::fromStdString(next));
    // Sound 1 from the program directory.
    const std::string file = (m_dir->path() / "data" / "1.mp3").string();
    QVERIFY(!m_sent.empty());
    QCOMPARE(QString::fromStdString(m_sent.back()), QStringLiteral("play mysound"));
    QVERIFY(std::find(m_sent.begin(), m_sent.end(), "open \"" + file + "\" alias mysound") != m_sent.end());

    // A second draw at once: its sound stops and replaces the first.
    m_sent.clear();
    // A draw arriving while the first sound plays sends stop mysound before its own commands and
    // still ends with play.
    header()->addQs(cf::nextIssue(next), "98765");
    QCOMPARE(QString::fromStdString(m_sent.front()), QStringLiteral("stop mysound"));
    QCOMPARE(QString::fromStdString(m_sent.back()), QStringLiteral("play mysound"));

    // With sound off not a single command reaches the player.
    feature<cf::TSoundController>()->toggle();
    m_sent.clear();
    header()->addQs(cf::nextIssue(cf::nextIssue(next)), "11111");
    // The draw is still stored without sound: 40 plus the three added.
    QCOMPARE(m_w->his().getCount(), 43);
    QVERIFY(m_sent.empty());
    QVERIFY(m_reports.isEmpty());
}

void DrawHeaderTest::refusedDrawIsShownAndAnnounced() {
    makeWindow({{"20190211001", "12345"}, {"20190211002", "12999"}});
    // The file's bytes before the refused draw, compared byte for byte afterwards.
    const std::string before = m_dir->read("Data.db");
    QSignalSpy refreshed(feature<cf::TTrendWindowManager>(), &cf::TTrendWindowManager::windowsRefreshed);
    // The history refuses it, yet the header shows it, the windows refresh once and a sound is
    // sent. A pushed draw is announced even when it is not stored.
    header()->addQs("20190211001", "77777");  // not newer than the newest
    QCOMPARE(m_w->his().getCount(), 2);
    QCOMPARE(m_dir->read("Data.db"), before);
    QCOMPARE(shownIssue(), QStringLiteral("20190211001期："));
    QCOMPARE(header()->txthm->text(), QStringLiteral("77777"));
    QCOMPARE(refreshed.count(), 1);
    QVERIFY(!m_sent.empty());
}

void DrawHeaderTest::manualEntryChecksAndAdds() {
    // Sequence 120 is the last of a day, so the dialog proposes the next day's 001.
    makeWindow({{"20190211119", "12345"}, {"20190211120", "12999"}});
    m_w->show();
    TDrawHeaderController* h = header();
    h->btninput->click();
    // QPointer becomes null once the dialog is deleted, which QTRY_VERIFY waits for below.
    QPointer<cf::Tfmadd> dlg = h->manualEntry();
    QVERIFY(dlg && dlg->isVisible());
    QCOMPARE(dlg->size(), QSize(336, 174));
    QVERIFY(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(dlg->windowTitle(), QStringLiteral("乘风趋势 - 手动输入"));
    QCOMPARE(dlg->txtqs->text(), QStringLiteral("20190212001"));
    QVERIFY(dlg->txtqs->isReadOnly());
    QCOMPARE(dlg->lblwarn->text(), QStringLiteral("请确认输入的正确性，一经输入无法修改"));

    // Bad numbers: a message each, the dialog stays with the focus in the box.
    struct Bad {
        const char* typed;
        const char* message;
    };
    // Empty input counts as not digits, and length is checked only for digit-only input.
    for (const Bad b : {Bad{"", "号码只能是数字！"},
                        {"0123", "号码长度不正确！"},
                        {"01a34", "号码只能是数字！"},
                        {"012345", "号码长度不正确！"}}) {
        dlg->txthm->setText(QString::fromUtf8(b.typed));
        QString text, caption;
        int boxes = 0;
        // The handler reads the box's text and caption, checks its style and presses OK. boxes
        // lets the test confirm that exactly one box appeared.
        cf::test::whenShown<cf::Tfmmsg>(
            [&](cf::Tfmmsg* box) {
                text = box->lblmsg->text();
                caption = box->windowTitle();
                QCOMPARE(box->style(), 1);
                box->btnok->click();
            },
            &boxes);
        dlg->btnok->setFocus();  // as a mouse press on it would
        dlg->btnok->click();
        QCOMPARE(boxes, 1);
        QCOMPARE(text, QString::fromUtf8(b.message));
        QCOMPARE(caption, QStringLiteral("提示"));
        QVERIFY(dlg && dlg->isVisible());
        // Focus returns to the number box so the number can be typed again.
        QCOMPARE(dlg->focusWidget(), dlg->txthm);
        QCOMPARE(m_w->his().getCount(), 2);
    }

    // One dialog at a time: pressing again brings it forward with the issue.
    h->btninput->click();
    // A second press returns the same dialog object instead of opening another one.
    QCOMPARE(h->manualEntry(), dlg.data());

    // Surrounding spaces are trimmed, so 01234 is what gets stored.
    dlg->txthm->setText(QStringLiteral("  01234 "));
    // Cleared so the success text checked below can only come from this entry.
    m_tip->txtinfo->clear();
    dlg->btnok->click();
    QCOMPARE(m_w->his().getCount(), 3);
    QCOMPARE(std::string(m_w->his().getLast()->issue()), "20190212001");
    QCOMPARE(std::string(m_w->his().getLast()->number()), "01234");
    QCOMPARE(shownIssue(), QStringLiteral("20190212001期："));
    QCOMPARE(m_tip->txtinfo->text(), QStringLiteral("添加成功！"));
    QTRY_VERIFY(!dlg);  // closed and freed

    // The next one proposes the issue after it; "取 消" just closes.
    h->btninput->click();
    dlg = h->manualEntry();
    // The proposal follows the stored 20190212001.
    QCOMPARE(dlg->txtqs->text(), QStringLiteral("20190212002"));
    // btnexit closes the dialog without adding anything, so the count stays at three.
    dlg->btnexit->click();
    QTRY_VERIFY(!dlg);
    QCOMPARE(m_w->his().getCount(), 3);
}

void DrawHeaderTest::manualEntryRefusedIsNotAnnounced() {
    // 048 and 049 end the timetable's day, but the proposal does not roll over at 49.
    makeWindow({{"20190211048", "12345"}, {"20190211049", "12999"}});
    m_w->show();
    TDrawHeaderController* h = header();
    h->btninput->click();
    QPointer<cf::Tfmadd> dlg = h->manualEntry();
    // The day goes on past the timetable's 49 draws.
    QCOMPARE(dlg->txtqs->text(), QStringLiteral("20190211050"));
    // The service pushes that issue while the dialog is open: the proposal
    // follows.
    h->addQs("20190211050", "55555");
    // A pushed draw moves the open dialog's proposal on past it.
    QCOMPARE(dlg->txtqs->text(), QStringLiteral("20190211051"));

    // An issue the history refuses (here one set by hand in the dialog):
    // a message says so, nothing is shown, stored or announced.
    const std::string before = m_dir->read("Data.db");
    // The number of sound commands before the entry, so any new command would show.
    const std::size_t sounds = m_sent.size();
    // Forces the issue back to one that is not newer than the newest held.
    dlg->setIssue(QStringLiteral("20190211050"));
    dlg->txthm->setText(QStringLiteral("00000"));
    QString text;
    int boxes = 0;
    cf::test::whenShown<cf::Tfmmsg>(
        [&](cf::Tfmmsg* box) {
            text = box->lblmsg->text();
            box->btnok->click();
        },
        &boxes);
    m_tip->txtinfo->clear();
    dlg->btnok->click();
    // QTRY_COMPARE waits while the event loop runs, in case the box appears later.
    QTRY_COMPARE(boxes, 1);
    QCOMPARE(text, QStringLiteral("第 20190211050 期没有添加：历史记录中最新的一期已是第 20190211050 期。"));
    QVERIFY(m_tip->txtinfo->text().isEmpty());
    QCOMPARE(m_dir->read("Data.db"), before);
    // The header still shows the pushed 55555, not the refused 00000.
    QCOMPARE(header()->txthm->text(), QStringLiteral("55555"));
    QCOMPARE(m_sent.size(), sounds);
}

// The expected issue is computed by the same functions at test time, so the test holds on any day.
// With an empty newest, the proposal is the current day's 001.
void DrawHeaderTest::manualEntryProposesTodayWithoutHistory() {
    makeWindow({});
    header()->btninput->click();
    QCOMPARE(header()->manualEntry()->txtqs->text(),
             QString::fromStdString(cf::proposeNextIssue({}, cf::localDate(cf::localNowSeconds()))));
    QVERIFY(header()->manualEntry()->txtqs->text().endsWith(QStringLiteral("001")));
    // btnclose also closes and frees the dialog.
    header()->manualEntry()->btnclose->click();
    QTRY_VERIFY(!header()->manualEntry());
}

void DrawHeaderTest::historyTabListsTheNewest() {
    const std::vector<std::string> keep = issuesUpTo(530);
    std::vector<Draw> draws;
    // Odd indexes get 13579. Index 29 is odd, so the newest row shows 13579.
    for (std::size_t k = 0; k < 30; ++k) draws.push_back({keep[k].c_str(), k % 2 ? "13579" : "02468"});
    makeWindow(draws);
    // The page is made when it is first needed; choosing the tab makes it
    // and fills it, newest first.
    QVERIFY(!m_w->findChild<QTreeWidget*>("lbhis"));
    m_w->tabs()->setCurrentIndex(2);
    auto* lbhis = m_w->findChild<QTreeWidget*>("lbhis");
    QVERIFY(lbhis);
    QCOMPARE(lbhis->headerItem()->text(0), QStringLiteral("号码"));
    QCOMPARE(lbhis->headerItem()->text(1), QStringLiteral("期数"));
    QCOMPARE(lbhis->topLevelItemCount(), 30);
    QCOMPARE(lbhis->topLevelItem(0)->text(1), QString::fromStdString(keep[29]));
    QCOMPARE(lbhis->topLevelItem(0)->text(0), QStringLiteral("13579"));
    QCOMPARE(lbhis->topLevelItem(29)->text(1), QString::fromStdString(keep[0]));

    // More than 500 held: the 500 newest, after "刷新".
    for (std::size_t k = 30; k < keep.size(); ++k) QVERIFY(m_w->his().addHis(keep[k], "00000"));
    QCOMPARE(lbhis->topLevelItemCount(), 30);
    auto* button = m_w->findChild<QPushButton*>("Button1");
    QCOMPARE(button->text(), QStringLiteral("刷新"));
    QCOMPARE(button->toolTip(), QStringLiteral("刷新数据"));
    button->click();
    // 530 draws are held and 500 are listed: row 0 is keep[529] and row 499 is keep[30].
    QCOMPARE(lbhis->topLevelItemCount(), 500);
    QCOMPARE(lbhis->topLevelItem(0)->text(1), QString::fromStdString(keep.back()));
    QCOMPARE(lbhis->topLevelItem(499)->text(1), QString::fromStdString(keep[keep.size() - 500]));
    // No placeholder of the other statistics tabs on this one.
    for (QLabel* l : m_w->tabPage(2)->findChildren<QLabel*>()) QVERIFY(l->text() != QStringLiteral("暂无数据"));
}

// Supplies main, which runs every private slot of DrawHeaderTest with init and cleanup around
// each.
QTEST_MAIN(DrawHeaderTest)
#include "DrawHeaderTest.moc"
