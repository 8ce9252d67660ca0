// Real draws into a running chengfeng-service: `draw add` and `draw import`
// from other processes, an operator's draw source, and what bad input,
// misbehaving sources and a restart may not do to the store or the pushes.

#include "ServiceClient.h"
#include "ServiceProcess.h"
#include "history/Timetable.h"
#include "net/MsgCodec.h"
#include "service/Store.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <map>

using cf::test::DataLink;
using cf::test::ServiceProcess;

namespace {

// The outcome of one service run: its exit code (-1 when it did not end normally) and its decoded
// output streams.
struct Run {
    int rc = -1;
    QString out, err;
};

// Runs the service program as a one-shot command and waits up to 20 s for it.
Run run(const QStringList& args) {
    QProcess p;
    p.start(ServiceProcess::program(), args);
    p.waitForFinished(20000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Opens the store directly and lists every stored draw as "issue,number", so a test can compare
// the store before and after a command.
std::vector<std::string> stored(const QString& db) {
    std::vector<std::string> out;
    for (const auto& d : cf::service::Store(db.toStdString()).drawsAfter(0)) out.push_back(d.issue + "," + d.number);
    return out;
}

// The issues after `from`, n of them.
std::vector<std::string> issuesAfter(std::string from, int n) {
    std::vector<std::string> out;
    // from is overwritten on each step so the calls chain: with n = 3 the results are
    // nextIssue(from), the issue after that, and the one after that.
    for (int i = 0; i < n; ++i) out.push_back(from = cf::nextIssue(from));
    return out;
}

// Polls the service's log file (the store path plus ".log") every 50 ms, reopening it each time so
// lines appended since the last look are seen.
bool waitForLog(const QString& db, const QString& text, int ms = 8000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QFile f(db + ".log");
        if (f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(text)) return true;
        QTest::qWait(50);
    }
    return false;
}

}  // namespace

class ServiceDrawFeedTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLineAndBadDraws();
    void storedDrawsArePushedInIssueOrder();
    void drawSource();
    void restartLosesNoneAndPushesNoneTwice();

private:
    // A store with an account and a few past draws; its newest issue.
    std::string makeStore(const QString& db);

    // One directory for the whole test case; each test uses its own store file inside it.
    QTemporaryDir dir;
};

void ServiceDrawFeedTest::initTestCase() {
    QVERIFY(dir.isValid());
    // Checked first so a missing binary fails here, not as a string of refused runs later.
    QVERIFY(QFile::exists(ServiceProcess::program()));
}

std::string ServiceDrawFeedTest::makeStore(const QString& db) {
    // A setup-only run adds the "feeder" account and 5 demo draws with seed 3; the 5 draws are why
    // newestDraw() can be dereferenced.
    const Run r = run({"--db", db, "--add-user", "feeder:feed1234", "--demo-history", "5", "--seed", "3",
                       "--setup-only"});
    // An empty issue tells the caller the setup failed; every test checks for it.
    if (r.rc != 0) return {};
    return cf::service::Store(db.toStdString()).newestDraw()->issue;
}

void ServiceDrawFeedTest::commandLineAndBadDraws() {
    const QString db = dir.filePath("cli.db");
    const std::string newest = makeStore(db);
    QVERIFY(!newest.empty());
    const auto next = issuesAfter(newest, 3);
    const QString n1 = QString::fromStdString(next[0]), n2 = QString::fromStdString(next[1]);
    QFile bad(dir.filePath("bad.txt"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The first line is a good draw and the second has a bad number, so --strict must refuse the
    // whole file.
    bad.write((next[0] + ",12345\n" + next[1] + ",1234x\n").c_str());
    bad.close();
    // A snapshot proving that none of the refused commands changed the store.
    const auto before = stored(db);

    struct Case {
        QStringList args;
        const char* said;
    };
    // Each case must exit with 1 and say the given phrase on stderr.
    const Case refused[] = {
        {{"bogus"}, "unknown word \"bogus\""},
        {{"draw", "add", n1}, "usage"},
        {{"draw", "remove", n1, "12345"}, "usage"},
        {{"draw", "add", n1, "12345", "--http-port", "9"}, "takes no --http-port"},
        {{"--strict"}, "--strict belongs to draw import"},
        {{"draw", "add", "2026121x001", "12345"}, "not an issue"},
        {{"draw", "add", n1, "1234"}, "not five digits"},
        {{"draw", "add", n1, "12a45"}, "not five digits"},
        {{"draw", "add", n1, "123456"}, "not five digits"},
        {{"draw", "add", QString::fromStdString(newest), before.back().back() == '9' ? "00000" : "99999"},
         "CONFLICT"},
        {{"draw", "add", "20250101001", "12345"}, "not newer than the newest stored draw"},
        {{"draw", "add", "20990101001", "12345"}, "from the future"},
        {{"draw", "add", "19991231001", "12345"}, "before 2000"},
        {{"draw", "import", dir.filePath("missing.txt")}, "nothing stored"},
        {{"draw", "import", "--strict", bad.fileName()}, "nothing stored: 1 bad line(s) (--strict)"},
    };
    for (const Case& c : refused) {
        const Run r = run(QStringList{"--db", db} + c.args);
        QVERIFY2(r.rc == 1 && r.err.contains(c.said), qPrintable(c.args.join(' ') + " -> " + r.err));
    }
    // Even the "draw import" of a partly good file stored nothing.
    QCOMPARE(stored(db), before);

    // Stored once; the same draw again changes nothing and is no error.
    for (const char* said : {"stored ", "already stored"}) {
        const Run r = run({"draw", "add", n1, "12345", "--db", db});
        QVERIFY2(r.rc == 0 && r.out.contains(said), qPrintable(r.out + r.err));
    }
    // Without --strict the good lines go in, the bad ones are named.
    bad.open(QIODevice::WriteOnly);
    // Now next[1] is good and next[2] is bad; next[0] was stored above.
    bad.write((next[1] + ",22222\n" + next[2] + ",1234x\n").c_str());
    bad.close();
    const Run r = run({"--db", db, "draw", "import", bad.fileName()});
    // Without --strict a bad line still makes the exit code 1, but the good line is reported as
    // added.
    QVERIFY2(r.rc == 1 && r.err.contains("line 2: not five digits") && r.out.startsWith("added 1,"),
             qPrintable(r.out + r.err));
    // next[1] is the newest stored draw because next[2] was refused.
    QCOMPARE(stored(db).back(), next[1] + ",22222");
}

void ServiceDrawFeedTest::storedDrawsArePushedInIssueOrder() {
    const QString db = dir.filePath("push.db");
    const std::string newest = makeStore(db);
    QVERIFY(!newest.empty());
    ServiceProcess service;
    // The draw clock is off; the test expects exactly the three draws it adds to be pushed and
    // nothing more.
    QVERIFY2(service.start(db, {"--draw-clock", "off"}), qPrintable(service.error()));
    const auto id = cf::test::webLogin(service.base(), "feeder", "feed1234");
    QVERIFY(id);
    DataLink link;
    QVERIFY(cf::test::dataLogin(link, service.dataPort, "feeder", *id));

    // A file in any order, then a single draw: each pushed once, in order.
    const auto next = issuesAfter(newest, 3);
    QFile file(dir.filePath("two.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Written newest first; the pushes below must still come in issue order.
    file.write((next[1] + ",22222\n" + next[0] + ",11111\n").c_str());
    file.close();
    QCOMPARE(run({"draw", "import", file.fileName(), "--db", db}).rc, 0);
    QCOMPARE(run({"draw", "add", QString::fromStdString(next[2]), "33333", "--db", db}).rc, 0);
    const std::vector<std::string> want{next[0] + ",11111", next[1] + ",22222", next[2] + ",33333"};
    QCOMPARE(cf::test::pushes(link, 3, 5000), want);
    // A further second with nothing pushed shows that no draw came twice.
    QVERIFY(cf::test::pushes(link, 1, 1000).empty());
}

void ServiceDrawFeedTest::drawSource() {
    const QString db = dir.filePath("source.db");
    const std::string newest = makeStore(db);
    QVERIFY(!newest.empty());
    const QString script = dir.filePath("source.sh");
    QFile s(script);
    QVERIFY(s.open(QIODevice::WriteOnly));
    // On every run the script reads the "mode" file and acts on it, so the test switches the
    // source's behaviour without restarting the service.
    s.write("#!/bin/sh\n"
            "d=$(dirname \"$0\")\n"
            "case \"$(cat \"$d/mode\")\" in\n"
            "  feed) cat \"$d/feed.txt\" ;;\n"
            "  hang) cat \"$d/feed.txt\"; sleep 60 & echo $! > \"$d/sleeper\"; wait ;;\n"
            "  crash) cat \"$d/feed.txt\"; ulimit -c 0; kill -SEGV $$ ;;\n"
            "  fail) cat \"$d/feed.txt\"; echo 'no route to the results' >&2; exit 3 ;;\n"
            "  big) cat \"$d/feed.txt\"; head -c 3000000 /dev/zero | tr '\\0' '7' ;;\n"
            "esac\n");
    s.close();
    s.setPermissions(s.permissions() | QFile::ExeOwner);
    const auto write = [&](const QString& name, const std::string& text) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.c_str());
    };
    const auto next = issuesAfter(newest, 2);
    // The same conflicting-number rule as in commandLineAndBadDraws, applied to the newest stored
    // draw.
    const std::string stuck = stored(db).back();
    const std::string conflict = newest + "," + (stuck.back() == '9' ? "00000" : "99999");
    // "idle" matches no case in the script, so the source gives nothing until the client is logged
    // in and can receive the push.
    write("mode", "idle");  // prints nothing
    write("feed.txt", "# newest results\n" + next[0] + ",11111\nnot a draw\n" + conflict + "\n");

    ServiceProcess service;
    QVERIFY2(service.start(db, {"--draw-source", "/bin/sh " + script, "--draw-source-interval", "1"}),
             qPrintable(service.error()));
    const auto id = cf::test::webLogin(service.base(), "feeder", "feed1234");
    QVERIFY(id);
    DataLink link;
    QVERIFY(cf::test::dataLogin(link, service.dataPort, "feeder", *id));
    write("mode", "feed");
    QCOMPARE(cf::test::pushes(link, 1, 5000), std::vector<std::string>{next[0] + ",11111"});
    QVERIFY(waitForLog(db, "line 3 \"not a draw\": more than two fields; skipped"));
    QVERIFY(waitForLog(db, QString::fromStdString("CONFLICT: " + conflict + " refused")));
    QVERIFY(waitForLog(db, QString::fromStdString(next[0] + ",11111: stored")));
    const auto afterFirst = stored(db);
    QCOMPARE(afterFirst.back(), next[0] + ",11111");

    // A run that hangs, crashes, fails or says too much gives nothing, even
    // the good line it printed first; a hanging one is killed with what it
    // started.
    write("mode", "idle");
    // Every broken mode prints this good line first; the loop checks that the store is still
    // unchanged after each.
    write("feed.txt", next[1] + ",22222\n");
    const std::pair<const char*, const char*> broken[] = {
        {"hang", "did not finish within 1 s; killed"},
        {"crash", "ended by a signal"},
        {"fail", "exited with code 3; nothing taken from this run (it said: no route to the results)"},
        {"big", "printed more than 1024 KiB; killed"},
    };
    for (const auto& [mode, said] : broken) {
        write("mode", mode);
        QVERIFY2(waitForLog(db, said), mode);
        QCOMPARE(stored(db), afterFirst);
    }
    // The "hang" run wrote its background sleep's process id here; that process must end, and a
    // zombie ("Z" state in /proc stat) counts as ended.
    QFile sleeper(dir.filePath("sleeper"));
    QVERIFY(sleeper.open(QIODevice::ReadOnly));
    const QString stat = "/proc/" + QString::fromLatin1(sleeper.readAll().trimmed()) + "/stat";
    const auto alive = [&] {
        // A stat file that cannot be opened means the process is gone.
        QFile f(stat);
        return f.open(QIODevice::ReadOnly) && !f.readAll().contains(") Z ");
    };
    QTRY_VERIFY_WITH_TIMEOUT(!alive(), 5000);

    write("mode", "feed");
    // With a working run again, next[1] is taken and pushed once.
    QCOMPARE(cf::test::pushes(link, 1, 5000), std::vector<std::string>{next[1] + ",22222"});
    QCOMPARE(stored(db).back(), next[1] + ",22222");
    QVERIFY(cf::test::pushes(link, 1, 1500).empty());
}

void ServiceDrawFeedTest::restartLosesNoneAndPushesNoneTwice() {
    const QString db = dir.filePath("restart.db");
    const std::string newest = makeStore(db);
    QVERIFY(!newest.empty());
    // 13 issues: next[0] is added before the restart, next[1] to next[11] by the shell loop, and
    // next[12] after the loop has finished.
    const auto next = issuesAfter(newest, 13);
    ServiceProcess service;
    QVERIFY2(service.start(db, {"--draw-clock", "off"}), qPrintable(service.error()));
    auto id = cf::test::webLogin(service.base(), "feeder", "feed1234");
    QVERIFY(id);
    DataLink first;
    QVERIFY(cf::test::dataLogin(first, service.dataPort, "feeder", *id));
    QCOMPARE(run({"draw", "add", QString::fromStdString(next[0]), "10000", "--db", db}).rc, 0);
    QCOMPARE(cf::test::pushes(first, 1, 5000), std::vector<std::string>{next[0] + ",10000"});

    // Draws go on being added, one every 150 ms, while the service stops
    // and starts again.
    QString loop;
    // Builds 11 "draw add" commands numbered 10001 to 10011; "$0" and "$1" are the program and
    // store path passed to sh -c, and "|| exit 1" stops at the first failure, so exit code 0 means
    // all of them were stored.
    for (std::size_t i = 1; i + 1 < next.size(); ++i)
        loop += QStringLiteral("\"$0\" draw add %1 %2 --db \"$1\" || exit 1; sleep 0.15\n")
                    .arg(QString::fromStdString(next[i]))
                    .arg(10000 + i);
    QProcess adder;
    adder.start("/bin/sh", {"-c", loop, ServiceProcess::program(), db});
    QVERIFY(adder.waitForStarted());
    // About 300 ms of adding with the service up, then 300 ms with it down, then a restart on the
    // same two ports.
    QTest::qWait(300);
    service.stop();
    QTest::qWait(300);
    const quint16 http = service.httpPort, data = service.dataPort;
    QVERIFY2(service.start(db, {"--draw-clock", "off"}, http, data), qPrintable(service.error()));
    id = cf::test::webLogin(service.base(), "feeder", "feed1234");
    QVERIFY(id);
    DataLink second;
    QVERIFY(cf::test::dataLogin(second, service.dataPort, "feeder", *id));
    // What it missed comes as history, what is added from then on as pushes.
    second.send(cf::net::buildHistoryRequest("1", next[0].substr(2)));
    const auto reply = second.next(cf::net::kCmdHistory);
    QVERIFY(reply);
    QVERIFY(adder.waitForFinished(20000));
    QCOMPARE(adder.exitCode(), 0);
    // The last one after the rest: when it arrives, every push is in.
    QCOMPARE(run({"draw", "add", QString::fromStdString(next.back()), "19999", "--db", db}).rc, 0);
    // Counts draws from the history reply and from the pushes together; a draw may appear in both,
    // so below only its presence is checked.
    std::map<std::string, int> seen;
    for (const std::string& t : cf::net::readHistoryReply(*reply)) ++seen[t];
    std::vector<std::string> pushed;
    while (pushed.empty() || pushed.back() != next.back() + ",19999") {
        const auto more = cf::test::pushes(second, 1, 5000);
        QVERIFY(!more.empty());
        pushed.push_back(more.front());
    }
    std::string last;
    for (const std::string& t : pushed) {
        // Every text starts with a fixed-length issue, so string order follows issue order, and
        // strictly greater also rules out a repeat.
        QVERIFY2(t > last, t.c_str());  // in order, none twice
        last = t;
        ++seen[t];
    }
    for (std::size_t i = 1; i + 1 < next.size(); ++i) {
        const std::string t = next[i] + "," + std::to_string(10000 + i);
        QVERIFY2(seen.count(t), t.c_str());  // none lost
    }
    // The 5 demo draws plus the 13 added here makes 18.
    QCOMPARE(stored(db).size(), std::size_t(5 + next.size()));
}

QTEST_MAIN(ServiceDrawFeedTest)
#include "ServiceDrawFeedTest.moc"
