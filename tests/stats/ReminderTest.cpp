// The reminder tab "提醒": its switches and values, the check with its list,
// notice and sound, and the double click that asks for the 1-star trend.

#include "StatsTestUtil.h"
#include "FakeClientContext.h"
#include "TempDir.h"
#include "notice/ui/Riser.h"
#include "platform/ui/MessageDispatch.h"
#include "platform/ui/UrlOpener.h"
#include "shell/dialogs/ui/ErrorReport.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"
#include "stats/ui/ReminderController.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using cf::TReminderController;
namespace keys = cf::settings::keys;

namespace {


// See TxRowsTest: over the last ten draws 万 misses 0 5 6 7 8 9, 十 misses
// 1 3 5 7 9, 百 misses 6 7 8 9; 千 and 个 show every digit.
const std::vector<std::string> kDraws = {"99999", "10009", "21128", "32247", "43366", "14485",
                                         "25504", "36023", "47142", "18261", "29380"};

QStringList rows(QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = list->topLevelItem(i);
        out << QStringLiteral("%1:%2=%3").arg(it->data(0, Qt::UserRole).toInt()).arg(it->text(0), it->text(1));
    }
    return out;
}

}  // namespace

class ReminderTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void tabShowsTheStoredValues();
    void checkListsNoticesAndSounds();
    void checkThatFindsNothing();
    void switchesAndSaveButton();
    void settingsThatCannotBeSavedAreReported();
    void doubleClickAsksForTheTrend();

private:
    void make();

    std::unique_ptr<cf::test::TempDir> m_dir;
    std::unique_ptr<cf::test::FakeClientContext> m_ctx;
    std::unique_ptr<TReminderController> m_rc;
    QStringList m_reports;
};

void ReminderTest::init() {
    m_dir = std::make_unique<cf::test::TempDir>();
    m_reports.clear();
    cf::setErrorReporter([this](const QString& t) { m_reports << t; });
}

void ReminderTest::cleanup() {
    cf::TfrmRiser::CloseNotice();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_rc.reset();
    m_ctx.reset();
    cf::setErrorReporter({});
    QVERIFY(m_reports.isEmpty());
    m_dir.reset();
}

void ReminderTest::make() {
    m_ctx = std::make_unique<cf::test::FakeClientContext>(m_dir->path(), QSize(400, 300));
    m_ctx->opener.works = false;
    cf::test::loadNumbers(m_ctx->history(), kDraws);
    m_rc = std::make_unique<TReminderController>(*m_ctx);
}

void ReminderTest::tabShowsTheStoredValues() {
    {
        cf::TMyPara p(m_dir->path());
        p.Set(keys::txdm, 3);
        p.Set(keys::txcs, 250);
        p.Set(keys::autotx, true);
        p.Save();
    }
    make();
    TReminderController& rc = *m_rc;
    QCOMPARE(rc.itxdm, 3);
    QCOMPARE(rc.itxcs, 250);
    QCOMPARE(rc.edttxdm->value(), 3);
    QCOMPARE(rc.edttxcs->value(), 250);
    QVERIFY(rc.chktx->isChecked());
    QVERIFY(!rc.chktxsound->isChecked());
    QCOMPARE(rc.chktx->text(), QStringLiteral("启用提醒"));
    QCOMPARE(rc.chktxsound->text(), QStringLiteral("提醒声音"));
    QCOMPARE(rc.Button4->text(), QStringLiteral("保存设置"));
    QVERIFY(rc.RadioButton1->isChecked());
    QCOMPARE(rc.RadioButton1->text(), QStringLiteral("1星"));
    QCOMPARE(rc.edttxdm->minimum(), 1);
    QCOMPARE(rc.edttxdm->maximum(), 9);
    QCOMPARE(rc.edttxcs->minimum(), 0);
    QCOMPARE(rc.edttxcs->maximum(), 10000);
    QCOMPARE(rc.listtx->headerItem()->text(0), QStringLiteral("位置"));
    QCOMPARE(rc.listtx->headerItem()->text(1), QStringLiteral("号码"));
    QVERIFY(rc.listtx->alternatingRowColors());
    QVERIFY(m_ctx->tabPage(4)->isAncestorOf(rc.listtx));
    // Nothing runs before a draw is shown.
    QVERIFY(!rc.tmrtx->isActive());
    QCOMPARE(rc.tmrtx->interval(), 1000);
    QVERIFY(rc.tmrtx->isSingleShot());
    QCOMPARE(rc.listtx->topLevelItemCount(), 0);

    if (const QByteArray dir = qgetenv("CF_SHOT_DIR"); !dir.isEmpty()) {
        rc.tmrtxTimer();
        cf::TfrmRiser::CloseNotice();
        QWidget& page = *m_ctx->tabPage(4);
        page.resize(257, 262);
        page.show();
        QTest::qWait(20);
        page.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/reminder-tab.png"));
    }
}

void ReminderTest::checkListsNoticesAndSounds() {
    make();
    TReminderController& rc = *m_rc;
    QSignalSpy sounds(&rc, &TReminderController::soundRequested);

    // Off: a pending tick changes nothing.
    rc.tmrtx->start(1);
    QTest::qWait(20);
    QCOMPARE(rc.listtx->topLevelItemCount(), 0);
    QVERIFY(!cf::TfrmRiser::current());

    // On, with the defaults (5 cold digits in 10 draws): the tick lists 万
    // and 十, pops up the notice that stays and, with the sound switch on,
    // asks for sound 2.
    rc.chktx->setChecked(true);
    rc.chktxsound->setChecked(true);
    rc.tmrtx->start(1);
    QTRY_COMPARE(rows(rc.listtx), (QStringList{"1:万位=0 5 6 7 8 9", "4:十位=1 3 5 7 9"}));
    QVERIFY(!rc.tmrtx->isActive());
    cf::TfrmRiser* notice = cf::TfrmRiser::current();
    QVERIFY(notice);
    QCOMPARE(notice->windowTitle(), QStringLiteral("提醒"));
    QCOMPARE(notice->size(), QSize(260, 120));
    QVERIFY(notice->Showbtn);
    QVERIFY(notice->MsgID.isEmpty());
    QCOMPARE(notice->_clickForm.data(), m_ctx->mainWidget());
    QVERIFY(QString::fromUtf8(m_dir->read("tmp/tmp.html")).contains(QStringLiteral("有新的提醒消息")));
    QCOMPARE(sounds.count(), 1);
    QCOMPARE(sounds.at(0).at(0).toInt(), 2);

    // A later check closes the notice first and shows a new one; without the
    // sound switch nothing is asked to play.
    rc.chktxsound->setChecked(false);
    QPointer<cf::TfrmRiser> first = notice;
    rc.tmrtxTimer();
    QVERIFY(first.isNull() || !first->isVisible());
    QVERIFY(cf::TfrmRiser::current() && cf::TfrmRiser::current() != first);
    QCOMPARE(sounds.count(), 1);

    // Switched off again: the rows stay, but a notice still open goes.
    rc.chktx->setChecked(false);
    rc.tmrtxTimer();
    QCOMPARE(rc.listtx->topLevelItemCount(), 2);
    QVERIFY(!cf::TfrmRiser::current());
}

void ReminderTest::checkThatFindsNothing() {
    {
        cf::TMyPara p(m_dir->path());
        p.Set(keys::txdm, 7);
        p.Set(keys::autotx, true);
        p.Set(keys::txsound, true);
        p.Save();
    }
    make();
    TReminderController& rc = *m_rc;
    QSignalSpy sounds(&rc, &TReminderController::soundRequested);
    rc.listtx->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("万位"), QStringLiteral("1")}));
    rc.tmrtxTimer();
    QCOMPARE(rc.listtx->topLevelItemCount(), 0);
    QVERIFY(!cf::TfrmRiser::current());
    QCOMPARE(sounds.count(), 0);
}

void ReminderTest::switchesAndSaveButton() {
    make();
    TReminderController& rc = *m_rc;
    auto stored = [this](const auto& key) { return cf::TMyPara(m_dir->path(), cf::TMyPara::Access::ReadOnly).Get(key); };

    // "启用提醒" is saved at once and arms a check; off, it arms none.
    rc.chktx->click();
    QVERIFY(stored(keys::autotx));
    QVERIFY(rc.tmrtx->isActive());
    rc.tmrtx->stop();
    rc.chktx->click();
    QVERIFY(!stored(keys::autotx));
    QVERIFY(!rc.tmrtx->isActive());
    rc.chktxsound->click();
    QVERIFY(stored(keys::txsound));

    // Moving the spin boxes alone changes nothing; "保存设置" takes and saves
    // the values, says so, and runs no check while reminders are off.
    rc.edttxdm->setValue(2);
    rc.edttxcs->setValue(0);
    QCOMPARE(rc.itxdm, 5);
    QCOMPARE(rc.itxcs, 10);
    rc.Button4->click();
    QCOMPARE(rc.itxdm, 2);
    QCOMPARE(rc.itxcs, 0);
    QCOMPARE(stored(keys::txdm), 2);
    QCOMPARE(stored(keys::txcs), 0);
    QCOMPARE(m_ctx->tips, QStringList{QStringLiteral("参数已保存！")});
    QVERIFY(!rc.tmrtx->isActive());

    // On, the save arms a check: with 0 draws examined every position is
    // listed with all ten digits.
    rc.chktx->click();
    rc.tmrtx->stop();
    rc.Button4->click();
    QVERIFY(rc.tmrtx->isActive());
    rc.tmrtxTimer();
    QStringList all;
    for (const char* pos : {"1:万位", "2:千位", "3:百位", "4:十位", "5:个位"})
        all << QString::fromUtf8(pos) + QStringLiteral("=0 1 2 3 4 5 6 7 8 9");
    QCOMPARE(rows(rc.listtx), all);
}

void ReminderTest::settingsThatCannotBeSavedAreReported() {
    // A directory where the settings file should be: reported, no tip, the
    // values still used for the run, the directory left alone.
    std::filesystem::create_directory(*m_dir / "soft.dll");
    make();
    TReminderController& rc = *m_rc;
    rc.edttxdm->setValue(4);
    rc.Button4->click();
    QCOMPARE(rc.itxdm, 4);
    QVERIFY(m_ctx->tips.isEmpty());
    rc.chktx->click();
    QVERIFY(rc.tmrtx->isActive());
    QCOMPARE(m_reports.size(), 2);
    QVERIFY(m_reports.front().contains(QStringLiteral("soft.dll")));
    QVERIFY(std::filesystem::is_directory(*m_dir / "soft.dll"));
    m_reports.clear();
}

void ReminderTest::doubleClickAsksForTheTrend() {
    make();
    TReminderController& rc = *m_rc;
    QSignalSpy asked(&rc, &TReminderController::trendRequested);
    rc.chktx->setChecked(true);
    rc.tmrtxTimer();
    m_ctx->tabPage(4)->resize(260, 260);
    m_ctx->mainWidget()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_ctx->mainWidget()));

    // Without a selected row nothing is asked.
    rc.listtxDblClick();
    QCOMPARE(asked.count(), 0);

    QTreeWidgetItem* ten = rc.listtx->topLevelItem(1);
    const QRect r = rc.listtx->visualItemRect(ten);
    QTest::mouseClick(rc.listtx->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(rc.listtx->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toInt(), 4);
    QCOMPARE(asked.at(0).at(1).toString(), QStringLiteral("13579"));
}

QTEST_MAIN(ReminderTest)
#include "ReminderTest.moc"
