// The host checks and the login worker against a web API on loopback whose
// answers the test writes.

#include "HostileWatch.h"
#include "Wine.h"
#include "webapi/HostileHttp.h"
#include "webapi/HttpStub.h"
#include "platform/ui/MessageDispatch.h"
#include "webapi/ParamCipher.h"
#include "webapi/Secrets.h"
#include "webapi/ui/ApiRequest.h"
#include "webapi/ui/CheckHost.h"
#include "webapi/ui/NetWork.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTest>
#include <QUrlQuery>

#include <chrono>
#include <memory>
#include <thread>

using cf::test::HttpStub;
namespace webapi = cf::webapi;

namespace {

// The key each stubbed reply is encoded with and each captured request parameter is decrypted
// with; the same key is handed to every TNetWork, so the worker and the stub read each other's
// data.
const std::string kKey(cf::secrets::kDefaultWebApiKey);

// Wraps a JSON text as a 200 reply encoded with kKey; the third field is false, so the stub
// answers, while the silent replies below set it to true and send nothing.
HttpStub::Reply encrypted(const std::string& json) {
    return {200, QByteArray::fromStdString(webapi::encodeReply(json, kKey)), false};
}

// The decrypted parameter string of a request "...?Rp=HEX".
std::string paramsOf(const QString& pathAndQuery) {
    // section keeps everything after the first "Rp=", so "/api/SoftApi/ServerData?Rp=AB12" gives
    // "AB12"; a path without "Rp=" gives an empty string to decrypt.
    const QString hex = pathAndQuery.section(QStringLiteral("Rp="), 1);
    return webapi::decryptReply(hex.toStdString(), kKey);
}

}  // namespace

class WebApiClientTest : public QObject {
    Q_OBJECT
private slots:
    void hostCheck_data();
    void hostCheck();
    void hostCheckStoppedOrUnreachable();
    void httpsBaseUrl();
    void loginWorkerLogsInRefreshesAndEnds();
    void loginWorkerWithoutAnswerEnds();
    void loginAnsweredWithAnHttpError_data();
    void loginAnsweredWithAnHttpError();

    // Hostile web APIs.
    void endlessRepliesAreCutAtTheBound_data();
    void endlessRepliesAreCutAtTheBound();
    void aDrippingReplyEndsAtTheDeadline();
    void redirectsAreNotFollowed();

private:
    // done is set only by the apiGet callback, so false means the 60 s guard in get ran out; ms is
    // the wall time from the call until get returns.
    struct GetResult {
        bool done = false;
        bool ok = false;
        QByteArray body;
        qint64 ms = 0;
    };
    // limits defaults to a default-built cf::ApiLimits, so only aDrippingReplyEndsAtTheDeadline
    // tightens the idle and deadline times.
    GetResult get(const QString& url, cf::ApiLimits limits = {});
};

// Runs one cf::apiGet on a network manager local to this call and spins the event loop in 5 ms
// steps until the callback fires or 60 s pass; the guard is far above every time bound checked, so
// r.ms measures the limits inside apiGet, not this loop.
WebApiClientTest::GetResult WebApiClientTest::get(const QString& url, cf::ApiLimits limits) {
    GetResult r;
    QNetworkAccessManager nam;
    QObject context;
    QElapsedTimer clock;
    clock.start();
    cf::apiGet(
        nam, url, &context,
        [&](bool ok, const QByteArray& body) {
            r.done = true;
            r.ok = ok;
            r.body = body;
        },
        limits);
    while (!r.done && clock.elapsed() < 60000) QTest::qWait(5);
    r.ms = clock.elapsed();
    return r;
}

// Only a 200 whose body, once the surrounding blanks are trimmed, is exactly the quoted "OK"
// passes; an unquoted OK fails, and so does a 404 that carries the right body.
void WebApiClientTest::hostCheck_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("passes");
    QTest::newRow("quoted OK") << 200 << QByteArray("\"OK\"") << true;
    QTest::newRow("with blanks and line breaks") << 200 << QByteArray("  \"OK\"\r\n") << true;
    QTest::newRow("OK without quotes") << 200 << QByteArray("OK") << false;
    QTest::newRow("not found") << 404 << QByteArray("\"OK\"") << false;
    QTest::newRow("server error") << 500 << QByteArray("") << false;
}

void WebApiClientTest::hostCheck() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, passes);
    // Every path gets the same reply, so the request list checked at the end is what shows that
    // only the Login path was asked for.
    HttpStub stub([&](const QString&) { return HttpStub::Reply{status, body, false}; });
    // The second argument is the delay before the request (300 ms in the next test); strHost is
    // the base with "api/SoftApi/Login" appended, so the base must end in a slash.
    cf::TCheckHost check(stub.base(), 0);
    QCOMPARE(check.strHost, stub.base() + "api/SoftApi/Login");
    QSignalSpy done(&check, &cf::TCheckHost::finished);
    check.start();
    QVERIFY(done.wait(5000));
    QCOMPARE(check.Conned, passes);
    // Exactly one request: the check neither retries nor asks any other path.
    QCOMPARE(stub.requests, QStringList{"/api/SoftApi/Login"});
}

void WebApiClientTest::hostCheckStoppedOrUnreachable() {
    HttpStub stub([](const QString&) { return HttpStub::Reply{200, "\"OK\"", false}; });
    // Told to stop during its delay: no request, no completion.
    cf::TCheckHost waiting(stub.base(), 300);
    // The spy must exist before start so that a finished signal sent during the wait cannot be
    // missed.
    QSignalSpy waited(&waiting, &cf::TCheckHost::finished);
    waiting.start();
    // Terminate comes right after start, well inside the 300 ms delay; waiting 500 ms gives the
    // request time it would have needed had the stop been ignored.
    waiting.Terminate();
    QTest::qWait(500);
    QCOMPARE(waited.count(), 0);
    QVERIFY(stub.requests.isEmpty());

    // A host that says nothing: the check ends at its time-out.
    HttpStub silent([](const QString&) { return HttpStub::Reply{200, {}, true}; });
    cf::TCheckHost mute(silent.base(), 0);
    // A 300 ms request time-out against a 3000 ms wait leaves room for scheduling while still
    // proving that the time-out, not the wait, ended the check.
    mute.setRequestTimeout(300);
    QSignalSpy muted(&mute, &cf::TCheckHost::finished);
    mute.start();
    QVERIFY(muted.wait(3000));
    QVERIFY(!mute.Conned);

    // No base URL at all: the request cannot be made.
    cf::TCheckHost none(QString(), 0);
    QSignalSpy noneDone(&none, &cf::TCheckHost::finished);
    none.start();
    QVERIFY(noneDone.wait(3000));
    QVERIFY(!none.Conned);
}

void WebApiClientTest::httpsBaseUrl() {
    if (cf::test::runningUnderWine())
        QSKIP("Wine's schannel (over GnuTLS) cannot serve TLS with a certificate loaded from PEM");
    // A web API over TLS with a certificate for 127.0.0.1 that this process
    // trusts.
    QFile certFile(QStringLiteral(CF_TLS_DIR "/loopback.crt"));
    QFile keyFile(QStringLiteral(CF_TLS_DIR "/loopback.key"));
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate cert(&certFile, QSsl::Pem);
    // Adding the certificate to the default CA list and installing that list as the process
    // default lets TCheckHost and TNetWork trust the stub; the change lasts for the rest of the
    // process, so any later test also trusts it.
    QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
    trust.addCaCertificate(cert);
    QSslConfiguration::setDefaultConfiguration(trust);
    // The server configuration is copied from the new default and then given the certificate and
    // the RSA key, so the stub can serve TLS.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(cert);
    tls.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));

    // Login gets the plain quoted OK, GetServer gets the stamp, and any other path gets the login
    // data, whose last field becomes the UserID checked below.
    HttpStub stub(
        [](const QString& path) -> HttpStub::Reply {
            if (path == "/api/SoftApi/Login") return {200, "\"OK\"", false};
            if (path == "/api/SoftApi/GetServer") return encrypted(R"({"code":1,"data":"S1"})");
            return encrypted(R"({"code":1,"data":"bob|S1|S2|600|9"})");
        },
        &tls);
    QVERIFY(stub.base().startsWith("https://"));
    cf::TCheckHost check(stub.base(), 0);
    QSignalSpy done(&check, &cf::TCheckHost::finished);
    check.start();
    QVERIFY(done.wait(5000));
    QVERIFY(check.Conned);

    cf::TMessageDispatch dispatch;
    int userId = 0;
    // own routes every WM_USERINFO to this handler; lParam carries the TGetInfo, so only a
    // successful login sets userId to 9.
    dispatch.own(cf::WM_USERINFO, &dispatch, [&](cf::TMsgEvent& e) { userId = e.lParam().value<webapi::TGetInfo>().UserID; });
    // The worker is never deleted here; the login worker test shows that it deletes itself once it
    // has ended.
    auto* w = new cf::TNetWork(&dispatch, stub.base(), "bob", "pw", kKey);
    w->start();
    QTRY_COMPARE(userId, 9);
    w->Terminate();
    // hostOfUrl must drop the scheme, the port and the path, leaving only the address.
    QCOMPARE(webapi::hostOfUrl(stub.base().toStdString()), std::string("127.0.0.1"));
}

void WebApiClientTest::loginWorkerLogsInRefreshesAndEnds() {
    // mode switches the stub between the phases below: normal answers, no answer, and a
    // logged-in-elsewhere failure.
    QString mode = "ok";
    QStringList params;
    HttpStub stub([&](const QString& path) -> HttpStub::Reply {
        if (path == "/api/SoftApi/GetServer") return encrypted(R"({"code":1,"data":"S1"})");
        // Each non-stamp request is logged before mode is looked at, so requests that get no
        // answer are counted too.
        params << QString::fromStdString(paramsOf(path));
        if (mode == "silent") return {200, {}, true};
        if (mode == "loginagain") return encrypted(R"({"code":0,"data":"loginagain"})");
        // The third field is "S" plus params.size()+1: at the first login params holds one entry,
        // so the stamp is S2; after the first refresh it is S3, which latestStamp reports.
        return encrypted(R"({"code":1,"data":"bob|S1|S)" + std::to_string(params.size() + 1) + R"(|600|42"})");
    });
    cf::TMessageDispatch dispatch;
    QList<std::pair<qint64, webapi::TGetInfo>> results;
    dispatch.own(cf::WM_USERINFO, &dispatch, [&](cf::TMsgEvent& e) {
        results.append({e.wParam(), e.lParam().value<webapi::TGetInfo>()});
    });

    // The password contains the field separator on purpose, to show that it is sent unescaped.
    auto* w = new cf::TNetWork(&dispatch, stub.base(), "bob", "pw|x", kKey);
    // The QPointer turns null once the worker deletes itself, which the last phase waits for.
    QPointer<cf::TNetWork> alive(w);
    QSignalSpy ended(w, &cf::TNetWork::finished);
    // A 400 ms time-out lets the silent refresh end well inside the 800 ms wait below.
    w->setRequestTimeout(400);
    w->start();
    QTRY_COMPARE(results.size(), 1);
    // wParam is 1 for a successful login and 0 for a failure, as in the last phase.
    QCOMPARE(results[0].first, 1);
    QCOMPARE(results[0].second.UserID, 42);
    QCOMPARE(results[0].second.UserName, std::string("bob"));
    // The first login: status 1 and the fresh stamp twice; "|" in the
    // password is sent as it is.
    QCOMPARE(params, QStringList{"bob|pw|x|5|S1|S1|1"});
    // After the login the latest stamp is the third field of the reply and the status moves from 1
    // to 2.
    QCOMPARE(w->latestStamp(), std::string("S2"));
    QCOMPARE(w->loginStatus(), 2);

    // A refresh asked for: made at the next pass, as a refresh.
    QCoreApplication::postEvent(w, new cf::TMsgEvent(cf::WM_USERINFO, 0, 0));
    QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 1000);
    // The refresh sends the first stamp S1, then the latest stamp S2 and status 2, without asking
    // GetServer again.
    QCOMPARE(params.last(), QStringLiteral("bob|pw|x|5|S1|S2|2"));
    QCOMPARE(w->latestStamp(), std::string("S3"));

    // A refresh without an answer changes nothing: no message, the worker
    // lives on.
    mode = "silent";
    QCoreApplication::postEvent(w, new cf::TMsgEvent(cf::WM_USERINFO, 0, 0));
    // The third request has reached the stub; the 800 ms wait then outlasts the 400 ms time-out.
    QTRY_COMPARE(params.size(), 3);
    QTest::qWait(800);
    QCOMPARE(results.size(), 2);
    QVERIFY(alive);
    QCOMPARE(ended.count(), 0);

    // Logged in elsewhere: the failure with its message, then the end.
    mode = "loginagain";
    QCoreApplication::postEvent(w, new cf::TMsgEvent(cf::WM_USERINFO, 0, 0));
    QTRY_COMPARE(results.size(), 3);
    QCOMPARE(results[2].first, 0);
    // The failure carries the worker's fixed message for a login made elsewhere.
    QCOMPARE(results[2].second.MsgInfo, std::string("用户在其他地方登陆,此处已下线！"));
    QTRY_COMPARE(ended.count(), 1);
    QTRY_VERIFY(!alive);
}

void WebApiClientTest::loginWorkerWithoutAnswerEnds() {
    cf::TMessageDispatch dispatch;
    int results = 0;
    dispatch.own(cf::WM_USERINFO, &dispatch, [&](cf::TMsgEvent&) { ++results; });
    // Nothing listens at closedPortUrl, so the worker ends after a failed connection without
    // posting any message, unlike the HTTP errors below, which post a failure.
    auto* w = new cf::TNetWork(&dispatch, cf::test::closedPortUrl(), "bob", "pw", kKey);
    QSignalSpy ended(w, &cf::TNetWork::finished);
    w->start();
    QVERIFY(ended.wait(5000));
    QCOMPARE(results, 0);
}

void WebApiClientTest::loginAnsweredWithAnHttpError_data() {
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<int>("status");
    // One row fails the stamp request and the others fail the login request with a throttle, a
    // server error or a redirect.
    QTest::newRow("stamp, 503") << "/api/SoftApi/GetServer" << 503;
    QTest::newRow("login, 429") << "/api/SoftApi/ServerData" << 429;
    QTest::newRow("login, 500") << "/api/SoftApi/ServerData" << 500;
    QTest::newRow("login, redirect") << "/api/SoftApi/ServerData" << 302;
}

void WebApiClientTest::loginAnsweredWithAnHttpError() {
    QFETCH(QString, endpoint);
    QFETCH(int, status);
    bool failing = true;
    HttpStub stub([&](const QString& path) -> HttpStub::Reply {
        // The fourth field adds header lines; the Location points at port 1, so the 302 row can
        // only pass if the worker reports the status instead of following it.
        if (failing && path.startsWith(endpoint)) return {status, "no", false, "Location: http://127.0.0.1:1/\r\n"};
        if (path == "/api/SoftApi/GetServer") return encrypted(R"({"code":1,"data":"S1"})");
        return encrypted(R"({"code":1,"data":"bob|S1|S2|600|42"})");
    });
    cf::TMessageDispatch dispatch;
    QList<std::pair<qint64, webapi::TGetInfo>> results;
    dispatch.own(cf::WM_USERINFO, &dispatch, [&](cf::TMsgEvent& e) {
        results.append({e.wParam(), e.lParam().value<webapi::TGetInfo>()});
    });

    // The first login: a failure whose message names the status.
    auto* w = new cf::TNetWork(&dispatch, stub.base(), "bob", "pw", kKey);
    QSignalSpy ended(w, &cf::TNetWork::finished);
    w->start();
    QTRY_COMPARE(results.size(), 1);
    QCOMPARE(results[0].first, 0);
    QCOMPARE(QString::fromStdString(results[0].second.MsgInfo),
             QStringLiteral("请求出差，请稍后再试！（HTTP %1）").arg(status));
    QCOMPARE(results[0].second.UserName, std::string("bob"));
    QTRY_COMPARE(ended.count(), 1);

    // Once logged in, a refresh answered so changes nothing: the worker
    // tries again later, as after a lost connection. (A refresh asks for no
    // stamp.)
    if (endpoint.endsWith(QLatin1String("GetServer"))) return;
    failing = false;
    results.clear();
    auto* again = new cf::TNetWork(&dispatch, stub.base(), "bob", "pw", kKey);
    QPointer<cf::TNetWork> alive(again);
    again->start();
    QTRY_COMPARE(results.size(), 1);
    QCOMPARE(results[0].first, 1);
    failing = true;
    // Counting the requests beforehand lets the check below see that the refresh really reached
    // the failing endpoint.
    const qsizetype asked = stub.requests.size();
    QCoreApplication::postEvent(again, new cf::TMsgEvent(cf::WM_USERINFO, 0, 0));
    QTRY_VERIFY(stub.requests.size() > asked);
    QTest::qWait(500);
    // Still a single result after 500 ms: the HTTP error on a refresh posts nothing and the worker
    // stays alive.
    QCOMPARE(results.size(), 1);
    QVERIFY(alive);
    again->Terminate();
}

// --- Hostile web APIs ----------------------------------------------------------------

void WebApiClientTest::endlessRepliesAreCutAtTheBound_data() {
    QTest::addColumn<QByteArray>("header");
    // The rows are a body that is never closed, an endless chunked stream and a declared length
    // far above any bound.
    QTest::newRow("no length, closed never") << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    QTest::newRow("a length of 10 GB") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\n\r\n");
}

void WebApiClientTest::endlessRepliesAreCutAtTheBound() {
    QFETCH(QByteArray, header);
    // Only the chunked row frames each block; the other rows send the raw blocks.
    const bool chunked = header.contains("chunked");
    cf::test::HostileHttp api([&](const std::string&, const cf::test::HostileHttp::Send& send) {
        if (!send(header.toStdString())) return;
        const std::string block(64 * 1024, 'A');
        // The chunk size "10000" is hexadecimal for 65536, the block length, so each chunk is well
        // formed.
        std::string chunk = "10000\r\n" + block + "\r\n";
        // send fails once the client drops the connection, which ends the loop and the server
        // thread.
        while (send(chunked ? chunk : block)) {
        }
    });
    // The watch reports the longest event-loop stall and the peak resident memory while it lives,
    // and both are checked against the cf::test bounds.
    cf::test::StallWatch watch;
    const GetResult r = get(api.base() + "api/SoftApi/Login");
    QVERIFY(!r.ok);
    QVERIFY(r.body.isEmpty());
    // Cutting the reply must happen within 5 s, long before get's own 60 s guard.
    QVERIFY2(r.ms < 5000, qPrintable(QString::number(r.ms)));
    QVERIFY2(watch.longestStallMs() <= cf::test::kMaxStallMs, qPrintable(QString::number(watch.longestStallMs())));
    QVERIFY2(watch.peakResidentBytes() < cf::test::kMaxResidentBytes,
             qPrintable(QString::number(watch.peakResidentBytes())));

    // A reply of exactly the bound is still taken.
    cf::test::HostileHttp fits([](const std::string&, const cf::test::HostileHttp::Send& send) {
        // Exactly kMaxApiReplyBytes with a matching Content-Length, which shows the bound is
        // inclusive: a reply that reaches it is taken whole.
        send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(cf::kMaxApiReplyBytes) + "\r\n\r\n" +
             std::string(std::size_t(cf::kMaxApiReplyBytes), 'B'));
    });
    const GetResult whole = get(fits.base());
    QVERIFY(whole.ok);
    QCOMPARE(whole.body.size(), cf::kMaxApiReplyBytes);
}

void WebApiClientTest::aDrippingReplyEndsAtTheDeadline() {
    // A byte every 100 ms never trips the idle time-out; the deadline ends
    // the request all the same.
    cf::test::HostileHttp api([](const std::string&, const cf::test::HostileHttp::Send& send) {
        // The declared 100000 bytes are never all sent at one byte per 100 ms, so only a time
        // limit can end the request.
        if (!send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")) return;
        while (send("\"")) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    cf::ApiLimits limits;
    // The 1000 ms idle time is ten times the 100 ms gap, so the 1500 ms deadline is what ends the
    // request.
    limits.idleMs = 1000;
    limits.deadlineMs = 1500;
    cf::test::StallWatch watch;
    const GetResult r = get(api.base(), limits);
    QVERIFY(!r.ok);
    // The lower bound just under 1500 ms shows the deadline, not an earlier error, ended the
    // request; the upper bound leaves room for timer slack.
    QVERIFY2(r.ms >= 1400 && r.ms < 4000, qPrintable(QString::number(r.ms)));
    QVERIFY2(watch.longestStallMs() <= cf::test::kMaxStallMs, qPrintable(QString::number(watch.longestStallMs())));
}

void WebApiClientTest::redirectsAreNotFollowed() {
    // Another port of the same host answers as a good web API would; the
    // host check must not reach it through a redirect.
    HttpStub elsewhere([](const QString&) { return HttpStub::Reply{200, "\"OK\"", false}; });
    // Each status carries a Location to the working stub and a quoted OK body; since a non-200
    // status fails even with that body, a passing check could only come from following the
    // redirect.
    for (const char* status : {"301 Moved", "302 Found", "307 Temporary Redirect", "308 Permanent Redirect"}) {
        const std::string to = elsewhere.base().toStdString() + "api/SoftApi/Login";
        cf::test::HostileHttp api([&](const std::string&, const cf::test::HostileHttp::Send& send) {
            send(std::string("HTTP/1.1 ") + status + "\r\nLocation: " + to + "\r\nContent-Length: 4\r\n\r\n\"OK\"");
        });
        cf::TCheckHost check(api.base(), 0);
        QSignalSpy done(&check, &cf::TCheckHost::finished);
        check.start();
        QVERIFY(done.wait(5000));
        QVERIFY2(!check.Conned, status);
        // The other stub must have no requests after any of the four statuses.
        QVERIFY(elsewhere.requests.isEmpty());
    }
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, so no GUI is needed for the event
// loops above.
QTEST_GUILESS_MAIN(WebApiClientTest)
#include "WebApiClientTest.moc"
