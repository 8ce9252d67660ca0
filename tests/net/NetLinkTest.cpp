// The data-service worker over a real socket, and the draw feed of the main
// window, against a data service on loopback that the test drives.

#include "FakeDataService.h"
#include "HostileDataService.h"
#include "HostileWatch.h"
#include "shell/ShellTestUtil.h"
#include "TempDir.h"
#include "history/HisManager.h"
#include "history/Timetable.h"
#include "net/ui/DrawFeedController.h"
#include "net/ui/NetThread.h"
#include "platform/ui/MessageDispatch.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "shell/settings/MyPara.h"
#include "shell/settings/ui/SettingsStore.h"
#include "app/ui/MainWindow.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using cf::test::FakeDataService;
namespace net = cf::net;
namespace keys = cf::settings::keys;

namespace {

net::TParas command(int cmd, const std::string& para, const std::string& id = "") {
    net::TParas p;
    p.cmd = cmd;
    p.para = para;
    p.userid = id;
    return p;
}

const std::string kWord(cf::secrets::kDefaultAccessWord);

}  // namespace

class NetLinkTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void workerLogsInAndDeliversInOrder();
    void workerSendsHeartbeatsAndReconnects();
    void brokenFrameClosesTheConnection();
    void workerEndsPromptlyWhileDelivering();

    void feedLogsInDownloadsAndFollowsPushes();
    void feedWithUpdatesOff();
    void feedShowsARefusalOnce();
    void feedBatchEdges();
    void feedHoldsPushesWhileHistoryIsOnItsWay();

    // Hostile services.
    void emptyFramesCostNoMemory();
    void hugeRefusalTextIsCutAndNeverHoldsTheLink();
    void drawsBeforeTheLoginAreDropped();
    void badDrawsAreRefused();
    void poisonedHistoryIsRepairedAtLoad();

private:
    // The worker of a dispatch that records what it delivers.
    std::unique_ptr<cf::TNetThread> worker(quint16 port);
    std::unique_ptr<cf::Tfmshmain> window(bool closeUpdate = false);
    void deliver(cf::Tfmshmain& w, const std::string& payload);

    std::unique_ptr<cf::test::TempDir> m_dir;
    std::unique_ptr<cf::TMessageDispatch> m_dispatch;
    std::unique_ptr<QObject> m_owner;
    std::vector<std::string> m_delivered;
    bool m_offMainThread = false;
    int m_port = 0;
};

void NetLinkTest::init() {
    m_dir = std::make_unique<cf::test::TempDir>();
    m_dispatch = std::make_unique<cf::TMessageDispatch>();
    m_owner = std::make_unique<QObject>();
    m_delivered.clear();
    m_offMainThread = false;
    m_dispatch->own(cf::WM_NETDATA, m_owner.get(), [this](cf::TMsgEvent& e) {
        if (QThread::currentThread() != qApp->thread()) m_offMainThread = true;
        m_delivered.push_back(e.lParam().toByteArray().toStdString());
    });
}

void NetLinkTest::cleanup() {
    m_owner.reset();
    m_dispatch.reset();
    m_dir.reset();
}

std::unique_ptr<cf::TNetThread> NetLinkTest::worker(quint16 port) {
    auto t = std::make_unique<cf::TNetThread>(m_dispatch.get());
    t->setHostPort(QStringLiteral("127.0.0.1"), port);
    return t;
}

std::unique_ptr<cf::Tfmshmain> NetLinkTest::window(bool closeUpdate) {
    {
        cf::THisManager his(m_dir->path());
        his.addHis("20190211001", "11111");
        his.addHis("20190211002", "22222");
        his.Save();
        cf::TMyPara para(m_dir->path());
        para.Set(keys::dataport, m_port);
        para.Set(keys::closeupdate, closeUpdate);
        para.Save();
    }
    return std::make_unique<cf::Tfmshmain>(m_dir->path());
}

void NetLinkTest::deliver(cf::Tfmshmain& w, const std::string& payload) {
    cf::TMsgEvent e(cf::WM_NETDATA, 0, QByteArray::fromStdString(payload));
    QCoreApplication::sendEvent(&w.messages(), &e);
}

// --- The worker -------------------------------------------------------------------

void NetLinkTest::workerLogsInAndDeliversInOrder() {
    FakeDataService svc;
    auto t = worker(svc.port());
    t->postCommand(command(net::kNetCmdLogin, net::loginParas("bob", "7", kWord)));
    auto login = svc.next(net::kCmdLogin);
    QVERIFY(login);
    QCOMPARE(login->text("user.name"), std::string("bob"));
    QCOMPARE(login->text("user.id"), std::string("7"));
    QCOMPARE(login->text("user.paw"), kWord);

    // Three frames in one write, the last in two pieces.
    const std::string a = net::encodeFrame(net::buildLoginReply("login", 0, ""));
    const std::string b = net::encodeFrame(net::buildDrawPush("20190211003,12345"));
    const std::string c = net::encodeFrame(net::buildDrawPush("20190211004,54321"));
    svc.sendRaw(a + b + c.substr(0, 7));
    QTest::qWait(100);
    svc.sendRaw(c.substr(7));
    QTRY_COMPARE(m_delivered.size(), std::size_t(3));
    QCOMPARE(net::MsgReader::parse(m_delivered[0])->cmdIndex(), net::kCmdLogin);
    QCOMPARE(net::readDrawPush(*net::MsgReader::parse(m_delivered[1])), std::string("20190211003,12345"));
    QCOMPARE(net::readDrawPush(*net::MsgReader::parse(m_delivered[2])), std::string("20190211004,54321"));
    QVERIFY(!m_offMainThread);

    // A second connect command while connected sends no second login.
    t->postCommand(command(net::kNetCmdLogin, net::loginParas("bob", "7", kWord)));
    t->postCommand(command(net::kNetCmdHistory, net::historyParas(190211002), "1"));
    auto history = svc.next(net::kCmdHistory);
    QVERIFY(history);
    QCOMPARE(history->text("params.last"), std::string("190211002"));
    QCOMPARE(history->text("requestID"), std::string("1"));
    QCOMPARE(svc.connections, 1);
    for (const auto& m : svc.got) QVERIFY(m.cmdIndex() != net::kCmdLogin);
}

void NetLinkTest::workerSendsHeartbeatsAndReconnects() {
    FakeDataService svc;
    auto t = worker(svc.port());
    t->postCommand(command(net::kNetCmdLogin, net::loginParas("bob", "7", kWord)));
    QVERIFY(svc.next(net::kCmdLogin));
    t->postCommand(command(net::kNetCmdMarkLogined, ""));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(svc.next(net::kCmdHeartbeat, 8000));
    QVERIFY2(clock.elapsed() >= 4500, qPrintable(QString::number(clock.elapsed())));

    // The service drops the connection: a new connect and login follow by
    // the next heartbeat time.
    svc.closePeer();
    clock.restart();
    QVERIFY(svc.next(net::kCmdLogin, 8000));
    QVERIFY2(clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(svc.connections, 2);
}

void NetLinkTest::brokenFrameClosesTheConnection() {
    FakeDataService svc;
    auto t = worker(svc.port());
    t->postCommand(command(net::kNetCmdLogin, net::loginParas("bob", "7", kWord)));
    QVERIFY(svc.next(net::kCmdLogin));
    svc.sendRaw(std::string("\x11\x0D\0\0\0\0\0\0\0\x05hello", 15));
    QTRY_VERIFY(!svc.peerConnected());
    QVERIFY(m_delivered.empty());
}

void NetLinkTest::workerEndsPromptlyWhileDelivering() {
    FakeDataService svc;
    auto t = worker(svc.port());
    t->postCommand(command(net::kNetCmdLogin, net::loginParas("bob", "7", kWord)));
    QVERIFY(svc.next(net::kCmdLogin));
    svc.send(net::buildDrawPush("20190211003,12345"));
    svc.peer->waitForBytesWritten(1000);
    // The main thread does not take the message: the worker waits for it.
    QThread::msleep(300);
    QElapsedTimer clock;
    clock.start();
    t.reset();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    // The message still comes, afterwards.
    QTRY_COMPARE(m_delivered.size(), std::size_t(1));
}

// --- The draw feed ----------------------------------------------------------------

void NetLinkTest::feedLogsInDownloadsAndFollowsPushes() {
    FakeDataService svc;
    m_port = svc.port();
    auto w = window();
    auto feed = std::make_unique<cf::TDrawFeedController>(*w);
    QSignalSpy state(feed.get(), &cf::TDrawFeedController::serviceStateChanged);
    QSignalSpy latest(feed.get(), &cf::TDrawFeedController::showLatestRequested);
    QSignalSpy appended(feed.get(), &cf::TDrawFeedController::historyAppended);
    QSignalSpy arrived(feed.get(), &cf::TDrawFeedController::drawArrived);
    QSignalSpy countdown(feed.get(), &cf::TDrawFeedController::countdownRestartRequested);

    feed->connectService(QStringLiteral("127.0.0.1"), QStringLiteral("bob"), 7);
    auto login = svc.next(net::kCmdLogin);
    QVERIFY(login);
    QCOMPARE(login->text("user.id"), std::string("7"));
    QCOMPARE(login->text("user.paw"), kWord);
    QCOMPARE(feed->historyRequestId(), QString());

    // Accepted: the draws after the newest held are asked for.
    svc.send(net::buildLoginReply("login", 0, ""));
    auto history = svc.next(net::kCmdHistory);
    QVERIFY(history);
    QCOMPARE(history->text("requestID"), std::string("1"));
    QCOMPARE(history->text("params.last"), std::string("190211002"));

    // A push before the batch is held; the batch then goes first.
    svc.send(net::buildDrawPush("20190211005,55555"));
    QTRY_COMPARE(w->his().objMem.qs, std::string("20190211005"));
    QCOMPARE(arrived.count(), 0);
    QCOMPARE(countdown.count(), 1);
    QCOMPARE(state.count(), 0);
    svc.send(net::buildHistoryReply({"20190211003,33333", "no comma", ",12345", "20190211004,44444",
                                     "20190211002,99999"}));
    QTRY_COMPARE(latest.count(), 1);
    QCOMPARE(state.count(), 1);
    QCOMPARE(state[0][0].toBool(), true);
    QCOMPARE(appended.count(), 1);
    QCOMPARE(appended[0][0].toInt(), 3);
    cf::THisManager onDisk(m_dir->path());
    onDisk.LoadHis();
    QCOMPARE(onDisk.getCount(), 5);
    QCOMPARE(std::string(onDisk.getRec(2)->issue()), std::string("20190211003"));
    QCOMPARE(std::string(onDisk.getLast()->issue()), std::string("20190211005"));
    QCOMPARE(std::string(onDisk.getLast()->number()), std::string("55555"));

    // After the batch a push takes the new-draw path at once.
    svc.send(net::buildDrawPush("20190211006,66666"));
    QTRY_COMPARE(arrived.count(), 1);
    QCOMPARE(arrived[0][0].toString(), QStringLiteral("20190211006"));
    QCOMPARE(arrived[0][1].toString(), QStringLiteral("66666"));
    QCOMPARE(countdown.count(), 2);

    // The tray's refresh asks with the kept request id.
    feed->RequestHistory(190211001);
    history = svc.next(net::kCmdHistory);
    QVERIFY(history);
    QCOMPARE(history->text("requestID"), std::string("1"));
    QCOMPARE(history->text("params.last"), std::string("190211001"));

    // Logout: the connection goes and the service shows as not connected.
    feed->closeService();
    QCOMPARE(state.last()[0].toBool(), false);
    QTRY_VERIFY(!svc.peerConnected());
    feed.reset();
}

void NetLinkTest::feedWithUpdatesOff() {
    FakeDataService svc;
    m_port = svc.port();
    auto w = window(true);
    auto feed = std::make_unique<cf::TDrawFeedController>(*w);
    QSignalSpy state(feed.get(), &cf::TDrawFeedController::serviceStateChanged);
    QSignalSpy latest(feed.get(), &cf::TDrawFeedController::showLatestRequested);
    QSignalSpy arrived(feed.get(), &cf::TDrawFeedController::drawArrived);
    QSignalSpy countdown(feed.get(), &cf::TDrawFeedController::countdownRestartRequested);
    feed->connectService(QStringLiteral("127.0.0.1"), QStringLiteral("bob"), 7);
    QVERIFY(svc.next(net::kCmdLogin));
    svc.send(net::buildLoginReply("login", 0, ""));
    QTRY_COMPARE(latest.count(), 1);
    QCOMPARE(state.count(), 1);
    QCOMPARE(state[0][0].toBool(), true);
    // No history request; pushes restart the countdown and nothing else.
    svc.send(net::buildDrawPush("20190211003,33333"));
    QTRY_COMPARE(countdown.count(), 1);
    QVERIFY(!svc.next(net::kCmdHistory, 1000));
    QCOMPARE(arrived.count(), 0);
    QCOMPARE(w->his().getCount(), 2);
    feed.reset();
}

void NetLinkTest::feedShowsARefusalOnce() {
    FakeDataService svc;
    m_port = svc.port();
    auto w = window();
    auto feed = std::make_unique<cf::TDrawFeedController>(*w);
    QSignalSpy refused(feed.get(), &cf::TDrawFeedController::loginRefused);
    int boxes = 0;
    QString text;
    cf::test::whenShown<cf::Tfmmsg>(
        [&](cf::Tfmmsg* box) {
            text = box->lblmsg->text();
            box->btnok->click();
        },
        &boxes);
    deliver(*w, net::buildLoginReply("login", -1, "用户验证失败！"));
    // The box comes after the message was handled.
    QCOMPARE(boxes, 0);
    QTRY_COMPARE(boxes, 1);
    QCOMPARE(text, QStringLiteral("用户验证失败！"));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(feed->historyRequestId(), QString());
    // The same refusal after the next web login refresh is not shown again.
    deliver(*w, net::buildLoginReply("login", -1, "用户验证失败！"));
    QTest::qWait(100);
    QCOMPARE(boxes, 1);
    QCOMPARE(refused.count(), 2);
    // Other codes and other request ids are ignored.
    deliver(*w, net::buildLoginReply("login", 3, ""));
    deliver(*w, net::buildLoginReply("other", 0, ""));
    QCOMPARE(feed->historyRequestId(), QString());
    feed.reset();
}

void NetLinkTest::feedBatchEdges() {
    m_port = 1;
    auto w = window();
    auto feed = std::make_unique<cf::TDrawFeedController>(*w);
    QSignalSpy state(feed.get(), &cf::TDrawFeedController::serviceStateChanged);
    QSignalSpy latest(feed.get(), &cf::TDrawFeedController::showLatestRequested);
    QSignalSpy arrived(feed.get(), &cf::TDrawFeedController::drawArrived);
    const std::string before = m_dir->read("Data.db");
    deliver(*w, net::buildLoginReply("login", 0, ""));

    // Two pushes before the batch: only the second is held. Bytes that are
    // not a message are dropped.
    deliver(*w, net::buildDrawPush("20190211003,33333"));
    deliver(*w, net::buildDrawPush("20190211004,44444"));
    deliver(*w, "\xc1\xc1 not a message");
    QCOMPARE(w->his().objMem.qs, std::string("20190211004"));
    // A batch without a list still counts: connected, the newest shown.
    deliver(*w, net::MsgBuilder().set("cmdIndex", 12).encode());
    QCOMPARE(state.count(), 1);
    QCOMPARE(latest.count(), 1);
    QVERIFY(w->his().bGetHis);
    QCOMPARE(w->his().getCount(), 3);
    QCOMPARE(m_dir->read("Data.db").size(), before.size() + cf::THisManager::RecSize);

    // An empty batch writes nothing.
    const std::string now = m_dir->read("Data.db");
    deliver(*w, net::buildHistoryReply({}));
    QCOMPARE(latest.count(), 2);
    QCOMPARE(m_dir->read("Data.db"), now);
    // A push not newer than the newest held still goes on; the history
    // refuses it there.
    deliver(*w, net::buildDrawPush("20190211001,00000"));
    QCOMPARE(arrived.count(), 1);
    deliver(*w, net::buildDrawPush("20190211009"));
    QCOMPARE(arrived.count(), 1);
    feed.reset();
}

void NetLinkTest::feedHoldsPushesWhileHistoryIsOnItsWay() {
    m_port = 1;
    auto w = window();
    auto feed = std::make_unique<cf::TDrawFeedController>(*w);
    // The new-draw path, as the main window takes it.
    QStringList arrived;
    connect(feed.get(), &cf::TDrawFeedController::drawArrived, [&](const QString& issue, const QString& number) {
        arrived << issue;
        w->his().MoveLast();
        w->his().addHis(issue.toStdString(), number.toStdString());
    });
    const auto issues = [&] {
        QStringList out;
        for (int i = 0; i < w->his().getCount(); ++i) out << QString::fromLatin1(w->his().getRec(i)->issue());
        return out;
    };
    deliver(*w, net::buildLoginReply("login", 0, ""));
    deliver(*w, net::buildHistoryReply({"20190211003,33333"}));
    deliver(*w, net::buildDrawPush("20190211004,44444"));
    QCOMPARE(arrived, QStringList{"20190211004"});

    // The link comes back after a break: a push overtakes the reply that
    // brings the draws made meanwhile, and waits for it.
    deliver(*w, net::buildLoginReply("login", 0, ""));
    deliver(*w, net::buildDrawPush("20190211008,88888"));
    QCOMPARE(arrived.size(), 1);
    deliver(*w, net::buildHistoryReply({"20190211005,55555", "20190211006,66666", "20190211007,77777"}));
    QCOMPARE(arrived.last(), QStringLiteral("20190211008"));

    // Two requests open (the tray's refresh on top): pushes wait for both
    // replies; one the replies brought goes no further.
    feed->RequestHistory(190211008);
    feed->RequestHistory(190211008);
    deliver(*w, net::buildDrawPush("20190211009,99999"));
    deliver(*w, net::buildHistoryReply({}));
    deliver(*w, net::buildDrawPush("20190211010,10101"));
    QCOMPARE(arrived.size(), 2);
    deliver(*w, net::buildHistoryReply({"20190211009,99999"}));
    QCOMPARE(arrived.mid(2), QStringList{"20190211010"});

    // Requests of a connection that went are not waited for: the next login
    // starts the count afresh.
    feed->RequestHistory(190211010);
    deliver(*w, net::buildLoginReply("login", 0, ""));
    deliver(*w, net::buildHistoryReply({}));
    deliver(*w, net::buildDrawPush("20190211011,11111"));
    QCOMPARE(arrived.last(), QStringLiteral("20190211011"));

    QStringList all;
    for (int seq = 1; seq <= 11; ++seq) all << QString::asprintf("20190211%03d", seq);
    QCOMPARE(issues(), all);
    feed.reset();
}

// --- Hostile services ---------------------------------------------------------------

void NetLinkTest::emptyFramesCostNoMemory() {
    // Endless headers of length 0 (and negative ones) after the login reply:
    // the worker keeps reading, holds nothing, and a push behind them
    // arrives.
    cf::test::HostileDataService svc([](const cf::test::HostileDataService::Send& send) {
        send(net::encodeFrame(net::buildLoginReply("login", 0, "")));
        std::string empties;
        for (int i = 0; i < 100000; ++i) empties += net::encodeFrame("").substr(0, 10);
        empties.replace(6 * 10 + 6, 4, std::string("\xFF\xFF\xFF\xFF", 4));  // one length of -1
        for (int round = 0; round < 100; ++round)  // 100 MB in all
            if (!send(empties)) return;
        send(net::encodeFrame(net::buildDrawPush("20190211003,12345")));
    });
    cf::test::StallWatch watch;
    const qint64 residentBefore = cf::test::residentBytes();
    auto t = worker(svc.port());
    t->postCommand(command(net::kNetCmdLogin, net::loginParas("bob", "7", kWord)));
    QTRY_COMPARE_WITH_TIMEOUT(m_delivered.size(), std::size_t(2), 60000);
    QCOMPARE(net::readDrawPush(*net::MsgReader::parse(m_delivered[1])), std::string("20190211003,12345"));
    QVERIFY(svc.finished);
    QVERIFY2(watch.peakResidentBytes() - residentBefore < 32 * 1024 * 1024,
             qPrintable(QString::number(watch.peakResidentBytes() - residentBefore)));
    QVERIFY2(watch.longestStallMs() <= cf::test::kMaxStallMs, qPrintable(QString::number(watch.longestStallMs())));
}

void NetLinkTest::hugeRefusalTextIsCutAndNeverHoldsTheLink() {
    FakeDataService svc;
    m_port = svc.port();
    auto w = window();
    auto feed = std::make_unique<cf::TDrawFeedController>(*w);
    feed->connectService(QStringLiteral("127.0.0.1"), QStringLiteral("bob"), 7);
    QVERIFY(svc.next(net::kCmdLogin));
    std::string huge;
    for (int i = 0; i < 200000; ++i) huge += "拒\n";
    QString shown;
    bool linkGoesOn = false;
    int boxes = 0;
    cf::test::StallWatch watch;
    // While the box is open, the link still hands over what comes next.
    cf::test::whenShown<cf::Tfmmsg>(
        [&](cf::Tfmmsg* box) {
            shown = box->lblmsg->text();
            svc.send(net::buildLoginReply("login", 0, ""));
            linkGoesOn = svc.next(net::kCmdHistory, 5000).has_value();
            box->btnok->click();
        },
        &boxes);
    svc.send(net::buildLoginReply("login", -1, huge));
    QTRY_COMPARE_WITH_TIMEOUT(boxes, 1, 10000);
    QVERIFY(linkGoesOn);
    QVERIFY(shown.count(QLatin1Char('\n')) < cf::kMaxMessageLines);
    QVERIFY(shown.size() < 1000);
    QVERIFY2(watch.longestStallMs() <= cf::test::kMaxStallMs, qPrintable(QString::number(watch.longestStallMs())));
    QVERIFY(watch.peakResidentBytes() < cf::test::kMaxResidentBytes);
    feed.reset();
}

void NetLinkTest::drawsBeforeTheLoginAreDropped() {
    m_port = 1;
    auto w = window();
    auto feed = std::make_unique<cf::TDrawFeedController>(*w);
    QSignalSpy arrived(feed.get(), &cf::TDrawFeedController::drawArrived);
    QSignalSpy latest(feed.get(), &cf::TDrawFeedController::showLatestRequested);
    const std::string before = m_dir->read("Data.db");
    deliver(*w, net::buildHistoryReply({"20190211003,33333"}));
    deliver(*w, net::buildDrawPush("20190211004,44444"));
    QCOMPARE(w->his().getCount(), 2);
    QVERIFY(w->his().objMem.qs.empty());
    QVERIFY(!w->his().bGetHis);
    QCOMPARE(latest.count(), 0);
    QCOMPARE(arrived.count(), 0);
    QCOMPARE(m_dir->read("Data.db"), before);
    // A refused login does not open the door either.
    int boxes = 0;
    cf::test::whenShown<cf::Tfmmsg>([](cf::Tfmmsg* box) { box->btnok->click(); }, &boxes);
    deliver(*w, net::buildLoginReply("login", -1, "no"));
    deliver(*w, net::buildHistoryReply({"20190211003,33333"}));
    QCOMPARE(w->his().getCount(), 2);
    QTRY_COMPARE(boxes, 1);
    feed.reset();
}

void NetLinkTest::badDrawsAreRefused() {
    m_port = 1;
    auto w = window();
    auto feed = std::make_unique<cf::TDrawFeedController>(*w);
    // Local time: 2019-02-11 12:00.
    feed->setLocalClock([] { return std::int64_t(17938) * 86400 + 12 * 3600; });
    QSignalSpy arrived(feed.get(), &cf::TDrawFeedController::drawArrived);
    deliver(*w, net::buildLoginReply("login", 0, ""));
    deliver(*w, net::buildHistoryReply({"20190211003,abcde", "20190211003,1234", "20190211003,", "20190211003,123456",
                                        "2019021100x,12345", "20191399001,12345", "20190230001,12345",
                                        "20190211000,12345", "29999999999,12345", "20190213001,12345",
                                        "20190211003,33333", "20190212001,44444"}));
    // Only the genuine draws, today's and one of tomorrow, are stored.
    cf::THisManager onDisk(m_dir->path());
    onDisk.LoadHis();
    QCOMPARE(onDisk.getCount(), 4);
    QCOMPARE(std::string(onDisk.getRec(2)->issue()), std::string("20190211003"));
    QCOMPARE(std::string(onDisk.getLast()->issue()), std::string("20190212001"));
    // Pushes the same way; a genuine one still comes through afterwards.
    for (const char* bad : {"20190212002,1234x", "20190212002,", "20190299001,12345", "29999999999,12345"})
        deliver(*w, net::buildDrawPush(bad));
    QCOMPARE(arrived.count(), 0);
    deliver(*w, net::buildDrawPush("20190212002,55555"));
    QCOMPARE(arrived.count(), 1);
    feed.reset();
}

void NetLinkTest::poisonedHistoryIsRepairedAtLoad() {
    // A history an earlier version let a peer poison: draws from the future
    // at its end are dropped when the client starts; invalid draws in the
    // middle and everything else stay.
    {
        cf::THisManager his(m_dir->path());
        his.addHis("20190211001", "11111");
        his.addHis("20190211002", "abcde");
        his.addHis("20190211003", "33333");
        his.addHis("20991399001", "12345");
        his.addHis("29999999999", "12345");
        his.Save();
    }
    cf::Tfmshmain w(m_dir->path());
    QCOMPARE(w.his().getCount(), 3);
    QCOMPARE(std::string(w.his().getLast()->issue()), std::string("20190211003"));
    QCOMPARE(w.his().LastData, cf::issueKey("20190211003"));
    cf::THisManager onDisk(m_dir->path());
    onDisk.LoadHis();
    QCOMPARE(onDisk.getCount(), 3);
    QCOMPARE(std::string(onDisk.getRec(1)->number()), std::string("abcde"));
    // A genuine draw is taken again.
    QVERIFY(w.his().addHis("20190211004", "44444"));
}

QTEST_MAIN(NetLinkTest)
#include "NetLinkTest.moc"
