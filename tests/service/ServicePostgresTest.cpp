// Several chengfeng-service instances on one PostgreSQL database: a real
// server started here (initdb and pg_ctl in a scratch directory, on a free
// loopback port, as an unprivileged user when the test runs as root), two
// instances on it, each with the same draw source. Accounts and web logins
// made through one hold on the other, every draw reaches the clients of
// both, and when the instance running the draw source is killed the other
// takes over without losing or repeating a draw.

#include "ServiceClient.h"
#include "history/Timetable.h"
#include "net/MsgCodec.h"
#include "service/Store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>

using cf::test::DataLink;

namespace {

// The newest installed PostgreSQL server's program, or empty.
QString serverProgram(const char* name) {
    QDir root("/usr/lib/postgresql");
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions) {
        const QString p = root.filePath(v + "/bin/" + name);
        if (QFile::exists(p)) return p;
    }
    return {};
}

// A PostgreSQL server of the test's own, removed with it.
class ScratchPostgres {
public:
    ~ScratchPostgres() { stop(); }

    // Empty when it runs, else why not.
    QString start() {
        const QString initdb = serverProgram("initdb"), pgctl = serverProgram("pg_ctl");
        if (initdb.isEmpty() || pgctl.isEmpty()) return "no PostgreSQL server (/usr/lib/postgresql/*/bin/initdb)";
        m_pgctl = pgctl;
        // pg_ctl leaves the server behind as an orphan: this process takes
        // it, so that it is reaped when it ends.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        // The server refuses to run as root: it runs as nobody then, in
        // directories of its own.
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("nobody");
            if (!pw) return "no user nobody to run the server as";
            m_uid = pw->pw_uid;
            m_gid = pw->pw_gid;
        }
        if (!m_dir.isValid()) return "no scratch directory";
        for (const QString& d : {m_dir.path(), m_dir.filePath("data"), m_dir.filePath("sock")}) {
            QDir().mkpath(d);
            if (m_uid >= 0 && ::chown(QFile::encodeName(d).constData(), m_uid, m_gid) != 0) return "chown failed";
        }
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                QFile::ExeOther);
        QString out;
        if (!run(initdb,
                 {"-D", m_dir.filePath("data"), "-U", "cf", "--auth=trust", "-E", "UTF8", "--locale=C", "-N"}, out))
            return "initdb failed: " + out;
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0)) return "no free port";
        m_port = probe.serverPort();
        probe.close();
        if (!run(m_pgctl,
                 {"-D", m_dir.filePath("data"), "-l", m_dir.filePath("server.log"), "-w", "-t", "30", "-o",
                  QString("-p %1 -k %2 -c listen_addresses=127.0.0.1 -F").arg(m_port).arg(m_dir.filePath("sock")),
                  "start"},
                 out))
            return "pg_ctl start failed: " + out;
        m_running = true;
        QFile pid(m_dir.filePath("data/postmaster.pid"));
        if (pid.open(QIODevice::ReadOnly)) m_serverPid = pid.readLine().trimmed().toInt();
        return {};
    }

    void stop() {
        if (!m_running) return;
        QString out;
        run(m_pgctl, {"-D", m_dir.filePath("data"), "-m", "immediate", "-w", "stop"}, out);
        m_running = false;
        // The server was left to this process (see start): it is reaped here,
        // not left a zombie where nothing reaps orphans.
        if (m_serverPid > 0) ::waitpid(m_serverPid, nullptr, 0);
    }

    QString uri() const { return QString("postgresql://cf@127.0.0.1:%1/postgres").arg(m_port); }

private:
    bool run(const QString& program, const QStringList& args, QString& out) const {
        QProcess p;
        if (m_uid >= 0)
            p.start("runuser", QStringList{"-u", "nobody", "--", program} + args);
        else
            p.start(program, args);
        p.waitForFinished(60000);
        out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    QString m_pgctl;
    int m_uid = -1, m_gid = -1;
    quint16 m_port = 0;
    bool m_running = false;
    pid_t m_serverPid = -1;
};

// An instance of the service; its log is kept to be read.
class Instance {
public:
    ~Instance() { kill(); }
    bool start(const QString& db, const QStringList& extra) {
        m_proc.setProgram(qEnvironmentVariable("CF_BIN_DIR") + "/chengfeng-service");
        m_proc.setArguments(QStringList{"--db", db, "--http-port", "0", "--data-port", "0"} + extra);
        QObject::connect(&m_proc, &QProcess::readyReadStandardError, [this] { m_log += m_proc.readAllStandardError(); });
        m_proc.start();
        if (!m_proc.waitForStarted(5000)) return false;
        QElapsedTimer t;
        t.start();
        while (!m_proc.canReadLine() && t.elapsed() < 15000 && m_proc.state() == QProcess::Running)
            m_proc.waitForReadyRead(100);
        const QString line = QString::fromUtf8(m_proc.readLine());
        const auto m = QRegularExpression("http=127\\.0\\.0\\.1:(\\d+) data=127\\.0\\.0\\.1:(\\d+)").match(line);
        if (!m.hasMatch()) return false;
        base = QString("http://127.0.0.1:%1/").arg(m.captured(1));
        dataPort = static_cast<quint16>(m.captured(2).toUInt());
        return true;
    }
    bool said(const QString& text) {
        m_log += m_proc.readAllStandardError();
        return QString::fromUtf8(m_log).contains(text);
    }
    bool waitFor(const QString& text, int ms = 8000) {
        QElapsedTimer t;
        t.start();
        while (!said(text) && t.elapsed() < ms) QTest::qWait(50);
        return said(text);
    }
    void kill() {
        if (m_proc.state() == QProcess::NotRunning) return;
        m_proc.kill();  // SIGKILL: nothing of it runs on
        m_proc.waitForFinished(5000);
    }
    QByteArray log() const { return m_log; }

    QString base;
    quint16 dataPort = 0;

private:
    QProcess m_proc;
    QByteArray m_log;
};

}  // namespace

class ServicePostgresTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void accountsAndLoginsAreShared();
    void drawsReachTheClientsOfEveryInstance();
    void anotherInstanceTakesOverTheDrawSource();
    void cleanupTestCase();

private:
    void feed(const std::string& line);

    ScratchPostgres pg;
    QTemporaryDir dir;
    Instance a, b;
    std::unique_ptr<DataLink> onA, onB;
    std::string newest;
};

void ServicePostgresTest::initTestCase() {
    const QString why = pg.start();
    if (!why.isEmpty()) QSKIP(qPrintable("PostgreSQL tests not run: " + why));
    QVERIFY(dir.isValid());
    // A store with a few past draws; the draw source prints what the test
    // writes into its feed.
    QProcess setup;
    setup.start(qEnvironmentVariable("CF_BIN_DIR") + "/chengfeng-service",
                {"--db", pg.uri(), "--demo-history", "5", "--seed", "4", "--setup-only"});
    QVERIFY(setup.waitForFinished(20000));
    QVERIFY2(setup.exitCode() == 0, setup.readAllStandardError().constData());
    newest = cf::service::Store(pg.uri().toStdString()).newestDraw()->issue;
    QFile script(dir.filePath("source.sh"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ncat \"$(dirname \"$0\")/feed.txt\"\n");
    script.close();
    feed("");
    const QStringList source{"--draw-source", "/bin/sh " + script.fileName(), "--draw-source-interval", "1"};
    QVERIFY2(a.start(pg.uri(), source), a.log().constData());
    QVERIFY(a.waitFor("this instance runs the draw source"));
    QVERIFY2(b.start(pg.uri(), source), b.log().constData());
    QVERIFY(b.waitFor("another instance runs the draw source"));
}

void ServicePostgresTest::cleanupTestCase() {
    onA.reset();
    onB.reset();
    a.kill();
    b.kill();
    pg.stop();
}

void ServicePostgresTest::feed(const std::string& line) {
    QFile f(dir.filePath("feed.txt"));
    QVERIFY(f.open(QIODevice::Append));
    f.write(line.c_str());
}

void ServicePostgresTest::accountsAndLoginsAreShared() {
    QCOMPARE(cf::test::registerAccount(a.base, "pgshared", "pass1234"), 0);
    // One name, whichever instance and case.
    QCOMPARE(cf::test::registerAccount(b.base, "PGShared", "other999"), -2);
    // Registered through A, logged in through B, and its web login counts
    // for the data service of A.
    const auto id = cf::test::webLogin(b.base, "pgshared", "pass1234");
    QVERIFY(id);
    QVERIFY(!cf::test::webLogin(a.base, "pgshared", "wrong999"));
    onA = std::make_unique<DataLink>();
    onB = std::make_unique<DataLink>();
    QVERIFY(cf::test::dataLogin(*onA, a.dataPort, "pgshared", *id));
    QVERIFY(cf::test::dataLogin(*onB, b.dataPort, "pgshared", *id));
}

void ServicePostgresTest::drawsReachTheClientsOfEveryInstance() {
    QVERIFY(onA && onB);
    // One from the draw source (run by A), one added from outside.
    const std::string d1 = cf::nextIssue(newest) + ",11111";
    const std::string d2 = cf::nextIssue(d1.substr(0, 11)) + ",22222";
    feed(d1 + "\n");
    for (DataLink* link : {onA.get(), onB.get()}) QCOMPARE(cf::test::pushes(*link, 1, 8000), std::vector<std::string>{d1});
    QProcess add;
    add.start(qEnvironmentVariable("CF_BIN_DIR") + "/chengfeng-service",
              {"draw", "add", QString::fromStdString(d2.substr(0, 11)), "22222", "--db", pg.uri()});
    QVERIFY(add.waitForFinished(20000));
    QCOMPARE(add.exitCode(), 0);
    for (DataLink* link : {onA.get(), onB.get()}) QCOMPARE(cf::test::pushes(*link, 1, 8000), std::vector<std::string>{d2});
    newest = d2.substr(0, 11);
}

void ServicePostgresTest::anotherInstanceTakesOverTheDrawSource() {
    QVERIFY(onB);
    // A runs the draw source; it dies without a word.
    QVERIFY(a.said("this instance runs the draw source"));
    a.kill();
    onA.reset();
    QVERIFY(b.waitFor("this instance runs the draw source"));
    const std::string d3 = cf::nextIssue(newest) + ",33333";
    feed(d3 + "\n");
    // B's client gets the new draw once, and none of the earlier ones again,
    // though the source prints them all every second.
    QCOMPARE(cf::test::pushes(*onB, 1, 8000), std::vector<std::string>{d3});
    QVERIFY(cf::test::pushes(*onB, 1, 2500).empty());
    const auto stored = cf::service::Store(pg.uri().toStdString()).drawsAfter(0);
    QCOMPARE(stored.size(), std::size_t(5 + 3));
    QCOMPARE(stored.back().issue + "," + stored.back().number, d3);
}

QTEST_GUILESS_MAIN(ServicePostgresTest)
#include "ServicePostgresTest.moc"
