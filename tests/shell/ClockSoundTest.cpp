// The clock and the sound in the main window: the countdown shown in the
// draw header, the scheduled shutdown (on a fake power-off: no test can
// switch a machine off), and the sound request on the Qt media device.

#include "TempDir.h"
#include "history/HisManager.h"
#include "history/ui/DrawHeaderController.h"
#include "platform/MediaCommand.h"
#include "platform/ui/MediaDevice.h"
#include "platform/ui/SystemPower.h"
#include "shell/clock/ui/ClockController.h"
#include "shell/dialogs/ui/ErrorReport.h"
#include "shell/settings/MyPara.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/sound/TcPlayer.h"
#include "shell/sound/ui/SoundController.h"
#include "app/ui/ClientFeatures.h"
#include "app/ui/MainWindow.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <memory>
#include <vector>

using cf::Tfmshmain;
namespace keys = cf::settings::keys;

namespace {

class FakePowerOff : public cf::IPowerOff {
public:
    explicit FakePowerOff(int* calls) : m_calls(calls) {}
    void powerOff() override { ++*m_calls; }

private:
    int* m_calls;
};

class RecordingDevice : public cf::IMediaCommands {
public:
    explicit RecordingDevice(std::vector<std::string>* sent) : m_sent(sent) {}
    int sendCommand(std::string_view command, std::string&) override {
        m_sent->emplace_back(command);
        return cf::mci::Ok;
    }

private:
    std::vector<std::string>* m_sent;
};

QDateTime at(int h, int m, int s = 0) {
    return QDateTime(QDate(2019, 2, 11), QTime(h, m, s));
}

}  // namespace

class ClockSoundTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void countdownFollowsTheClockAndTheDraws();
    void scheduledShutdownRunsOnce();
    void repeatingScheduleAndRunningTime();
    void soundRequest();
    void mediaDeviceStaysSilentOnBadInput();
    void shippedSoundsOpenOrStaySilent();

private:
    void makeWindow();
    template <typename T>
    T* feature() {
        return m_w->features()->findChild<T*>();
    }
    cf::TClockController* clock() { return feature<cf::TClockController>(); }
    void schedule(bool closeenable);

    std::unique_ptr<cf::test::TempDir> m_dir;
    std::unique_ptr<Tfmshmain> m_w;
    QDateTime m_now;
    std::uint64_t m_uptime = 3600000;
    int m_uptimeReads = 0;
    int m_powerOffs = 0;
    QStringList m_reports;
};

void ClockSoundTest::init() {
    m_dir = std::make_unique<cf::test::TempDir>();
    m_now = at(12, 0);
    m_uptime = 3600000;
    m_uptimeReads = 0;
    m_powerOffs = 0;
    m_reports.clear();
    cf::setErrorReporter([this](const QString& t) { m_reports << t; });
}

void ClockSoundTest::cleanup() {
    m_w.reset();
    cf::setErrorReporter({});
    m_dir.reset();
}

void ClockSoundTest::makeWindow() {
    {
        cf::THisManager his(m_dir->path());
        his.addHis("20190211007", "12345");
        his.addHis("20190211008", "54321");
        his.Save();
    }
    m_w = std::make_unique<Tfmshmain>(m_dir->path());
    m_w->setQuitFunction([] {});
    m_w->setFeatures(cf::createClientFeatures(*m_w));
    // Before any tick: the clock reads our time and never the system's
    // power-off.
    clock()->setClock([this] { return m_now; });
    clock()->setUptime([this] {
        ++m_uptimeReads;
        return m_uptime;
    });
    clock()->setPowerOff(std::make_unique<FakePowerOff>(&m_powerOffs));
}

void ClockSoundTest::schedule(bool closeenable) {
    cf::TSettingsStore& s = m_w->settings();
    s.para().Set(keys::taskclose, true);
    s.para().Set(keys::closeenable, closeenable);
    s.para().Set(keys::closehour, 22);
    s.para().Set(keys::closemin, 30);
    s.save();
}

void ClockSoundTest::countdownFollowsTheClockAndTheDraws() {
    makeWindow();
    cf::TClockController* c = clock();
    auto* txtjs = m_w->findChild<QLabel*>("txtjs");
    QVERIFY(!c->tmrjs->isActive());
    feature<cf::TDrawHeaderController>()->ShowLatest();
    QVERIFY(c->tmrjs->isActive());
    QCOMPARE(c->tmrjs->interval(), 1000);

    struct Tick {
        QDateTime now;
        const char* text;
        int tag;
    };
    for (const Tick t : {Tick{at(10, 9, 30), "开奖倒计时：00:30", 0},
                         Tick{at(10, 10, 0), "开奖中，请稍后...", 1},
                         Tick{at(10, 11, 5), "开奖中，请稍后...", 1}}) {
        m_now = t.now;
        c->tmrjsTimer();
        QCOMPARE(txtjs->text(), QString::fromUtf8(t.text));
        QCOMPARE(c->tmrjsTag, t.tag);
        QVERIFY(c->tmrjs->isActive());
    }
    // The draw arrives: the next tick counts down to 10:30.
    feature<cf::TDrawHeaderController>()->addQs("20190211009", "11111");
    QCOMPARE(c->tmrjsTag, 0);
    c->tmrjsTimer();
    QCOMPARE(txtjs->text(), QStringLiteral("开奖倒计时：18:55"));

    for (const Tick t : {Tick{at(23, 55, 0), "开奖倒计时：15:00", 0},
                         Tick{at(12, 35, 7), "开奖倒计时：14:53", 0},
                         Tick{at(5, 0, 0), "待开奖", 0},
                         Tick{at(9, 20, 0), "即将开奖", 0},
                         Tick{at(9, 50, 0), "开奖中，请稍后...", 1},
                         Tick{at(9, 51, 0), "开奖中，请稍后...", 1}}) {
        m_now = t.now;
        c->tmrjsTimer();
        QCOMPARE(txtjs->text(), QString::fromUtf8(t.text));
        QCOMPARE(c->tmrjsTag, t.tag);
    }
    // Showing another draw by the navigation also ends the drawing state.
    m_w->findChild<QToolButton*>("btnspre")->click();
    QCOMPARE(c->tmrjsTag, 0);
}

void ClockSoundTest::scheduledShutdownRunsOnce() {
    makeWindow();
    cf::TClockController* c = clock();
    QVERIFY(c->tmrtask->isActive());
    QCOMPARE(c->tmrtask->interval(), 3000);
    // Off by default: the running time is not even read.
    m_now = at(22, 30);
    c->tmrtaskTimer();
    QCOMPARE(m_uptimeReads, 0);
    QCOMPARE(m_powerOffs, 0);

    schedule(true);
    QSignalSpy saved(&m_w->settings(), &cf::TSettingsStore::saved);
    m_now = at(22, 29, 59);
    c->tmrtaskTimer();
    QCOMPARE(m_powerOffs, 0);
    QVERIFY(!m_w->bclose);

    m_now = at(22, 30, 0);
    c->tmrtaskTimer();
    QCOMPARE(m_powerOffs, 1);
    QVERIFY(m_w->bclose);
    // The schedule switched itself off, and that was saved.
    QCOMPARE(saved.count(), 1);
    QVERIFY(!m_w->settings().get(keys::taskclose));
    {
        cf::TMyPara onDisk(m_dir->path(), cf::TMyPara::Access::ReadOnly);
        QVERIFY(!onDisk.Get(keys::taskclose));
        QCOMPARE(onDisk.Get(keys::closehour), 22);
    }
    m_now = at(22, 31, 0);
    c->tmrtaskTimer();
    QCOMPARE(m_powerOffs, 1);
    QVERIFY(m_reports.isEmpty());
}

void ClockSoundTest::repeatingScheduleAndRunningTime() {
    makeWindow();
    cf::TClockController* c = clock();
    schedule(false);
    struct Tick {
        QDateTime now;
        std::uint64_t uptime;
        int powerOffs;
    };
    for (const Tick t : {Tick{at(22, 31), 180000, 0},  // just started: not yet three minutes up
                         Tick{at(22, 33, 59), 180001, 1},
                         Tick{at(22, 33, 59), 3600000, 2},  // asked again while in the window
                         Tick{at(22, 34, 0), 3600000, 2},
                         Tick{at(23, 30, 0), 3600000, 2}}) {
        m_now = t.now;
        m_uptime = t.uptime;
        c->tmrtaskTimer();
        QCOMPARE(m_powerOffs, t.powerOffs);
    }
    QVERIFY(m_w->settings().get(keys::taskclose));
}

void ClockSoundTest::soundRequest() {
    makeWindow();
    auto* sound = feature<cf::TSoundController>();
    // The shipped device, without a data directory: silent, nothing open.
    sound->PlaySound(1);
    QVERIFY(!sound->player().fopened && !sound->player().fplaying);

    std::vector<std::string> sent;
    sound->setMediaDevice(std::make_unique<RecordingDevice>(&sent));
    sound->PlaySound(2);
    const std::u8string file = (m_dir->path() / "data" / "2.mp3").u8string();
    QCOMPARE(sent.size(), std::size_t(4));
    QCOMPARE(QString::fromStdString(sent[1]),
             QStringLiteral("open \"%1\" alias mysound").arg(QString::fromUtf8(file.data(), int(file.size()))));
    QCOMPARE(QString::fromStdString(sent[3]), QStringLiteral("play mysound"));

    // Sound off by the strip's button, then by the options: nothing is sent.
    sound->toggle();
    sent.clear();
    sound->PlaySound(1);
    QVERIFY(sent.empty());
    sound->toggle();
    sound->setPlaySound(false);  // the options dialog confirmed without sound
    sound->PlaySound(1);
    QVERIFY(sent.empty());
}

void ClockSoundTest::mediaDeviceStaysSilentOnBadInput() {
    cf::TSystemMediaDevice dev;
    std::string reply;
    QCOMPARE(dev.sendCommand("play mysound", reply), cf::mci::ErrUnknownAlias);
    QCOMPARE(dev.sendCommand("close mysound", reply), cf::mci::ErrUnknownAlias);
    QCOMPARE(dev.sendCommand("status mysound mode", reply), cf::mci::ErrUnknownAlias);
    QCOMPARE(dev.sendCommand("fly mysound", reply), cf::mci::ErrUnrecognisedCommand);
    QCOMPARE(dev.sendCommand("open \"" + (m_dir->path() / "none.mp3").string() + "\" alias mysound", reply),
             cf::mci::ErrFileNotFound);
    QCOMPARE(dev.sendCommand("open \"" + m_dir->path().string() + "\" alias mysound", reply),
             cf::mci::ErrFileNotFound);  // a directory
    QCOMPARE(dev.openCount(), std::size_t(0));
#ifndef _WIN32
    // The answers came from the sound module, found beside the programs.
    QVERIFY(!dev.modulePath().isEmpty());
#endif
}

void ClockSoundTest::shippedSoundsOpenOrStaySilent() {
    // The shipped tone and a file of noise under an mp3 name: on a machine
    // with an audio output they open (the noise then stops itself on the
    // codec's error); without one they do not; nothing fails either way.
    m_dir->write("noise.mp3", std::string(4096, '\x5a'));
    for (const std::filesystem::path& file :
         {std::filesystem::path(CF_SOUND_DIR) / "1.mp3", m_dir->path() / "noise.mp3"}) {
        cf::TSystemMediaDevice dev;
        cf::TTcPlayer player(dev, "mysound");
        const bool opened = player.PlayFile(file.string());
        if (!opened) {
            QVERIFY(!player.fplaying);
            QCOMPARE(dev.openCount(), std::size_t(0));
            continue;
        }
        QVERIFY(player.fplaying);
        QTest::qWait(300);
        std::string mode;
        QCOMPARE(dev.sendCommand("status mysound mode", mode), cf::mci::Ok);
        QVERIFY2(mode == "playing" || mode == "stopped" || mode == "not ready" || mode == "paused", mode.c_str());
        player.close();
        QCOMPARE(dev.openCount(), std::size_t(0));
    }
}

QTEST_MAIN(ClockSoundTest)
#include "ClockSoundTest.moc"
