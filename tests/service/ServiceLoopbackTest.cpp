// Starts chengfeng-service on loopback (free ports, a temporary store, a
// draw every second) and talks to it as the client does: registration,
// stamp, web login and its status words, the data-service login, history
// and pushed draws, and the update offer with its download.

#include "DataLink.h"
#include "history/Timetable.h"
#include "net/FrameCodec.h"
#include "net/MsgCodec.h"
#include "service/Credentials.h"
#include "service/DataServer.h"
#include "service/DrawSource.h"
#include "update/Crc32.h"
#include "webapi/ParamCipher.h"
#include "webapi/Secrets.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <deque>
#include <optional>

namespace {

// The web API key and data-service access word from cf::secrets. Every request below is encrypted
// with kKey, and every data login sends kWord.
const std::string kKey(cf::secrets::kDefaultWebApiKey);
const std::string kWord(cf::secrets::kDefaultAccessWord);

using Link = cf::test::DataLink;

// The user id of an account "bulk" with a web login of now in `store`.
std::string bulkAccount(cf::service::Store& store) {
    // The session time is the current UTC time, so a data server checks a web login that has only
    // just begun. An empty id means the account could not be found.
    store.addAccount("bulk", cf::service::hashPassword("bulk1234", 1000));
    const auto account = store.findAccount("bulk");
    if (!account) return {};
    store.setSession(account->id, "s", cf::service::utcNowSeconds());
    return std::to_string(account->id);
}

// Opens `link` to the data server on `port` and logs "bulk" in; the login
// reply's code, or nullopt without a connection or a reply.
std::optional<int> logInBulk(Link& link, quint16 port, const std::string& userId) {
    // Returns nullopt when the link does not open or no login reply comes.
    if (!link.open(port)) return std::nullopt;
    link.send(cf::net::buildLogin("bulk", userId, kWord));
    const auto reply = link.next(cf::net::kCmdLogin);
    if (!reply) return std::nullopt;
    return cf::net::readLoginReply(*reply).code;
}

}  // namespace

// QtTest runs the private slots in the order they are declared, and later slots build on earlier
// ones. webLogin sets stamp and userId for statusWords and dataService. stopsOnSigterm ends the
// service process, so it comes last.
class ServiceLoopbackTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void commandLineAccounts();
    void hostCheck();
    void infoPages();
    void registration();
    void webLogin();
    void statusWords();
    void dataService();
    void dataServiceRefusals();
    void badFrameCloses();
    void updateOffer();
    void largeHistoryReachesTheClient();
    void historyBeyondOneFrameIsOneReplyOfTheNewest();
    void refusedLoginKeepsItsConnection();
    void stopsOnSigterm();

private:
    QByteArray get(const QString& pathAndQuery, int* status = nullptr);
    QByteArray getUrl(const QUrl& url, int* status = nullptr);
    cf::webapi::ApiReply api(const QString& endpoint, const std::string& params);
    cf::webapi::ApiReply login(const std::string& params) { return api("api/SoftApi/ServerData?Rp=", params); }

    // Holds the store and both archives for the whole run.
    QTemporaryDir dir;
    QProcess proc;
    quint16 httpPort = 0, dataPort = 0;
    QNetworkAccessManager nam;
    QByteArray archive, updaterArchive;
    std::string stamp, userId;  // of the current web login of "tester"
};

void ServiceLoopbackTest::initTestCase() {
    QVERIFY(dir.isValid());
    // The service binary is looked up in the directory named by CF_BIN_DIR.
    const QString bin = qEnvironmentVariable("CF_BIN_DIR") + "/chengfeng-service";
    QVERIFY2(QFile::exists(bin), qPrintable(bin));
    // Archives above the 8192 bytes below which clients see no update.
    for (int i = 0; i < 20000; ++i) archive.append(char(i * 7 + i / 251));
    updaterArchive = archive.left(9000);
    for (auto [name, bytes] : {std::pair{"new.zip", &archive}, std::pair{"up.zip", &updaterArchive}}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(*bytes);
    }
    // An account made beforehand, its password read from standard input.
    QProcess setup;
    // --setup-only adds the account and exits without serving. The password is read from standard
    // input, so closing the channel ends the input.
    setup.start(bin, {"--db", dir.filePath("s.db"), "--add-user", "fromstdin", "--setup-only"});
    QVERIFY(setup.waitForStarted(5000));
    setup.write("stdinpw77\n");
    setup.closeWriteChannel();
    QVERIFY(setup.waitForFinished(10000));
    QCOMPARE(setup.exitCode(), 0);
    // The password must not be echoed in the setup's error output.
    QVERIFY(!setup.readAllStandardError().contains("stdinpw77"));

    proc.setProgram(bin);
    // Ports of 0 let the system pick free ones. 30 demo draws with seed 5 and one new draw each
    // second. Program version 2.0 and updater version 1.1 give the offers checked in updateOffer.
    proc.setArguments({"--add-user",
                       "fromargs:argvpw88",
                       "--http-port",
                       "0",
                       "--data-port",
                       "0",
                       "--db",
                       dir.filePath("s.db"),
                       "--demo-history",
                       "30",
                       "--seed",
                       "5",
                       "--demo-interval",
                       "1",
                       "--update-archive",
                       dir.filePath("new.zip"),
                       "--update-version",
                       "2.0",
                       "--updater-archive",
                       dir.filePath("up.zip"),
                       "--updater-version",
                       "1.1"});
    // Standard error goes to the test's own; standard output is kept for reading the ports.
    proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc.start();
    QVERIFY(proc.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(proc.canReadLine(), 10000);
    const QString line = QString::fromUtf8(proc.readLine()).trimmed();
    const auto m =
        QRegularExpression("^listening http=127\\.0\\.0\\.1:(\\d+) data=127\\.0\\.0\\.1:(\\d+)$").match(line);
    QVERIFY2(m.hasMatch(), qPrintable(line));
    httpPort = static_cast<quint16>(m.captured(1).toUInt());
    dataPort = static_cast<quint16>(m.captured(2).toUInt());
    // A zero port means the number did not read as a port.
    QVERIFY(httpPort && dataPort);
}

void ServiceLoopbackTest::cleanupTestCase() {
    // Kills the service only if stopsOnSigterm did not already end it.
    if (proc.state() != QProcess::NotRunning) {
        proc.kill();
        proc.waitForFinished(5000);
    }
}

QByteArray ServiceLoopbackTest::getUrl(const QUrl& url, int* status) {
    // Blocks in a local event loop until the reply finishes or 10 seconds pass, whichever comes
    // first.
    QNetworkReply* reply = nam.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    // An unfinished or failed request has no HTTP status, so status reads 0.
    if (status) *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

QByteArray ServiceLoopbackTest::get(const QString& pathAndQuery, int* status) {
    // Every path is relative to the service's HTTP port on 127.0.0.1.
    return getUrl(QUrl(QString("http://127.0.0.1:%1/").arg(httpPort) + pathAndQuery), status);
}

cf::webapi::ApiReply ServiceLoopbackTest::api(const QString& endpoint, const std::string& params) {
    // endpoint ends in "?Rp=", so the encrypted params become the query's value. The reply is
    // decoded with the same key.
    const QByteArray body = get(endpoint + QString::fromStdString(cf::webapi::encryptParam(params, kKey)));
    return cf::webapi::decodeReply(body.toStdString(), kKey);
}

void ServiceLoopbackTest::commandLineAccounts() {
    for (const auto& [name, pw] : {std::pair{"fromstdin", "stdinpw77"}, std::pair{"fromargs", "argvpw88"}}) {
        // A fresh stamp for each account, sent as both first and latest with status 1.
        const std::string s = cf::webapi::decodeReply(get("api/SoftApi/GetServer").toStdString(), kKey).data;
        QCOMPARE(login(cf::webapi::serverDataParams(name, pw, s, s, 1)).code, 1);
    }
    // The password given as an argument no longer shows in the process
    // list, nor does its length: a fixed text stands in its place.
    QFile cmdline(QString("/proc/%1/cmdline").arg(proc.processId()));
    QVERIFY(cmdline.open(QIODevice::ReadOnly));
    const QByteArray args = cmdline.readAll();
    // The argument must read exactly "fromargs:***" between its neighbours. A fixed "***" hides
    // the password's length as well as its text.
    QVERIFY(args.contains(QByteArray("--add-user") + '\0' + "fromargs:***" + '\0' + "--http-port" + '\0'));
    QVERIFY(!args.contains("argvpw88"));
}

void ServiceLoopbackTest::hostCheck() {
    // The Login endpoint answers with the JSON string "OK".
    QCOMPARE(get("api/SoftApi/Login"), QByteArray("\"OK\""));
    int status = 0;
    get("api/SoftApi/Nothing", &status);
    QCOMPARE(status, 404);

    // An HTTP/1.0 connection is closed after the response, even when it
    // asks to be kept.
    QTcpSocket old;
    old.connectToHost(QHostAddress::LocalHost, httpPort);
    QVERIFY(old.waitForConnected(5000));
    // An HTTP/1.0 request that asks for keep-alive. The check waits for the server to close the
    // socket.
    old.write("GET /api/SoftApi/Login HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(old.state(), QAbstractSocket::UnconnectedState, 5000);
    const QByteArray reply = old.readAll();
    // The response repeats the HTTP/1.0 version, and the body "OK" comes last.
    QVERIFY2(reply.startsWith("HTTP/1.0 200") && reply.endsWith("\"OK\""), reply.constData());
}

// The pages the client opens in the browser: UTF-8 HTML with a title.
void ServiceLoopbackTest::infoPages() {
    for (const char* path : {"html/article/201810/11/39.html", "support"}) {
        QNetworkReply* reply = nam.get(QNetworkRequest(QUrl(QString("http://127.0.0.1:%1/").arg(httpPort) + path)));
        // Waits on the reply itself, up to 10 seconds, instead of using getUrl, so its headers can
        // be read.
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QString("text/html; charset=utf-8"));
        const QString page = QString::fromUtf8(reply->readAll());
        // Each page's title is the product name followed by one of its two page names.
        QVERIFY2(page.contains(QRegularExpression("<title>乘风彩票趋势分析 — (更新说明|意见建议)</title>")), path);
        reply->deleteLater();
    }
}

void ServiceLoopbackTest::registration() {
    // Made with code 0. The same name again, even with another password, gives -2. A name of 3
    // characters gives -1.
    QCOMPARE(api("api/SoftApi/UserLogin?Rp=", "tester|pass1234|123456|123456789|t@ex.com|5").code, 0);
    QCOMPARE(api("api/SoftApi/UserLogin?Rp=", "tester|other999|123456|123456789|t@ex.com|5").code, -2);
    QCOMPARE(api("api/SoftApi/UserLogin?Rp=", "tes|pass1234|123456|123456789|t@ex.com|5").code, -1);
    // "XYZ" is not hex, yet the answer is still a JSON object with code -1.
    const auto notHex = cf::webapi::decodeReply(get("api/SoftApi/UserLogin?Rp=XYZ").toStdString(), kKey);
    QVERIFY(notHex.isObject);
    QCOMPARE(notHex.code, -1);
}

void ServiceLoopbackTest::webLogin() {
    const auto s = cf::webapi::decodeReply(get("api/SoftApi/GetServer").toStdString(), kKey);
    QVERIFY(s.isObject);
    QCOMPARE(s.code, 1);
    QVERIFY(!s.data.empty());
    const auto r = login(cf::webapi::serverDataParams("tester", "pass1234", s.data, s.data, 1));
    QCOMPARE(r.code, 1);
    // read as the client does
    const auto res = cf::webapi::readServerData(r, "tester");
    QCOMPARE(res.info.Msg, 1);
    QVERIFY(res.info.UserID > 0);
    QVERIFY(!res.latestStamp.empty());
    QVERIFY(res.latestStamp != s.data);
    // a refresh goes on with the new stamp
    const auto again = login(cf::webapi::serverDataParams("tester", "pass1234", s.data, res.latestStamp, 2));
    QCOMPARE(again.code, 1);
    // Kept for statusWords, which replaces this session, and for dataService's login id.
    stamp = s.data;
    userId = std::to_string(res.info.UserID);
}

void ServiceLoopbackTest::statusWords() {
    const std::string s = cf::webapi::decodeReply(get("api/SoftApi/GetServer").toStdString(), kKey).data;
    // A stamp so old that its login must be answered "timeout".
    const std::string old = "1000000000-00000000";
    struct Case {
        std::string params;
        const char* word;
    };
    const Case cases[] = {
        {cf::webapi::serverDataParams("tester", "wrong999", s, s, 1), "loginerr"},
        {cf::webapi::serverDataParams("nobody", "pass1234", s, s, 1), "loginerr"},
        {"tester|pass1234|4|" + s + "|" + s + "|1", "versionerr"},
        {"tester|pass1234|5|" + s, "error"},
        {cf::webapi::serverDataParams("tester", "pass1234", old, old, 1), "timeout"},
    };
    for (const Case& c : cases) {
        const auto r = login(c.params);
        QVERIFY(r.isObject);
        QCOMPARE(r.code, 0);
        QCOMPARE(QString::fromStdString(r.data), QString(c.word));
    }
    // "0G" is not hex, so the parameter cannot be decrypted and the word is "error".
    const auto notHex = cf::webapi::decodeReply(get("api/SoftApi/ServerData?Rp=0G").toStdString(), kKey);
    QCOMPARE(QString::fromStdString(notHex.data), QString("error"));

    // A second login elsewhere: the refresh of the first gets "loginagain".
    const std::string s2 = cf::webapi::decodeReply(get("api/SoftApi/GetServer").toStdString(), kKey).data;
    // A new login replaces the session of the stamp saved in webLogin.
    QCOMPARE(login(cf::webapi::serverDataParams("tester", "pass1234", s2, s2, 1)).code, 1);
    const auto r = login(cf::webapi::serverDataParams("tester", "pass1234", stamp, stamp, 2));
    QCOMPARE(QString::fromStdString(r.data), QString("loginagain"));
    // The client's message for "loginagain" is what readServerData puts in MsgInfo.
    QCOMPARE(QString::fromStdString(cf::webapi::readServerData(r, "tester").info.MsgInfo),
             QString::fromStdString(cf::webapi::statusWordMessage("loginagain")));
    // The new login's stamp is now the current one.
    stamp = s2;
}

void ServiceLoopbackTest::dataService() {
    Link link;
    QVERIFY(link.open(dataPort));
    // A heartbeat may come before the login.
    link.send(cf::net::buildHeartbeat());
    link.send(cf::net::buildLogin("tester", userId, kWord));
    auto reply = link.next(cf::net::kCmdLogin);
    QVERIFY(reply);
    const auto lr = cf::net::readLoginReply(*reply);
    QCOMPARE(QString::fromStdString(lr.requestId), QString("login"));
    QCOMPARE(lr.code, 0);

    // The whole history, then the draws after the tenth newest.
    link.send(cf::net::buildHistoryRequest("1", "0"));
    auto all = link.next(cf::net::kCmdHistory);
    QVERIFY(all);
    const auto texts = cf::net::readHistoryReply(*all);
    // At least the 30 demo draws, and more for each second the service has run.
    QVERIFY(texts.size() >= 30);
    // The cut is the tenth-newest issue; the request sends it without its first two digits.
    const auto cut = cf::net::splitDrawText(texts[texts.size() - 10]).issue;
    link.send(cf::net::buildHistoryRequest("1", cut.substr(2)));
    auto some = link.next(cf::net::kCmdHistory);
    QVERIFY(some);
    const auto after = cf::net::readHistoryReply(*some);
    QVERIFY(after.size() >= 9);
    std::string prev = cut;
    for (const std::string& t : after) {
        const auto d = cf::net::splitDrawText(t);
        QCOMPARE(d.number.size(), std::size_t(5));
        // Issues are fixed-width digit strings, so comparing them as text follows issue order.
        // Each must be later than the one before.
        QVERIFY2(d.issue > prev, t.c_str());
        prev = d.issue;
    }

    // The next draw arrives by itself.
    auto push = link.next(cf::net::kCmdDrawPush, 5000);
    QVERIFY(push);
    const auto d = cf::net::splitDrawText(cf::net::readDrawPush(*push));
    QVERIFY2(d.issue > prev, d.issue.c_str());
    QCOMPARE(d.number.size(), std::size_t(5));
}

void ServiceLoopbackTest::dataServiceRefusals() {
    struct Case {
        std::string name, id, word;
    };
    // A wrong access word, an unknown name, and an id that is not tester's.
    const Case cases[] = {{"tester", userId, "wrongwordxxxx"}, {"nobody", userId, kWord}, {"tester", "99999", kWord}};
    for (const Case& c : cases) {
        Link link;
        QVERIFY(link.open(dataPort));
        link.send(cf::net::buildLogin(c.name, c.id, c.word));
        auto reply = link.next(cf::net::kCmdLogin);
        QVERIFY(reply);
        const auto lr = cf::net::readLoginReply(*reply);
        QCOMPARE(lr.code, -1);
        QVERIFY(!lr.msg.empty());
        // No history and no pushes for a refused connection.
        link.send(cf::net::buildHistoryRequest("1", "0"));
        // Nothing comes back for the history request within 1.5 seconds.
        QVERIFY(!link.next(cf::net::kCmdHistory, 1500));
    }
    // An account without a web login is refused too.
    QCOMPARE(api("api/SoftApi/UserLogin?Rp=", "offline|pass1234|123456|123456789|o@ex.com|5").code, 0);
    Link link;
    QVERIFY(link.open(dataPort));
    // its id is the next after tester's
    link.send(cf::net::buildLogin("offline", std::to_string(std::stoll(userId) + 1), kWord));
    auto reply = link.next(cf::net::kCmdLogin);
    QVERIFY(reply);
    QCOMPARE(cf::net::readLoginReply(*reply).code, -1);
}

void ServiceLoopbackTest::badFrameCloses() {
    Link link;
    QVERIFY(link.open(dataPort));
    // A header with 0x11 in place of 0x10; the server must close the link within 5 seconds.
    link.sock.write(QByteArray("\x11\x0D\0\0\0\0\0\0\0\x01\x00", 11));
    QTRY_COMPARE_WITH_TIMEOUT(link.sock.state(), QAbstractSocket::UnconnectedState, 5000);
}

void ServiceLoopbackTest::updateOffer() {
    // 1.9 is below the offered 2.0, so the program archive is offered with its CRC.
    const auto r = api("api/SoftApi/UpDate?Rp=", cf::webapi::updateParams(5, "1.9"));
    QCOMPARE(r.code, 1);
    QVERIFY(r.hasCrc);
    int status = 0;
    const QByteArray bytes = getUrl(QUrl(QString::fromStdString(r.data)), &status);
    QCOMPARE(status, 200);
    QCOMPARE(bytes, archive);
    // The CRC of the downloaded bytes must match the crc text of the offer.
    QCOMPARE(cf::update::checkCrc(cf::update::crc32Of(bytes.toStdString()), r.crc), cf::update::CrcCheck::Match);

    // The updater, at version 0, is below 1.1 and is offered the updater archive.
    const auto u = api("api/SoftApi/UpDate?Rp=", cf::webapi::updateParams(4, "0"));
    QCOMPARE(u.code, 1);
    QCOMPARE(getUrl(QUrl(QString::fromStdString(u.data))), updaterArchive);
    QCOMPARE(cf::update::checkCrc(cf::update::crc32Of(updaterArchive.toStdString()), u.crc),
             cf::update::CrcCheck::Match);

    // The address offered is the one the client used.
    const QByteArray viaName = getUrl(QUrl(QString("http://localhost:%1/api/SoftApi/UpDate?Rp=").arg(httpPort) +
                                           QString::fromStdString(cf::webapi::encryptParam("5|1.9", kKey))));
    QCOMPARE(QString::fromStdString(cf::webapi::decodeReply(viaName.toStdString(), kKey).data),
             QString("http://localhost:%1/download/update.zip").arg(httpPort));

    // A client already at the offered version gets code 0 and "no update".
    for (const auto& p : {cf::webapi::updateParams(5, "2.0"), cf::webapi::updateParams(4, "1.1")}) {
        const auto none = api("api/SoftApi/UpDate?Rp=", p);
        QCOMPARE(none.code, 0);
        QCOMPARE(QString::fromStdString(none.data), QString("no update"));
    }
}

// A data server in this process, with an unsent-data limit below the size of
// one history reply: the reply a client asked for still goes out whole.
void ServiceLoopbackTest::largeHistoryReachesTheClient() {
    cf::service::Store store(dir.filePath("inproc.db").toStdString());
    const std::string bulkId = bulkAccount(store);
    QVERIFY(!bulkId.empty());
    // 100 draws, 20260101001 to 20260101100, all with the same number.
    for (int seq = 1; seq <= 100; ++seq) store.addDraw(QString::asprintf("20260101%03d", seq).toStdString(), "12345");
    cf::service::DataConfig cfg;
    cfg.accessWord = kWord;
    // 1000 bytes is less than the history reply of 100 draws.
    cfg.maxUnsentBytes = 1000;
    cf::service::DataServer server(store, cfg);
    QVERIFY(server.listen("127.0.0.1", 0));

    Link link;
    QCOMPARE(logInBulk(link, server.port(), bulkId), std::optional<int>(0));
    link.send(cf::net::buildHistoryRequest("1", "0"));
    auto history = link.next(cf::net::kCmdHistory);
    QVERIFY(history);
    // All 100 draws arrive in one reply, despite the limit.
    QCOMPARE(cf::net::readHistoryReply(*history).size(), std::size_t(100));
}

// More draws than one frame holds: one reply with the newest that fit, and
// the draws made after it follow it.
void ServiceLoopbackTest::historyBeyondOneFrameIsOneReplyOfTheNewest() {
    cf::service::Store store(dir.filePath("big.db").toStdString());
    const std::string bulkId = bulkAccount(store);
    QVERIFY(!bulkId.empty());
    cf::service::DrawGenerator gen(3);
    // Every draw time from 2000 on: 49 a day for more than 26 years.
    QVERIFY(cf::service::fillDemoHistory(store, 10'000'000, cf::localNowSeconds(), gen) > 460'000);
    cf::service::DataConfig cfg;
    cfg.accessWord = kWord;
    cf::service::DataServer server(store, cfg);
    QVERIFY(server.listen("127.0.0.1", 0));

    Link link;
    QCOMPARE(logInBulk(link, server.port(), bulkId), std::optional<int>(0));
    link.send(cf::net::buildHistoryRequest("1", "0"));
    // A reply this large gets 20 seconds.
    auto history = link.next(cf::net::kCmdHistory, 20000);
    QVERIFY(history);
    const auto texts = cf::net::readHistoryReply(*history);
    // A reply entry of "yyyymmddsss,ddddd" takes 24 bytes; the frame holds
    // 10485760 bytes of payload, 21 of them the reply's own keys.
    QCOMPARE(texts.size(), std::size_t((10485760 - 21) / 24));
    // The last entry is the newest stored draw, and the entries rise in order, so the oldest were
    // left out.
    QCOMPARE(cf::net::splitDrawText(texts.back()).issue, store.newestDraw()->issue);
    for (std::size_t i = 1; i < texts.size(); ++i) QVERIFY(texts[i - 1] < texts[i]);
    // Nothing else answers the request.
    server.pushDraw("20991231001", "12345");
    auto push = link.next(cf::net::kCmdDrawPush, 5000);
    QVERIFY(push);
    QVERIFY(!link.next(cf::net::kCmdHistory, 0));
    // Asked again from the newest it holds, the client gets nothing older.
    link.send(cf::net::buildHistoryRequest("1", cf::net::splitDrawText(texts.back()).issue.substr(2)));
    auto next = link.next(cf::net::kCmdHistory);
    QVERIFY(next);
    QVERIFY(cf::net::readHistoryReply(*next).empty());
}

// A refused login is not repeated on its connection, so the connection stays;
// only a connection that never sends a login runs out of time for it.
void ServiceLoopbackTest::refusedLoginKeepsItsConnection() {
    cf::service::Store store(dir.filePath("refused.db").toStdString());
    store.addAccount("someone", cf::service::hashPassword("some1234", 1000));
    const auto account = store.findAccount("someone");
    QVERIFY(account);
    store.setSession(account->id, "s", cf::service::utcNowSeconds());
    cf::service::DataConfig cfg;
    cfg.accessWord = kWord;
    // A connection that sends no login is closed after 300 ms.
    cfg.loginTimeoutMs = 300;
    cf::service::DataServer server(store, cfg);
    QVERIFY(server.listen("127.0.0.1", 0));
    const std::string uid = std::to_string(account->id);

    Link silent, refused, lapsed;
    QVERIFY(silent.open(server.port()));
    QVERIFY(refused.open(server.port()));
    QVERIFY(lapsed.open(server.port()));
    refused.send(cf::net::buildLogin("someone", uid, "wrongwordxxxx"));
    auto r = refused.next(cf::net::kCmdLogin);
    QVERIFY(r);
    QCOMPARE(cf::net::readLoginReply(*r).code, -1);
    // Accepted, then refused on the same connection: logged out, still open.
    lapsed.send(cf::net::buildLogin("someone", uid, kWord));
    r = lapsed.next(cf::net::kCmdLogin);
    QVERIFY(r);
    QCOMPARE(cf::net::readLoginReply(*r).code, 0);
    lapsed.send(cf::net::buildLogin("someone", uid, "wrongwordxxxx"));
    r = lapsed.next(cf::net::kCmdLogin);
    QVERIFY(r);
    QCOMPARE(cf::net::readLoginReply(*r).code, -1);

    // The silent link is closed by the login timeout.
    QTRY_COMPARE_WITH_TIMEOUT(silent.sock.state(), QAbstractSocket::UnconnectedState, 3000);
    // Twice the login timeout, so the two answered links would have been closed by now if the
    // timeout applied to them.
    QTest::qWait(600);
    for (Link* l : {&refused, &lapsed}) {
        QCOMPARE(l->sock.state(), QAbstractSocket::ConnectedState);
        l->send(cf::net::buildHeartbeat());
        QVERIFY(l->next(cf::net::kCmdHeartbeat));
        // Still no draws for it.
        server.pushDraw("20260101001", "12345");
        l->send(cf::net::buildHistoryRequest("1", "0"));
        // Neither the pushed draw nor a history reply reaches a link that is not logged in.
        QVERIFY(!l->next(cf::net::kCmdDrawPush, 300));
        QVERIFY(!l->next(cf::net::kCmdHistory, 0));
    }
}

void ServiceLoopbackTest::stopsOnSigterm() {
    ::kill(static_cast<pid_t>(proc.processId()), SIGTERM);
    QVERIFY(proc.waitForFinished(5000));
    QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
    QCOMPARE(proc.exitCode(), 0);
}

// Builds a main for the test object without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(ServiceLoopbackTest)
#include "ServiceLoopbackTest.moc"
