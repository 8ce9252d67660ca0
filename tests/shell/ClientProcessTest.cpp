// Starts the built client as separate processes: a copy of it in a temporary
// program directory, which also holds its instance lock, with a temporary
// temp directory, so the lock and the socket are this test's own.

#include "TempDir.h"
#include "history/HisManager.h"
#include "platform/ui/SingleInstance.h"
#include "shell/settings/MyPara.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

#ifdef _WIN32
const QString kExeName = QStringLiteral("chengfeng.exe");
#else
const QString kExeName = QStringLiteral("chengfeng");
#endif

constexpr int kShowInstance = 34779;
constexpr int kClose = 16;

// A client process whose shell log (stderr) is collected.
class Client {
public:
    Client(const QString& program, const QProcessEnvironment& env) {
        m_proc.setProgram(program);
        m_proc.setProcessEnvironment(env);
        m_proc.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_proc, &QProcess::readyReadStandardError,
                         [this] { m_log += m_proc.readAllStandardError(); });
        m_proc.start();
    }
    ~Client() {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(3000);
        }
    }
    // How many times the line "cf.shell: <what>" has been logged.
    int count(const char* what) {
        m_log += m_proc.readAllStandardError();
        return int(m_log.count(QByteArray("cf.shell: ") + what));
    }
    QProcess& proc() { return m_proc; }
    QByteArray log() const { return m_log; }

private:
    QProcess m_proc;
    QByteArray m_log;
};

}  // namespace

class ClientProcessTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondStartShowsTheFirst();
    void staleLockIsTakenOver();
    void heldLockWithoutWindowExitsQuietly();
#ifndef _WIN32
    // Windows has no such signals (the client takes the console's control
    // events instead, which a test cannot send to a window program).
    void terminationSignalEndsLikeExit_data();
    void terminationSignalEndsLikeExit();
#endif

private:
    // Runs a second start; returns its exit code (or -1) and the time taken.
    int runSecond(qint64* ms);
    bool waitFor(Client& c, const char* what, int times, int timeoutMs = 10000);
    QString progDir() const { return QString::fromStdString(m_progDir->path().string()); }

    std::unique_ptr<cf::test::TempDir> m_progDir;
    std::unique_ptr<cf::test::TempDir> m_lockDir;
    QString m_exe;
    QProcessEnvironment m_env;
    QByteArray m_oldTmp;
};

void ClientProcessTest::init() {
    const QString built = qEnvironmentVariable("CF_BIN_DIR") + QLatin1Char('/') + kExeName;
    QVERIFY2(QFile::exists(built), qPrintable(built));
    m_progDir = std::make_unique<cf::test::TempDir>();
    m_lockDir = std::make_unique<cf::test::TempDir>();
    m_exe = QString::fromStdString((m_progDir->path() / kExeName.toStdString()).string());
    QVERIFY(QFile::copy(built, m_exe));
    QFile::setPermissions(m_exe, QFile::permissions(m_exe) | QFile::ExeOwner);

    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("QT_QPA_PLATFORM", "offscreen");
    m_env.insert("QT_LOGGING_RULES", "cf.shell.info=true");
    m_env.insert("TMPDIR", QString::fromStdString(m_lockDir->path().string()));
    // This process looks for the same lock and socket as the clients.
    m_oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_lockDir->path().string().c_str());
}

void ClientProcessTest::cleanup() {
    if (m_oldTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_oldTmp);
    m_progDir.reset();
    m_lockDir.reset();
}

int ClientProcessTest::runSecond(qint64* ms) {
    QElapsedTimer clock;
    clock.start();
    QProcess second;
    second.setProcessEnvironment(m_env);
    second.start(m_exe, {});
    if (!second.waitForFinished(5000)) {
        second.kill();
        second.waitForFinished();
        return -1;
    }
    *ms = clock.elapsed();
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

bool ClientProcessTest::waitFor(Client& c, const char* what, int times, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (c.count(what) < times) {
        if (clock.elapsed() > timeoutMs || c.proc().state() == QProcess::NotRunning) return false;
        c.proc().waitForReadyRead(100);
    }
    return true;
}

void ClientProcessTest::secondStartShowsTheFirst() {
    Client first(m_exe, m_env);
    QVERIFY2(waitFor(first, "started", 1), first.log().constData());

    qint64 ms = 0;
    QCOMPARE(runSecond(&ms), 0);
    QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
    QVERIFY2(waitFor(first, "shown", 1, 2000), first.log().constData());

    // Closed (a close request): without a notification area (as here,
    // headless) the window is minimised, not hidden; started again: shown
    // again.
    cf::SingleInstance probe(m_exe, progDir());
    QVERIFY(probe.sendToRunning(kClose));
    QVERIFY2(waitFor(first, "minimised", 1, 2000), first.log().constData());
    QCOMPARE(first.count("hidden"), 0);
    QCOMPARE(runSecond(&ms), 0);
    QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
    QVERIFY2(waitFor(first, "shown", 2, 2000), first.log().constData());
    QCOMPARE(first.proc().state(), QProcess::Running);
    QCOMPARE(first.count("started"), 1);

    // Closing again never ends it: only an exit does.
    QVERIFY(probe.sendToRunning(kClose));
    QVERIFY(waitFor(first, "minimised", 2, 2000));
    probe.sendToRunning(kClose);
    QVERIFY(waitFor(first, "minimised", 3, 2000));
    QCOMPARE(first.proc().state(), QProcess::Running);
#ifdef _WIN32
    // On Windows terminate() is the close message of the window again.
    first.proc().kill();
    QVERIFY(first.proc().waitForFinished(5000));
#else
    first.proc().terminate();
    QVERIFY(first.proc().waitForFinished(5000));
    QCOMPARE(first.proc().exitCode(), 0);
#endif
}

void ClientProcessTest::staleLockIsTakenOver() {
    {
        Client crashed(m_exe, m_env);
        QVERIFY(waitFor(crashed, "started", 1));
        crashed.proc().kill();  // no cleanup: the lock file stays behind
        QVERIFY(crashed.proc().waitForFinished(3000));
    }
    cf::SingleInstance probe(m_exe, progDir());
    QVERIFY(QFile::exists(probe.lockFilePath()));

    Client next(m_exe, m_env);
    QVERIFY2(waitFor(next, "started", 1), next.log().constData());
    qint64 ms = 0;
    QCOMPARE(runSecond(&ms), 0);
    QVERIFY(waitFor(next, "shown", 1, 2000));
}

void ClientProcessTest::heldLockWithoutWindowExitsQuietly() {
    // The lock is held (here by this test) but nobody listens: a start ends
    // at once with 0 and shows nothing.
    cf::SingleInstance holder(m_exe, progDir());
    QVERIFY(holder.tryAcquire());
    Client second(m_exe, m_env);
    QVERIFY(second.proc().waitForFinished(3000));
    QCOMPARE(second.proc().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.proc().exitCode(), 0);
    QCOMPARE(second.count("started"), 0);
}

#ifndef _WIN32
void ClientProcessTest::terminationSignalEndsLikeExit_data() {
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void ClientProcessTest::terminationSignalEndsLikeExit() {
    QFETCH(int, sig);
    {
        cf::TMyPara para(m_progDir->path());
        para.SetPara("txcs", "7");
        para.Save();
        cf::THisManager his(m_progDir->path());
        his.addHis("20190211001", "12345");
        his.Save();
    }
    const std::string history = m_progDir->read("Data.db");
    Client client(m_exe, m_env);
    QVERIFY2(waitFor(client, "started", 1), client.log().constData());
    // While it runs the settings are in plain text.
    QVERIFY(m_progDir->exists("Run.db"));

    ::kill(pid_t(client.proc().processId()), sig);
    QVERIFY(client.proc().waitForFinished(5000));
    QCOMPARE(client.proc().exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.proc().exitCode(), 0);
    QVERIFY2(client.count("closing") == 1, client.log().constData());
    // Ended as a confirmed exit: only the encrypted settings remain, the
    // history is as it was.
    QVERIFY(!m_progDir->exists("Run.db"));
    QVERIFY(m_progDir->exists("soft.dll"));
    QCOMPARE(m_progDir->read("Data.db"), history);
    cf::TMyPara again(m_progDir->path());
    QCOMPARE(again.GetPara("txcs", ""), std::string("7"));
}
#endif

QTEST_GUILESS_MAIN(ClientProcessTest)
#include "ClientProcessTest.moc"
