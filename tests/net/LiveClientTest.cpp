// The real client (offscreen, as a separate process in a program directory
// of its own) against the real chengfeng-service on loopback: login and the
// history download, pushed draws, the service stopped and started again,
// a refused data-service login, automatic updates off, and services that
// accept a connection and then say nothing.
//
// The client is configured as a user would: settings and the remembered
// account written by chengfeng-cli (the password on its standard input).

#include "FakeDataService.h"
#include "ServiceProcess.h"
#include "TempDir.h"
#include "history/HisManager.h"
#include "history/Timetable.h"
#include "net/MsgCodec.h"
#include "service/DataLink.h"
#include "service/ServiceClient.h"
#include "shell/settings/MyPara.h"
#include "webapi/HttpStub.h"
#include "webapi/ParamCipher.h"
#include "webapi/Secrets.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using cf::test::closedPortUrl;
using cf::test::ServiceProcess;
namespace keys = cf::settings::keys;
namespace net = cf::net;

namespace {

const std::string kKey(cf::secrets::kDefaultWebApiKey);
const std::string kWord(cf::secrets::kDefaultAccessWord);
const QByteArray kPasswords = "demo1234\nchecker99\n";

QString bin(const char* name) {
    return qEnvironmentVariable("CF_BIN_DIR") + QLatin1Char('/') + QLatin1String(name);
}

// Reads the service's draws as a client of its own would: a web login as
// "checker", then the data service's history after 0.
class Checker {
public:
    bool webLogin(const ServiceProcess& s) {
        const std::string stamp = get(s.base() + "api/SoftApi/GetServer").data;
        const cf::webapi::ApiReply r =
            get(s.base() + "api/SoftApi/ServerData?Rp=" +
                QString::fromStdString(cf::webapi::encryptParam(
                    cf::webapi::serverDataParams("checker", "checker99", stamp, stamp, 1), kKey)));
        const auto fields = cf::webapi::splitReplyFields(r.data);
        if (r.code != 1 || fields.size() < 5) return false;
        m_uid = fields[4];
        return true;
    }

    // Every draw the service holds, oldest first ("issue,number").
    std::optional<std::vector<std::string>> draws(quint16 dataPort) {
        if ((!m_link || m_link->sock.state() != QAbstractSocket::ConnectedState) && !open(dataPort))
            return std::nullopt;
        m_link->send(net::buildHistoryRequest("1", "0"));
        auto m = m_link->next(net::kCmdHistory);
        if (!m) return std::nullopt;
        return net::readHistoryReply(*m);
    }

private:
    cf::webapi::ApiReply get(const QString& url) {
        return cf::webapi::decodeReply(cf::test::httpGet(url).toStdString(), kKey);
    }
    bool open(quint16 port) {
        m_link = std::make_unique<cf::test::DataLink>();
        if (!m_link->open(port, "127.0.0.1", 3000)) return false;
        m_link->send(net::buildLogin("checker", m_uid, kWord));
        auto reply = m_link->next(net::kCmdLogin);
        return reply && net::readLoginReply(*reply).code == 0;
    }

    std::unique_ptr<cf::test::DataLink> m_link;
    std::string m_uid;
};

// A client in a program directory of its own, its log (stderr) collected.
class ClientRun {
public:
    ClientRun() {
        m_exe = QString::fromStdString((m_dir.path() / "chengfeng").string());
        QFile::copy(bin("chengfeng"), m_exe);
        QFile::setPermissions(m_exe, QFile::permissions(m_exe) | QFile::ExeOwner);
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert("QT_QPA_PLATFORM", "offscreen");
        m_env.insert("QT_LOGGING_RULES", "cf.shell.info=true;cf.net.info=true;cf.webapi.info=true");
        m_env.insert("TMPDIR", QString::fromStdString(m_lockDir.path().string()));
    }
    ~ClientRun() {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(3000);
        }
    }

    // chengfeng-cli in this directory; its exit code.
    int cli(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.start(bin("chengfeng-cli"), QStringList{"--dir", dir()} + args);
        p.waitForStarted(5000);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(10000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Points the client at the service and remembers "demo" with automatic
    // login.
    bool configure(const QString& url1, const QString& url2, const QString& url3, quint16 dataPort) {
        return cli({"settings", "set", "apiurl1", url1}) == 0 && cli({"settings", "set", "apiurl2", url2}) == 0 &&
               cli({"settings", "set", "apiurl3", url3}) == 0 &&
               cli({"settings", "set", "dataport", QString::number(dataPort)}) == 0 &&
               cli({"account", "remember", "demo", "--auto"}, "demo1234\n") == 0;
    }

    void start() {
        m_proc.setProgram(m_exe);
        m_proc.setProcessEnvironment(m_env);
        QObject::connect(&m_proc, &QProcess::readyReadStandardError, [this] { m_log += m_proc.readAllStandardError(); });
        m_proc.start();
    }
    // A second start: it asks the running client to show itself and ends.
    int startSecond() {
        QProcess second;
        second.setProcessEnvironment(m_env);
        second.start(m_exe, {});
        if (!second.waitForFinished(5000)) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        return second.exitCode();
    }

    // How often a log line holds the text.
    int count(const QString& text) {
        m_log += m_proc.readAllStandardError();
        return static_cast<int>(QString::fromUtf8(m_log).count(text));
    }
    bool waitFor(const QString& text, int times = 1, int ms = 15000) {
        QElapsedTimer t;
        t.start();
        while (count(text) < times) {
            if (t.elapsed() > ms || m_proc.state() == QProcess::NotRunning) return false;
            QTest::qWait(50);
        }
        return true;
    }

    // The client's history, "issue,number" oldest first.
    std::vector<std::string> history() const {
        cf::THisManager his(m_dir.path());
        try {
            his.LoadHis();
        } catch (...) {
        }
        std::vector<std::string> out;
        for (int i = 0; i < his.getCount(); ++i)
            out.push_back(net::joinDrawText(his.getRec(i)->issue(), his.getRec(i)->number()));
        return out;
    }
    void writeHistory(const std::vector<std::string>& draws) {
        cf::THisManager his(m_dir.path());
        for (const std::string& d : draws) {
            const net::DrawText t = net::splitDrawText(d);
            his.addHis(t.issue, t.number);
        }
        his.Save();
    }

    QString dir() const { return QString::fromStdString(m_dir.path().string()); }
    const cf::test::TempDir& programDir() const { return m_dir; }
    QByteArray log() const { return m_log; }
    QProcess& proc() { return m_proc; }

private:
    cf::test::TempDir m_dir;
    cf::test::TempDir m_lockDir;
    QString m_exe;
    QProcessEnvironment m_env;
    QProcess m_proc;
    QByteArray m_log;
};

}  // namespace

class LiveClientTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void updatesOffIgnorePushes();
    void refusedLoginIsShownAndNotRepeated();
    void silentServicesNeverFreezeTheWindow();
    void downloadPushesAndReconnectAfterARestart();

private:
    QTemporaryDir m_store;
    ServiceProcess m_service;
    Checker m_checker;
};

void LiveClientTest::initTestCase() {
    for (const char* p : {"chengfeng", "chengfeng-cli", "chengfeng-service"})
        QVERIFY2(QFile::exists(bin(p)), qPrintable(bin(p)));
    QVERIFY(m_store.isValid());
    // A draw every 2 seconds; a short login time-out, which a refused login
    // does not run into.
    QVERIFY2(m_service.start(m_store.filePath("s.db"),
                             {"--add-user", "demo", "--add-user", "checker", "--demo-history", "40", "--seed", "3",
                              "--demo-interval", "2", "--data-login-timeout", "1"},
                             0, 0, kPasswords),
             qPrintable(m_service.error()));
    QVERIFY(m_checker.webLogin(m_service));
}

void LiveClientTest::cleanupTestCase() {
    m_service.stop();
}

void LiveClientTest::updatesOffIgnorePushes() {
    ClientRun client;
    QVERIFY(client.configure(m_service.base(), closedPortUrl(), closedPortUrl(), m_service.dataPort));
    QCOMPARE(client.cli({"settings", "set", "closeupdate", "1"}), 0);
    const auto draws = m_checker.draws(m_service.dataPort);
    QVERIFY(draws && draws->size() >= 40);
    client.writeHistory({draws->begin(), draws->begin() + 10});
    const std::string before = client.programDir().read("Data.db");

    client.start();
    QVERIFY2(client.waitFor("data service login accepted"), client.log().constData());
    // Pushed draws come and go; nothing is asked for or stored.
    QVERIFY2(client.waitFor("draw pushed", 2, 10000), client.log().constData());
    QCOMPARE(client.count("history batch"), 0);
    QCOMPARE(client.programDir().read("Data.db"), before);
}

void LiveClientTest::refusedLoginIsShownAndNotRepeated() {
    ClientRun client;
    QVERIFY(client.configure(m_service.base(), closedPortUrl(), closedPortUrl(), m_service.dataPort));
    QCOMPARE(client.cli({"settings", "set", "accessword", "wrongwordxxxxx"}), 0);
    client.start();
    QVERIFY2(client.waitFor("data service login refused: 用户验证失败！"), client.log().constData());
    // The refused connection stays open past the service's login time-out,
    // and the link makes no attempt of its own: one connection, one login.
    QTest::qWait(12000);
    QCOMPARE(client.count("data service connection closed"), 0);
    QCOMPARE(client.count("connecting to"), 1);
    QCOMPARE(client.count("login refused"), 1);
    // The message box is open, the window still answers.
    QCOMPARE(client.startSecond(), 0);
    QVERIFY2(client.waitFor("cf.shell: shown", 1, 3000), client.log().constData());
}

void LiveClientTest::silentServicesNeverFreezeTheWindow() {
    // A web API that accepts and says nothing comes first; the data service
    // accepts the connection and never reads or answers.
    cf::test::HttpStub silentWeb([](const QString&) { return cf::test::HttpStub::Reply{200, {}, true}; });
    cf::test::FakeDataService silentData;
    silentData.silent = true;
    ClientRun client;
    QVERIFY(client.configure(silentWeb.base(), m_service.base(), closedPortUrl(), silentData.port()));
    client.start();
    QVERIFY2(client.waitFor("data service connected"), client.log().constData());
    for (int i = 1; i <= 3; ++i) {
        QElapsedTimer t;
        t.start();
        QCOMPARE(client.startSecond(), 0);
        QVERIFY2(client.waitFor("cf.shell: shown", i, 2000), client.log().constData());
        QVERIFY(t.elapsed() < 2500);
        QTest::qWait(700);
    }
    QCOMPARE(client.count("history batch"), 0);
    QVERIFY(silentData.connections >= 1);
}

void LiveClientTest::downloadPushesAndReconnectAfterARestart() {
    ClientRun client;
    QVERIFY(client.configure(m_service.base(), closedPortUrl(), closedPortUrl(), m_service.dataPort));
    auto draws = m_checker.draws(m_service.dataPort);
    QVERIFY(draws && draws->size() >= 40);
    client.writeHistory({draws->begin(), draws->begin() + 10});
    // No password in any file of the program directory.
    for (const char* f : {"config.dll", "soft.dll", "Data.db"})
        QVERIFY(!client.programDir().read(f).empty() && client.programDir().read(f).find("demo1234") == std::string::npos);

    client.start();
    // Logged in by itself; the draws after the tenth are downloaded.
    QVERIFY2(client.waitFor("history batch"), client.log().constData());
    QVERIFY(client.history().size() >= draws->size());
    QVERIFY(std::equal(draws->begin(), draws->end(), client.history().begin()));
    // A pushed draw is appended.
    const std::size_t held = client.history().size();
    QVERIFY2(client.waitFor("draw pushed:", 1, 10000), client.log().constData());
    QTRY_VERIFY(client.history().size() > held);

    // The service stops; draws are made while it is down (imported when it
    // starts again, on the same ports, following the timetable from then on).
    m_service.stop();
    draws = std::nullopt;
    std::string newest = net::splitDrawText(client.history().back()).issue;
    QString extra;
    for (int i = 0; i < 3; ++i) {
        newest = cf::nextIssue(newest);
        extra += QString::fromStdString(newest) + QStringLiteral(",%1\n").arg(12340 + i);
    }
    QFile imports(m_store.filePath("missed.txt"));
    QVERIFY(imports.open(QIODevice::WriteOnly));
    imports.write(extra.toUtf8());
    imports.close();
    const quint16 http = m_service.httpPort, data = m_service.dataPort;
    QTest::qWait(1500);
    QVERIFY2(m_service.start(m_store.filePath("s.db"), {"--import", m_store.filePath("missed.txt")}, http, data),
             qPrintable(m_service.error()));

    // The client logs in again and fetches what it missed: its history ends
    // equal to the service's, complete and in order.
    QVERIFY2(client.waitFor("data service login accepted", 2, 30000), client.log().constData());
    QVERIFY2(client.waitFor("history batch", 2, 10000), client.log().constData());
    std::vector<std::string> mine, theirs;
    QTRY_VERIFY_WITH_TIMEOUT((mine = client.history(), theirs = m_checker.draws(data).value_or(std::vector<std::string>{}),
                              !theirs.empty() && mine == theirs),
                             10000);
    QVERIFY(mine.size() >= 40 + 1 + 3);
    QCOMPARE(net::splitDrawText(mine.back()).issue, newest);
    QVERIFY(!client.log().contains("demo1234"));
}

QTEST_MAIN(LiveClientTest)
#include "LiveClientTest.moc"
