// chengfeng-service against hostile peers, on loopback: oversized requests,
// slow and silent connections, more connections than the caps allow, too
// many descriptors, login and registration floods, and history floods. Each
// case starts its own service with small limits, checks that a well-behaved
// client is still served promptly, and that the service's memory stays
// within a stated bound (VmHWM of the child, read from /proc).
//
// Attackers connect from other loopback addresses (127.0.0.2 ...), so the
// per-address limits can be told apart from the global ones.

#include "DataLink.h"
#include "net/FrameCodec.h"
#include "net/MsgCodec.h"
#include "webapi/ParamCipher.h"
#include "webapi/Secrets.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace {

const std::string kKey(cf::secrets::kDefaultWebApiKey);
const std::string kWord(cf::secrets::kDefaultAccessWord);

// How long a well-behaved client may wait for an answer under attack.
constexpr int kPromptMs = 500;
// How much the service's peak memory may grow while it is attacked.
constexpr long kGrowthKb = 16 * 1024;

// One running service with its own store.
struct Service {
    QTemporaryDir dir;
    QProcess proc;
    quint16 http = 0, data = 0;

    bool start(const QStringList& extra, bool lowDescriptors = false) {
        proc.setProgram(qEnvironmentVariable("CF_BIN_DIR") + "/chengfeng-service");
        proc.setArguments(QStringList{"--http-port", "0", "--data-port", "0", "--db", dir.filePath("s.db"),
                                      "--add-user", "goodname:goodpass1", "--add-user", "badname:badpass1"} +
                          extra);
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (lowDescriptors)
            proc.setChildProcessModifier([] {
                const rlimit lim{32, 64};
                ::setrlimit(RLIMIT_NOFILE, &lim);
            });
        proc.start();
        if (!proc.waitForStarted(5000)) return false;
        QElapsedTimer t;
        t.start();
        while (!proc.canReadLine() && t.elapsed() < 20000) proc.waitForReadyRead(200);
        const auto m = QRegularExpression("http=127\\.0\\.0\\.1:(\\d+) data=127\\.0\\.0\\.1:(\\d+)")
                           .match(QString::fromUtf8(proc.readLine()));
        http = static_cast<quint16>(m.captured(1).toUInt());
        data = static_cast<quint16>(m.captured(2).toUInt());
        return http && data;
    }
    ~Service() {
        proc.kill();
        proc.waitForFinished(5000);
    }
    long statusKb(const char* field) const {
        QFile f(QString("/proc/%1/status").arg(proc.processId()));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(static_cast<int>(qstrlen(field)) + 1).trimmed().split(' ')[0].toLong();
        return -1;
    }
    long peakKb() const { return statusKb("VmHWM"); }
    // User and system clock ticks the service has used.
    long cpuTicks() const {
        QFile f(QString("/proc/%1/stat").arg(proc.processId()));
        if (!f.open(QIODevice::ReadOnly)) return -1;
        const QByteArray s = f.readAll();
        const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
        return fields.value(11).toLong() + fields.value(12).toLong();
    }
};

// A connection from a chosen loopback address.
std::unique_ptr<QTcpSocket> connectFrom(const char* source, quint16 port) {
    auto s = std::make_unique<QTcpSocket>();
    s->bind(QHostAddress(QString::fromLatin1(source)), 0);
    s->connectToHost(QHostAddress::LocalHost, port);
    if (!s->waitForConnected(2000)) return nullptr;
    return s;
}

bool closedWithin(QTcpSocket& s, int ms) {
    QElapsedTimer t;
    t.start();
    while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < ms) {
        s.readAll();
        QTest::qWait(20);
    }
    return s.state() != QAbstractSocket::ConnectedState;
}

struct HttpReply {
    int status = -1;
    QByteArray head, body;
};

// One GET on its own connection (or on `keep`, a kept-alive one).
HttpReply httpGet(quint16 port, const QString& target, const char* source = "127.0.0.1", QTcpSocket* keep = nullptr) {
    std::unique_ptr<QTcpSocket> own;
    if (!keep) {
        own = connectFrom(source, port);
        if (!own) return {};
        keep = own.get();
    }
    keep->write("GET " + target.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                (own ? "\r\nConnection: close" : "") + "\r\n\r\n");
    QByteArray got;
    QElapsedTimer t;
    t.start();
    HttpReply r;
    while (t.elapsed() < 5000) {
        keep->waitForReadyRead(50);
        got += keep->readAll();
        const int end = got.indexOf("\r\n\r\n");
        if (end < 0) continue;
        r.head = got.left(end);
        const auto len = QRegularExpression("Content-Length: (\\d+)", QRegularExpression::CaseInsensitiveOption)
                             .match(QString::fromLatin1(r.head));
        if (!len.hasMatch() || got.size() - end - 4 < len.captured(1).toInt()) continue;
        r.body = got.mid(end + 4, len.captured(1).toInt());
        r.status = r.head.mid(9, 3).toInt();
        break;
    }
    return r;
}

cf::webapi::ApiReply api(quint16 port, const QString& endpoint, const std::string& params,
                         const char* source = "127.0.0.1", int* status = nullptr) {
    const HttpReply r =
        httpGet(port, endpoint + QString::fromStdString(cf::webapi::encryptParam(params, kKey)), source);
    if (status) *status = r.status;
    return cf::webapi::decodeReply(r.body.toStdString(), kKey);
}

// A web login; the user id, or empty.
std::string webLogin(quint16 port, const std::string& name, const std::string& pw, const char* source = "127.0.0.1") {
    const std::string s =
        cf::webapi::decodeReply(httpGet(port, "/api/SoftApi/GetServer").body.toStdString(), kKey).data;
    const auto r = cf::webapi::readServerData(
        api(port, "/api/SoftApi/ServerData?Rp=", cf::webapi::serverDataParams(name, pw, s, s, 1), source), name);
    return r.info.Msg == 1 ? std::to_string(r.info.UserID) : std::string();
}

// A data-service connection that can log in.
class Link : public cf::test::DataLink {
public:
    bool open(quint16 port, const char* source = "127.0.0.1") { return DataLink::open(port, source, 2000); }
    bool logIn(const std::string& name, const std::string& id) {
        send(cf::net::buildLogin(name, id, kWord));
        const auto r = next(cf::net::kCmdLogin, 2000);
        return r && cf::net::readLoginReply(*r).code == 0;
    }
};

// The header of a frame whose payload is to follow slowly or never.
std::string frameHeader(std::uint32_t length) {
    std::string h = {'\x10', '\x0D', 0, 0, 0, 0};
    for (int shift = 24; shift >= 0; shift -= 8) h.push_back(static_cast<char>((length >> shift) & 0xFF));
    return h;
}

// Sends head, then up to `total` bytes of fill, for as long as the service
// takes them (at most 5 s); collects what it answers meanwhile.
struct Push {
    qint64 sent = 0;
    QByteArray reply;
};
Push pushUntilRefused(quint16 port, const QByteArray& head, qint64 total) {
    Push p;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    timeval tv{0, 100 * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const int sendBuffer = 64 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return p;
    }
    const QByteArray fill(64 * 1024, 'a');
    auto collect = [&] {
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0;) p.reply.append(buf, n);
    };
    ::send(fd, head.constData(), static_cast<size_t>(head.size()), MSG_NOSIGNAL);
    QElapsedTimer t;
    t.start();
    while (p.sent < total && t.elapsed() < 5000) {
        const ssize_t n = ::send(fd, fill.constData(), static_cast<size_t>(fill.size()), MSG_NOSIGNAL);
        collect();
        if (n > 0) p.sent += n;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;
    }
    for (int i = 0; i < 20 && p.reply.isEmpty(); ++i) {
        QTest::qWait(50);
        collect();
    }
    ::close(fd);
    return p;
}

// The service's peak memory grew by less than the bound since `before`.
void checkGrowth(const Service& svc, long before) {
    const long grown = svc.peakKb() - before;
    qInfo("peak memory %ld kB, grown by %ld kB", svc.peakKb(), grown);
    QVERIFY2(grown < kGrowthKb, qPrintable(QString::number(grown)));
}

}  // namespace

class ServiceHardeningTest : public QObject {
    Q_OBJECT

private slots:
    void oversizedRequestsAreRefusedUnread();
    void slowAndSilentPeersAreClosed();
    void incompleteFramesShareACap();
    void connectionsBeyondTheCapsAreRefused();
    void runningOutOfDescriptorsPausesAccept();
    void loginsAndRegistrationsAreLimited();
    void historyFloodDoesNotStallTheWebApi();
};

void ServiceHardeningTest::oversizedRequestsAreRefusedUnread() {
    Service svc;
    QVERIFY(svc.start({"--http-max-header", "4096", "--http-max-body", "1024"}));
    QCOMPARE(httpGet(svc.http, "/api/SoftApi/Login").body, QByteArray("\"OK\""));
    const long before = svc.peakKb();

    constexpr qint64 kFlood = 32 * 1024 * 1024;
    const QByteArray get = "GET /api/SoftApi/Login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    struct Case {
        const char* what;
        QByteArray head;
        int status;
    };
    const Case cases[] = {
        {"long header field", get + "X-Pad: ", 431},
        {"long URL", "GET /api/SoftApi/Login?Rp=", 431},
        {"many header fields", get + QByteArray("X: y\r\n").repeated(2000), 431},
        {"declared body", get + "Content-Length: 100000000\r\n\r\n", 413},
        {"chunked body", get + "Transfer-Encoding: chunked\r\n\r\n100000\r\n", 413},
    };
    for (const Case& c : cases) {
        const Push p = pushUntilRefused(svc.http, c.head, kFlood);
        QVERIFY2(p.reply.startsWith("HTTP/1.1 " + QByteArray::number(c.status)), c.what);
        // The service stopped taking the bytes long before the end.
        QVERIFY2(p.sent < kFlood / 2, c.what);
        QElapsedTimer t;
        t.start();
        QCOMPARE(httpGet(svc.http, "/api/SoftApi/Login").body, QByteArray("\"OK\""));
        QVERIFY2(t.elapsed() < kPromptMs, c.what);
    }
    checkGrowth(svc, before);
}

void ServiceHardeningTest::slowAndSilentPeersAreClosed() {
    Service svc;
    QVERIFY(svc.start({"--http-timeout", "2", "--data-login-timeout", "2", "--frame-timeout", "2",
                       "--max-connections-per-address", "100"}));
    const std::string goodId = webLogin(svc.http, "goodname", "goodpass1");
    const std::string badId = webLogin(svc.http, "badname", "badpass1");
    QVERIFY(!goodId.empty() && !badId.empty());
    const long before = svc.peakKb();

    std::vector<std::unique_ptr<QTcpSocket>> silent, trickle;
    std::vector<std::unique_ptr<Link>> links;
    for (int i = 0; i < 20; ++i) silent.push_back(connectFrom("127.0.0.2", svc.http));
    for (int i = 0; i < 10; ++i) silent.push_back(connectFrom("127.0.0.2", svc.data));
    for (int i = 0; i < 5; ++i) {
        trickle.push_back(connectFrom("127.0.0.2", svc.http));
        trickle.back()->write("GET /api/SoftApi/Login HTTP/1.1\r\n");
    }
    for (int i = 0; i < 5; ++i) trickle.push_back(connectFrom("127.0.0.2", svc.data));  // a login, byte by byte
    // A data connection that logs in, then sends a frame slowly.
    links.push_back(std::make_unique<Link>());
    QVERIFY(links.back()->open(svc.data, "127.0.0.2"));
    QVERIFY(links.back()->logIn("badname", badId));
    links.back()->sendRaw(frameHeader(100000));
    // Unauthenticated data connections announcing almost maximal frames.
    std::vector<std::unique_ptr<QTcpSocket>> big;
    for (int i = 0; i < 20; ++i) {
        big.push_back(connectFrom("127.0.0.3", svc.data));
        big.back()->write(QByteArray::fromStdString(frameHeader(10485000)) + QByteArray(2 * 1024 * 1024, 'x'));
    }
    for (const auto& s : silent) QVERIFY(s);
    for (const auto& s : trickle) QVERIFY(s);

    const std::string login = cf::net::encodeFrame(cf::net::buildLogin("badname", badId, kWord));
    QElapsedTimer clock;
    clock.start();
    bool goodChecked = false;
    std::size_t at = 0;
    while (clock.elapsed() < 4000) {
        // a byte every 100 ms on each trickling connection
        for (std::size_t i = 0; i < trickle.size(); ++i)
            if (trickle[i]->state() == QAbstractSocket::ConnectedState)
                trickle[i]->write(i < 5 ? QByteArray("X") : QByteArray(1, login[at % login.size()]));
        if (links[0]->sock.state() == QAbstractSocket::ConnectedState) links[0]->sendRaw(std::string(500, 'y'));
        ++at;
        QTest::qWait(100);

        if (!goodChecked && clock.elapsed() > 500) {
            goodChecked = true;
            // The attack is in full swing: the well-behaved client is served.
            QElapsedTimer t;
            t.start();
            QCOMPARE(httpGet(svc.http, "/api/SoftApi/Login").body, QByteArray("\"OK\""));
            Link good;
            QVERIFY(good.open(svc.data));
            QVERIFY(good.logIn("goodname", goodId));
            good.send(cf::net::buildHistoryRequest("1", "0"));
            QVERIFY(good.next(cf::net::kCmdHistory, kPromptMs));
            QVERIFY2(t.elapsed() < 2 * kPromptMs, qPrintable(QString::number(t.elapsed())));
            // The large unauthenticated frames were refused at once.
            for (const auto& s : big) QVERIFY(closedWithin(*s, 100));
            // The slow ones are still open: their time is not up.
            for (const auto& s : trickle) QCOMPARE(s->state(), QAbstractSocket::ConnectedState);
        }
    }
    // Two seconds each, however the bytes trickle, plus the check interval.
    for (const auto& s : silent) QVERIFY(closedWithin(*s, 100));
    for (const auto& s : trickle) QVERIFY(closedWithin(*s, 100));
    QVERIFY(closedWithin(links[0]->sock, 100));
    checkGrowth(svc, before);
}

void ServiceHardeningTest::incompleteFramesShareACap() {
    Service svc;
    QVERIFY(svc.start({"--max-partial-bytes", "4194304", "--frame-timeout", "2"}));
    const std::string goodId = webLogin(svc.http, "goodname", "goodpass1");
    const std::string badId = webLogin(svc.http, "badname", "badpass1");
    QVERIFY(!goodId.empty() && !badId.empty());
    const long before = svc.peakKb();

    // Logged-in connections each holding 3 MB of an unfinished 10 MB frame:
    // the first fits under the cap of 4 MiB, the others are closed.
    std::vector<std::unique_ptr<Link>> links;
    for (int i = 0; i < 4; ++i) {
        links.push_back(std::make_unique<Link>());
        QVERIFY(links.back()->open(svc.data, "127.0.0.2"));
        QVERIFY(links.back()->logIn("badname", badId));
        links.back()->sendRaw(frameHeader(10000000) + std::string(3 * 1024 * 1024, 'z'));
        QTest::qWait(200);
    }
    QCOMPARE(links[0]->sock.state(), QAbstractSocket::ConnectedState);
    for (int i = 1; i < 4; ++i) QVERIFY(closedWithin(links[i]->sock, 500));

    // Small frames are never turned away for it.
    QElapsedTimer t;
    t.start();
    Link good;
    QVERIFY(good.open(svc.data));
    QVERIFY(good.logIn("goodname", goodId));
    good.send(cf::net::buildHistoryRequest("1", "0"));
    QVERIFY(good.next(cf::net::kCmdHistory, kPromptMs));
    QVERIFY(t.elapsed() < kPromptMs);
    // The frame that never completes runs out of time.
    QVERIFY(closedWithin(links[0]->sock, 3000));
    checkGrowth(svc, before);
}

void ServiceHardeningTest::connectionsBeyondTheCapsAreRefused() {
    Service svc;
    QVERIFY(svc.start({"--max-connections", "30", "--max-connections-per-address", "10", "--http-timeout", "3",
                       "--data-login-timeout", "3"}));
    const std::string goodId = webLogin(svc.http, "goodname", "goodpass1");
    QVERIFY(!goodId.empty());
    // Well-behaved clients connected before the flood.
    auto keptHttp = connectFrom("127.0.0.1", svc.http);
    QVERIFY(keptHttp);
    QCOMPARE(httpGet(svc.http, "/api/SoftApi/Login", "", keptHttp.get()).status, 200);
    Link good;
    QVERIFY(good.open(svc.data));
    QVERIFY(good.logIn("goodname", goodId));
    const long before = svc.peakKb();

    struct Flood {
        quint16 port;
        const char* source;
        int count, kept;
    };
    // 1 kept + 10 + 10 + 9 fill the cap of 30; per address no more than 10.
    const Flood floods[] = {{svc.http, "127.0.0.2", 15, 10}, {svc.http, "127.0.0.3", 10, 10},
                            {svc.http, "127.0.0.4", 10, 9},  {svc.data, "127.0.0.2", 15, 10},
                            {svc.data, "127.0.0.3", 10, 10}, {svc.data, "127.0.0.4", 10, 9}};
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (const Flood& f : floods) {
        std::vector<std::unique_ptr<QTcpSocket>> opened;
        for (int i = 0; i < f.count; ++i) {
            opened.push_back(connectFrom(f.source, f.port));
            QVERIFY(opened.back());
            QTest::qWait(5);
        }
        QTest::qWait(200);
        int open = 0;
        for (auto& s : opened) {
            if (s->state() == QAbstractSocket::ConnectedState && !s->waitForDisconnected(0)) ++open;
            held.push_back(std::move(s));
        }
        QCOMPARE(open, f.kept);
    }

    // The clients already connected are served as before.
    QElapsedTimer t;
    t.start();
    QCOMPARE(httpGet(svc.http, "/api/SoftApi/Login", "", keptHttp.get()).status, 200);
    good.send(cf::net::buildHistoryRequest("1", "0"));
    QVERIFY(good.next(cf::net::kCmdHistory, kPromptMs));
    QVERIFY(t.elapsed() < kPromptMs);
    // A new one is refused at once (with 503 on the web API) ...
    const HttpReply refused = httpGet(svc.http, "/api/SoftApi/Login", "127.0.0.5");
    QVERIFY(refused.status == 503 || refused.status == -1);
    // ... until the silent connections run out of time.
    QElapsedTimer wait;
    wait.start();
    while (httpGet(svc.http, "/api/SoftApi/Login", "127.0.0.5").status != 200 && wait.elapsed() < 5000)
        QTest::qWait(200);
    QVERIFY2(wait.elapsed() < 5000, "new clients stay locked out");
    checkGrowth(svc, before);
}

void ServiceHardeningTest::runningOutOfDescriptorsPausesAccept() {
    Service svc;
    // A soft limit of 32 and a hard one of 64; the caps are out of the way.
    QVERIFY(svc.start({"--max-connections", "1000", "--max-connections-per-address", "1000"}, true));
    QFile limits(QString("/proc/%1/limits").arg(svc.proc.processId()));
    QVERIFY(limits.open(QIODevice::ReadOnly));
    QVERIFY(QRegularExpression("Max open files\\s+64\\s+64").match(QString::fromLatin1(limits.readAll())).hasMatch());

    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 60; ++i) flood.push_back(connectFrom("127.0.0.2", i % 2 ? svc.http : svc.data));
    QTest::qWait(300);
    // Out of descriptors, with connections waiting: no busy loop.
    const long ticks = svc.cpuTicks();
    QTest::qWait(1000);
    const long used = svc.cpuTicks() - ticks;
    QVERIFY2(used < sysconf(_SC_CLK_TCK) / 4, qPrintable(QString::number(used)));
    flood.clear();
    // Once descriptors are free again, clients are served.
    QElapsedTimer t;
    t.start();
    while (httpGet(svc.http, "/api/SoftApi/Login").status != 200 && t.elapsed() < 5000) QTest::qWait(100);
    QVERIFY(t.elapsed() < 5000);
    Link link;
    QVERIFY(link.open(svc.data));
    link.send(cf::net::buildHeartbeat());
    QVERIFY(link.next(cf::net::kCmdHeartbeat, 3000));
}

void ServiceHardeningTest::loginsAndRegistrationsAreLimited() {
    Service svc;
    QVERIFY(svc.start({"--register-rate", "2", "--login-rate", "6"}));
    int status = 0;
    // Registrations: two per address, then the reply a client shows as
    // "请求出差，请稍后再试！" (an ordinary answer, not an HTTP error).
    QCOMPARE(api(svc.http, "/api/SoftApi/UserLogin?Rp=", "newuser1|pass1234|123456|123456789|a@ex.com|5").code, 0);
    QCOMPARE(api(svc.http, "/api/SoftApi/UserLogin?Rp=", "newuser2|pass1234|123456|123456789|a@ex.com|5").code, 0);
    const auto busy = api(svc.http, "/api/SoftApi/UserLogin?Rp=", "newuser3|pass1234|123456|123456789|a@ex.com|5",
                          "127.0.0.1", &status);
    QCOMPARE(status, 200);
    QVERIFY(busy.isObject);
    QCOMPARE(busy.code, -3);
    QCOMPARE(
        api(svc.http, "/api/SoftApi/UserLogin?Rp=", "newuser3|pass1234|123456|123456789|a@ex.com|5", "127.0.0.2").code,
        0);

    // Failed logins of a name: after three the name waits, even with the
    // right password ("timeout": log in again), then gets in.
    for (int i = 0; i < 3; ++i) QVERIFY(webLogin(svc.http, "goodname", "wrongpass", "127.0.0.3").empty());
    const std::string s =
        cf::webapi::decodeReply(httpGet(svc.http, "/api/SoftApi/GetServer").body.toStdString(), kKey).data;
    const HttpReply held = httpGet(
        svc.http,
        "/api/SoftApi/ServerData?Rp=" + QString::fromStdString(cf::webapi::encryptParam(
                                            cf::webapi::serverDataParams("goodname", "goodpass1", s, s, 1), kKey)),
        "127.0.0.4");
    QCOMPARE(held.status, 200);
    const auto heldReply = cf::webapi::decodeReply(held.body.toStdString(), kKey);
    QCOMPARE(heldReply.code, 0);
    QCOMPARE(QString::fromStdString(heldReply.data), QStringLiteral("timeout"));
    QTest::qWait(1100);
    QVERIFY(!webLogin(svc.http, "goodname", "goodpass1", "127.0.0.4").empty());

    // Logins per address: six, then "timeout", whatever the name; other
    // addresses go on.
    for (int i = 0; i < 3; ++i) QVERIFY(!webLogin(svc.http, "goodname", "goodpass1", "127.0.0.3").empty());
    const auto over =
        api(svc.http, "/api/SoftApi/ServerData?Rp=", cf::webapi::serverDataParams("badname", "badpass1", s, s, 1),
            "127.0.0.3", &status);
    QCOMPARE(status, 200);
    QCOMPARE(QString::fromStdString(over.data), QStringLiteral("timeout"));
    QVERIFY(!webLogin(svc.http, "badname", "badpass1", "127.0.0.5").empty());

    // Data-service logins (which would tell a name's id) count the same way:
    // six answered, the seventh closes the connection.
    Link probe;
    QVERIFY(probe.open(svc.data, "127.0.0.6"));
    for (int id = 1; id <= 7; ++id) probe.send(cf::net::buildLogin("goodname", std::to_string(id + 100), kWord));
    int answered = 0;
    while (probe.next(cf::net::kCmdLogin, 2000)) ++answered;
    QCOMPARE(answered, 6);
    QVERIFY(closedWithin(probe.sock, 1000));
}

void ServiceHardeningTest::historyFloodDoesNotStallTheWebApi() {
    Service svc;
    QVERIFY(svc.start({"--demo-history", "100000", "--seed", "3"}));
    const std::string goodId = webLogin(svc.http, "goodname", "goodpass1");
    QVERIFY(!goodId.empty());
    Link flood;
    QVERIFY(flood.open(svc.data, "127.0.0.2"));
    QVERIFY(flood.logIn("goodname", goodId));
    // Each request asks for the whole history of 100,000 draws.
    for (int i = 0; i < 12; ++i) flood.send(cf::net::buildHistoryRequest("1", "0"));
    QTest::qWait(50);
    QElapsedTimer t;
    t.start();
    QVERIFY(!webLogin(svc.http, "badname", "badpass1").empty());
    qInfo("a web login took %lld ms during the flood", static_cast<long long>(t.elapsed()));
    QVERIFY2(t.elapsed() < kPromptMs, qPrintable(QString::number(t.elapsed())));
    QVERIFY(flood.next(cf::net::kCmdHistory, 10000));
}

QTEST_GUILESS_MAIN(ServiceHardeningTest)
#include "ServiceHardeningTest.moc"
