// chengfeng-service --config FILE, run as a process: the file's options are
// used, the command line's win, and a bad file stops the service with the
// line named before anything is opened.

#include "TempDir.h"
#include "service/Store.h"

#include <QProcess>
#include <QTest>

class ServiceConfigFileTest : public QObject {
    Q_OBJECT
private slots:
    void fileOptionsApplyAndTheCommandLineWins();
    void badFileIsRefusedWithItsLine_data();
    void badFileIsRefusedWithItsLine();

private:
    // Runs the service to the end; its exit code (-1 when it did not end).
    int run(const QStringList& args, QByteArray* err = nullptr) {
        QProcess p;
        p.start(qEnvironmentVariable("CF_BIN_DIR") + QStringLiteral("/chengfeng-service"), args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        if (err) *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    static QString path(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
};

void ServiceConfigFileTest::fileOptionsApplyAndTheCommandLineWins() {
    cf::test::TempDir dir;
    dir.write("service.conf",
              "# test configuration\n"
              "db = " +
                  (dir.path() / "from-file.db").string() +
                  "\n"
                  "demo-history = 25\n"
                  "seed = 3\n"
                  "http-port = 70000\n");  // out of range: only a command line without its own would fail
    const QString conf = path(dir / "service.conf");

    QByteArray err;
    QCOMPARE(run({"--config", conf, "--setup-only", "--http-port", "0"}, &err), 0);
    QVERIFY2(dir.exists("from-file.db"), err.constData());
    QCOMPARE(cf::service::Store((dir / "from-file.db").string()).drawCount(), 25);

    // The command line's --db and --demo-history win; the file's store is not touched.
    const auto before = std::filesystem::last_write_time(dir / "from-file.db");
    QCOMPARE(
        run({"--db", path(dir / "cli.db"), "--config=" + conf, "--setup-only", "--demo-history=4", "--http-port=0"}),
        0);
    QCOMPARE(cf::service::Store((dir / "cli.db").string()).drawCount(), 4);
    QCOMPARE(std::filesystem::last_write_time(dir / "from-file.db"), before);

    // Without the command line's port, the file's bad one is refused.
    QCOMPARE(run({"--config", conf, "--setup-only"}, &err), 1);
    QVERIFY2(err.contains("a port is a number"), err.constData());
}

void ServiceConfigFileTest::badFileIsRefusedWithItsLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("says");
    QTest::newRow("unknown option") << QByteArray("db = x.db\nhttp-prot = 1\n") << QByteArray("line 2: unknown option");
    QTest::newRow("command line only") << QByteArray("add-user = a:bcdef\n") << QByteArray("line 1: \"add-user\"");
    QTest::newRow("missing file") << QByteArray() << QByteArray("--config:");
}

void ServiceConfigFileTest::badFileIsRefusedWithItsLine() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, says);
    cf::test::TempDir dir;
    if (!text.isEmpty()) dir.write("service.conf", text.toStdString());
    QByteArray err;
    QCOMPARE(run({"--config", path(dir / "service.conf"), "--db", path(dir / "s.db"), "--setup-only"}, &err), 1);
    QVERIFY2(err.contains(says), err.constData());
    // Nothing was opened or made.
    QVERIFY(!dir.exists("s.db"));
}

QTEST_GUILESS_MAIN(ServiceConfigFileTest)
#include "ServiceConfigFileTest.moc"
