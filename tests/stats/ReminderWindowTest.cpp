// The reminders in the client's main window: a shown draw arms the check,
// whose sound goes to the sound player and whose notice goes when the
// window is shown again; a row's double click runs the 1-star query.

#include "TempDir.h"
#include "history/HisManager.h"
#include "history/ui/DrawHeaderController.h"
#include "notice/ui/Riser.h"
#include "platform/MediaCommand.h"
#include "selection/ui/QueriesController.h"
#include "selection/ui/SelectionPanels.h"
#include "shell/dialogs/ui/ErrorReport.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/settings/MyPara.h"
#include "shell/sound/TcPlayer.h"
#include "shell/sound/ui/SoundController.h"
#include "app/ui/ClientFeatures.h"
#include "app/ui/MainWindow.h"
#include "shell/windows/ui/TrendWindowManager.h"
#include "stats/ui/ReminderController.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers each media command with Ok and an empty reply, only appending the command text to the
// given vector, so the test can see what the sound controller sent.
class RecordingDevice : public cf::IMediaCommands {
public:
    explicit RecordingDevice(std::vector<std::string>* sent) : m_sent(sent) {}
    int sendCommand(std::string_view command, std::string& reply) override {
        m_sent->emplace_back(command);
        reply.clear();
        return cf::mci::Ok;
    }

private:
    // Not owned; the vector must outlive the device, which the window holds until it is reset.
    std::vector<std::string>* m_sent;
};

}  // namespace

class ReminderWindowTest : public QObject {
    Q_OBJECT
private slots:
    void shownDrawRemindsWithNoticeAndSound();
};

void ReminderWindowTest::shownDrawRemindsWithNoticeAndSound() {
    QStringList reports;
    cf::setErrorReporter([&reports](const QString& t) { reports << t; });
    cf::test::TempDir dir;
    {
        cf::THisManager his(dir.path());
        // 万 shows only 1 and 2, 十 only 3: both have at least five cold digits.
        const char* numbers[] = {"10930", "21831", "12732", "23633", "14534", "25435", "16336", "27237", "18138", "29039"};
        for (int i = 0; i < 10; ++i)
            QVERIFY(his.addHis("20190211" + std::string(i < 9 ? "00" : "0") + std::to_string(i + 1), numbers[i]));
        his.Save();
        cf::TMyPara p(dir.path());
        p.Set(cf::settings::keys::autotx, true);
        p.Set(cf::settings::keys::txsound, true);
        p.Save();
    }
    auto w = std::make_unique<cf::Tfmshmain>(dir.path());
    w->setQuitFunction([] {});
    w->setFeatures(cf::createClientFeatures(*w));
    w->ensureTabPage(4);  // the reminder page is made when first needed
    std::vector<std::string> sent;
    // The device is swapped in before any draw is shown, so the reminder sound reaches the
    // recorder.
    w->features()->findChild<cf::TSoundController*>()->setMediaDevice(std::make_unique<RecordingDevice>(&sent));
    auto* rc = w->features()->findChild<cf::TReminderController*>();
    QVERIFY(rc->chktx->isChecked() && rc->chktxsound->isChecked());

    // Showing the latest draw arms the single-shot check; QTRY waits for its tick to fill the
    // list.
    w->features()->findChild<cf::TDrawHeaderController*>()->ShowLatest();
    QVERIFY(rc->tmrtx->isActive());
    QTRY_COMPARE(rc->listtx->topLevelItemCount(), 2);
    QCOMPARE(rc->listtx->topLevelItem(0)->text(1), QStringLiteral("0 3 4 5 6 7 8 9"));
    QCOMPARE(rc->listtx->topLevelItem(1)->text(1), QStringLiteral("0 1 2 4 5 6 7 8 9"));
    QVERIFY(cf::TfrmRiser::current());
    // The sound file for number 2 must appear inside some command, and the play command must be
    // sent as well.
    const std::string sound = cf::soundFile(dir.path(), 2).string();
    QVERIFY(std::any_of(sent.begin(), sent.end(),
                        [&sound](const std::string& c) { return c.find(sound) != std::string::npos; }));
    QVERIFY(std::any_of(sent.begin(), sent.end(), [](const std::string& c) { return c == "play mysound"; }));

    if (const QByteArray shots = qgetenv("CF_SHOT_DIR"); !shots.isEmpty()) {
        QTest::qWait(50);
        cf::TfrmRiser::current()->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/reminder-notice.png"));
        cf::applySkin(*qApp);
        w->tabs()->setCurrentIndex(4);
        w->show();  // activated, it closes the notice
        QTest::qWait(50);
        w->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/reminder-window.png"));
        // With the notice closed by the shown window, another check opens one again for the
        // ShowInstance step below.
        rc->tmrtxTimer();
    }

    // Showing the window again takes the notice away.
    w->ShowInstance();
    QVERIFY(!cf::TfrmRiser::current());

    // A double click on 十位 picks its cold digits in the 1-star panel and
    // runs its query.
    auto* queries = w->features()->findChild<cf::TQueriesController*>();
    queries->setLoggedIn(true);
    // listtxDblClick acts on the current row, here 十位, which is row 1.
    rc->listtx->setCurrentItem(rc->listtx->topLevelItem(1));
    rc->listtxDblClick();
    cf::TSelectionPanels* panels = queries->panels();
    QCOMPARE(panels->GetStarCount(), 1);
    // Way 4 is the position number 十位 carries in the list.
    QCOMPARE(panels->GetWayIndex(), 4);
    cf::TPickPanel* one = panels->panel(1);
    QVERIFY(one->isVisible());
    QCOMPARE(one->row(0)->label(), QStringLiteral("十位："));
    // The nine cold digits are picked without spaces, and the tip reports 9.
    QCOMPARE(one->row(0)->digits(true), QStringLiteral("012456789"));
    QCOMPARE(panels->txttip->text(), QStringLiteral("一星选择了【9】注"));
    cf::TfrmMain2* trend = w->features()->findChild<cf::TTrendWindowManager*>()->activeWindow();
    QVERIFY(trend);
    QCOMPARE(trend->PagePara.iws, 1);
    QCOMPARE(trend->PagePara.iway, 4);
    QCOMPARE(trend->PagePara.data, std::vector<std::string>{"012456789"});
    QCOMPARE(trend->title(), QStringLiteral("一星 十位 号码： 012456789"));
    // The window is destroyed and deferred deletions flushed before the reporter is cleared, so
    // errors during teardown still reach reports.
    w.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    cf::setErrorReporter({});
    QVERIFY(reports.isEmpty());
}

QTEST_MAIN(ReminderWindowTest)
#include "ReminderWindowTest.moc"
