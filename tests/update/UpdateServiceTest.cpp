// The update feature against chengfeng-service on loopback: the check, the
// two downloads with their CRC and size rules, the updater's archive and its
// extraction, the progress window, "upinfo.up" and the updater's start. The
// program directory lies inside a scratch folder of which nothing else may
// change. Also the pages behind "检测更新" and "意见建议".

#include "ServiceProcess.h"
#include "FakeClientContext.h"
#include "TempDir.h"
#include "history/HisManager.h"
#include "notice/ui/LinksController.h"
#include "platform/ui/MessageDispatch.h"
#include "platform/ui/UrlOpener.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"
#include "update/UpdateFlow.h"
#include "update/TestSigner.h"
#include "update/ZipMaker.h"
#include "webapi/HttpStub.h"
#include "webapi/ParamCipher.h"
#include "webapi/Secrets.h"
#include "update/ui/ProgramStarter.h"
#include "update/ui/UpdateController.h"
#include "update/ui/UpdateProgress.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include <random>

using cf::test::listTree;
using cf::test::ServiceProcess;
using cf::test::TempDir;
using cf::test::ZipEntry;
namespace fs = std::filesystem;

namespace {


// Records each start as "PROGRAM in DIR" in the caller's list and reports success, so no process
// is ever launched. The list must outlive the starter; run() gets this by declaring Outcome before
// the controller.
class FakeStarter : public cf::IProgramStarter {
public:
    explicit FakeStarter(QStringList& log) : m_log(log) {}
    bool start(const QString& program, const QString& workingDir) override {
        m_log << program + QStringLiteral(" in ") + workingDir;
        return true;
    }

private:
    QStringList& m_log;
};

// Sees the progress messages on their way to their owner.
class ProgressWatch : public QObject {
public:
    // Filters events on the dispatch object, so it sees every progress message before the owner
    // handles it.
    ProgressWatch(QObject* dispatch, cf::TUpdateController& uc) : m_uc(uc) { dispatch->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        // wParam 1 counts a transfer's begin, 3 its end, and 2 a progress step. Returning false
        // always lets the message go on to its owner.
        if (e->type() != cf::msgType(cf::WM_UPDATEPROGRESS)) return false;
        const auto* m = static_cast<cf::TMsgEvent*>(e);
        if (m->wParam() == 1) ++begins;
        if (m->wParam() == 3) ++ends;
        // The window opened by the transfer's begin is there while bytes come.
        if (m->wParam() == 2 && m_uc.progressWindow() && m_uc.progressWindow()->isVisible()) ++shownWhileProgress;
        return false;
    }
    int begins = 0, ends = 0, shownWhileProgress = 0;

private:
    cf::TUpdateController& m_uc;
};

// A fixed seed gives the same bytes on every run, and each call site uses its own seed, so no two
// archives in one test can be mistaken for each other.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    // Keeps only the low byte of each 32-bit draw.
    for (char& c : s) c = char(gen() & 0xFF);
    return s;
}

// A missing file reads as an empty string, since a failed stream yields an iterator that is
// already at its end.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Stays all false and zero when the service does not start; bupdate and started are the two
// arguments of updateFinished.
struct Outcome {
    bool finished = false;
    bool bupdate = false;
    bool started = false;
    QStringList starts;
    int begins = 0, ends = 0, shownWhileProgress = 0;
    bool windowLeftOpen = false;
};

}  // namespace

class UpdateServiceTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void newVersionAndUpdaterAreTakenAndStarted();
    void nothingWithoutThePublishersKey();
    void updaterArchiveWritingTheProgramsData();
    void downloadRedirects();
    void refusedDownloads_data();
    void refusedDownloads();
    void updaterArchiveThatClimbsOut_data();
    void updaterArchiveThatClimbsOut();
    void currentUpdaterIsKeptAndStarted();
    void endsWithTheProgram();
    void pagesBehindTheButtons();
    void progressWindow();

private:
    // prog lies inside m_root and nothing else does, so any write that escapes prog shows up in
    // rootTree.
    fs::path prog() const { return m_root->path() / "prog"; }
    QString file(const std::string& name, const std::string& bytes) {
        const fs::path p = m_files->path() / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return QString::fromStdString(p.string());
    }
    QString zip(const std::string& name, const std::vector<ZipEntry>& entries) {
        const fs::path p = m_files->path() / name;
        cf::test::writeZip(p, entries);
        return QString::fromStdString(p.string());
    }
    // The publisher's signature of a file, written beside it as FILE.sig.
    QString signature(const QString& archive, const cf::test::TestSigner& by) {
        // Signs the archive's exact bytes and stores the signature as NAME.sig next to the archive
        // in m_files, whose path goes to the service.
        const std::string bytes = readFile(archive.toStdString());
        return file(fs::path(archive.toStdString()).filename().string() + ".sig", by.sign(bytes));
    }
    // The service's options offering the new version and an updater, both
    // signed by the publisher.
    QStringList signedOffer(const QString& upZip) {
        // Offers version 2.0 of the program and version 1.0 of the updater, each with a signature
        // made by m_publisher.
        return {"--update-archive",   m_programFile, "--update-version",    "2.0",
                "--update-signature", signature(m_programFile, m_publisher),
                "--updater-archive",  upZip,         "--updater-version",   "1.0",
                "--updater-signature", signature(upZip, m_publisher)};
    }
    // Starts the service with the arguments and runs one check against it.
    Outcome run(const QStringList& serviceArgs);
    std::vector<std::string> rootTree() const { return listTree(m_root->path()); }

    std::unique_ptr<TempDir> m_root;   // holds the program directory only
    std::unique_ptr<TempDir> m_files;  // the service's store and archives
    std::string m_program;             // the new version's archive
    QString m_programFile;
    cf::test::TestSigner m_publisher;
    std::optional<cf::update::PublicKey> m_trusted;  // the key the client was built with
};

// Qt calls init before each test function and each data row, so every case starts with empty
// folders, a 20000-byte program archive (seed 1, above the 8192-byte limit) and the publisher's
// key trusted.
void UpdateServiceTest::init() {
    m_root = std::make_unique<TempDir>();
    m_files = std::make_unique<TempDir>();
    fs::create_directories(prog());
    m_program = randomBytes(20000, 1);
    m_programFile = file("new.zip", m_program);
    m_trusted = m_publisher.publicKey();
}

void UpdateServiceTest::cleanup() {
    m_root.reset();
    m_files.reset();
}

// The order matters: the watch and the spy exist before startUpdateCheck, so the first begin and
// the finish signal cannot pass unseen.
Outcome UpdateServiceTest::run(const QStringList& serviceArgs) {
    Outcome out;
    ServiceProcess svc;
    // The service keeps its store in svc.db inside m_files. If it cannot start, run returns an
    // all-false Outcome and the caller's check on finished fails.
    if (!svc.start(QString::fromStdString((m_files->path() / "svc.db").string()), serviceArgs)) {
        qWarning() << "service:" << svc.error();
        return out;
    }
    cf::test::FakeClientContext ctx(prog());
    cf::TUpdateController uc(ctx);
    uc.setProgramStarter(std::make_unique<FakeStarter>(out.starts));
    // This name is what lands in upinfo.up, as "chengfeng" plus a line break.
    uc.setProgramFileName(QStringLiteral("chengfeng"));
    uc.setPublicKey(m_trusted);
    ProgressWatch watch(&ctx.messages(), uc);
    QSignalSpy done(&uc, &cf::TUpdateController::updateFinished);
    uc.startUpdateCheck(svc.base());
    // The second call must start nothing; otherwise the six begins expected for one run would show
    // up twice.
    uc.startUpdateCheck(svc.base());  // once per run
    out.finished = done.wait(30000);
    if (out.finished) {
        out.bupdate = done.at(0).at(0).toBool();
        out.started = done.at(0).at(1).toBool();
    }
    // Delivers what is still queued behind the signal, so the end counts and the window's
    // visibility are final when read.
    QCoreApplication::processEvents();
    out.begins = watch.begins;
    out.ends = watch.ends;
    out.shownWhileProgress = watch.shownWhileProgress;
    out.windowLeftOpen = uc.progressWindow() && uc.progressWindow()->isVisible();
    // Settings were only read: the check writes no settings file.
    return out;
}

void UpdateServiceTest::newVersionAndUpdaterAreTakenAndStarted() {
    // A shell line followed by 12000 random bytes; mode 0100755 marks a regular file with execute
    // bits, checked after extraction.
    const std::string updater = "#!/bin/sh\n" + randomBytes(12000, 2);
    const QString upZip = zip("up.zip", {{"chengfeng-updater", updater, 0100755}, {"tools/readme.txt", "read me"}});
    const Outcome o = run(signedOffer(upZip));
    QVERIFY(o.finished);
    QVERIFY(o.bupdate);
    QCOMPARE(readFile(prog() / "update.zip"), m_program);
    QCOMPARE(readFile(prog() / "chengfeng-updater"), updater);
    QVERIFY((fs::status(prog() / "chengfeng-updater").permissions() & fs::perms::owner_exec) != fs::perms::none);
    QCOMPARE(readFile(prog() / "tools/readme.txt"), std::string("read me"));
    QCOMPARE(readFile(prog() / "upinfo.up"), std::string("chengfeng\n"));
    // The exact tree: the archive, the updater with its subfolder and upinfo.up, and nothing left
    // over from the downloads.
    QCOMPARE(rootTree(), (std::vector<std::string>{"prog", "prog/chengfeng-updater", "prog/tools",
                                                   "prog/tools/readme.txt", "prog/update.zip", "prog/upinfo.up"}));
    // The updater, only now there, is started from the program directory.
    QVERIFY(o.started);
    const QString dir = QString::fromStdString(prog().string());
    QCOMPARE(o.starts, QStringList{dir + "/chengfeng-updater in " + dir});
    // Six transfers (two questions, two downloads and their signatures),
    // each with its window.
    QCOMPARE(o.begins, 6);
    QCOMPARE(o.ends, 6);
    // At least one window sighting per transfer; one transfer may send several progress messages,
    // hence >= rather than equality.
    QVERIFY(o.shownWhileProgress >= 6);
    QVERIFY(!o.windowLeftOpen);
}

void UpdateServiceTest::nothingWithoutThePublishersKey() {
    // A build without the publisher's key asks nothing and downloads nothing,
    // however well the offer is signed.
    m_trusted.reset();
    const QString upZip = zip("up.zip", {{"chengfeng-updater", randomBytes(12000, 2), 0100755}});
    const Outcome o = run(signedOffer(upZip));
    QVERIFY(o.finished);
    QVERIFY(!o.bupdate);
    QVERIFY(!o.started);
    // Not even the version question goes out: no begin at all.
    QCOMPARE(o.begins, 0);
    QVERIFY(fs::is_empty(prog()));
}

void UpdateServiceTest::updaterArchiveWritingTheProgramsData() {
    // The program's own data exists before the check; the archive's entry of the same name must
    // not overwrite it.
    std::ofstream(prog() / "Data.db") << "history";
    const QString upZip =
        zip("up.zip", {{"chengfeng-updater", randomBytes(12000, 2), 0100755}, {"Data.db", "a history of the peer's"}});
    const Outcome o = run(signedOffer(upZip));
    QVERIFY(o.finished);
    QVERIFY(o.bupdate);
    // Refused whole: no updater, the history untouched.
    QCOMPARE(readFile(prog() / "Data.db"), std::string("history"));
    // The new version still stands: update.zip and upinfo.up are written even though the whole
    // updater archive is refused.
    QCOMPARE(rootTree(), (std::vector<std::string>{"prog", "prog/Data.db", "prog/update.zip", "prog/upinfo.up"}));
    QVERIFY(!o.started);
}

void UpdateServiceTest::downloadRedirects() {
    // The offered address redirects: to an http address on another host
    // and port the download follows; to a file it does not.
    const std::string key(cf::secrets::kDefaultWebApiKey);
    cf::test::HttpStub mirror([&](const QString& path) -> cf::test::HttpStub::Reply {
        if (path == "/update.zip") return {200, QByteArray::fromStdString(m_program), false};
        if (path == "/update.zip.sig") return {200, QByteArray::fromStdString(m_publisher.sign(m_program)), false};
        return {404, {}, false};
    });
    const QString mirrorBase = mirror.base();
    QString target;
    cf::test::HttpStub api([&](const QString& path) -> cf::test::HttpStub::Reply {
        if (path.startsWith("/api/SoftApi/UpDate")) {
            // Only the program's question, "5|1.9", gets an offer; any other question gets code 0,
            // so no updater is offered here.
            const std::string params = cf::webapi::decryptReply(path.section("Rp=", 1).toStdString(), key);
            if (params != "5|1.9") return {200, QByteArray::fromStdString(cf::webapi::encodeReply(R"({"code":0})", key))};
            const std::string offer = R"({"code":1,"data":")" + QString(api.base() + "moved/update.zip").toStdString() + "\"}";
            return {200, QByteArray::fromStdString(cf::webapi::encodeReply(offer, key))};
        }
        if (path.startsWith("/moved/"))
            return {302, {}, false, "Location: " + target.toUtf8() + path.mid(7).toUtf8() + "\r\n"};
        return {404, {}, false};
    });
    // Both targets run against fresh program folders with the same two stubs; only the redirect to
    // the mirror may yield update.zip.
    for (const bool toMirror : {true, false}) {
        target = toMirror ? mirrorBase : QStringLiteral("file:///tmp/");
        fs::remove_all(prog());
        fs::create_directories(prog());
        cf::test::FakeClientContext ctx(prog());
        cf::TUpdateController uc(ctx);
        QStringList starts;
        uc.setProgramStarter(std::make_unique<FakeStarter>(starts));
        uc.setPublicKey(m_publisher.publicKey());
        QSignalSpy done(&uc, &cf::TUpdateController::updateFinished);
        uc.startUpdateCheck(api.base());
        QVERIFY(done.wait(20000));
        QCOMPARE(done.at(0).at(0).toBool(), toMirror);
        QCOMPARE(fs::exists(prog() / "update.zip"), toMirror);
    }
}

void UpdateServiceTest::refusedDownloads_data() {
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("size");
    // Case 1 signs with TestSigner(99), a key other than the publisher's; case 2 passes no
    // --update-signature at all.
    QTest::addColumn<int>("signer");  // 0 the publisher, 1 another key, 2 no signature
    QTest::newRow("wrong crc") << QStringList{"--update-crc", "12345"} << 20000 << 0;
    QTest::newRow("crc not an integer") << QStringList{"--update-crc", "12ab"} << 20000 << 0;
    // A download of exactly 8192 bytes is refused too, so a download counts only when it is
    // larger.
    QTest::newRow("exactly 8192 bytes") << QStringList{} << 8192 << 0;
    // Neither CRC case may stand in for the signature: a matching CRC and no CRC are both refused
    // without it.
    QTest::newRow("no signature, matching crc") << QStringList{} << 20000 << 2;
    QTest::newRow("no signature, no crc") << QStringList{"--update-crc", ""} << 20000 << 2;
    QTest::newRow("another key's signature") << QStringList{} << 20000 << 1;
}

void UpdateServiceTest::refusedDownloads() {
    QFETCH(QStringList, extra);
    QFETCH(int, size);
    QFETCH(int, signer);
    m_program = randomBytes(std::size_t(size), 3);
    m_programFile = file("new.zip", m_program);
    // An updater is there, and would be offered a new version: it must be
    // neither replaced nor started.
    std::ofstream(prog() / "chengfeng-updater") << "old updater";
    const QString upZip = zip("up.zip", {{"chengfeng-updater", randomBytes(12000, 4), 0100755}});
    const cf::test::TestSigner stranger(99);
    QStringList args{"--update-archive", m_programFile, "--update-version", "2.0",
                     "--updater-archive", upZip, "--updater-version", "1.0",
                     "--updater-signature", signature(upZip, m_publisher)};
    if (signer < 2) args << "--update-signature" << signature(m_programFile, signer == 0 ? m_publisher : stranger);
    // extra comes after the standard options, so its --update-crc is added to the service's
    // command line last.
    const Outcome o = run(args + extra);
    QVERIFY(o.finished);
    QVERIFY(!o.bupdate);
    QVERIFY(!o.started);
    QVERIFY(o.starts.isEmpty());
    // The refused download leaves no update.zip and no upinfo.up behind.
    QCOMPARE(rootTree(), (std::vector<std::string>{"prog", "prog/chengfeng-updater"}));
    QCOMPARE(readFile(prog() / "chengfeng-updater"), std::string("old updater"));
    // The question, the download and, for a download that counts, its
    // signature.
    QCOMPARE(o.begins, size > 8192 ? 3 : 2);
    QVERIFY(!o.windowLeftOpen);
}

void UpdateServiceTest::updaterArchiveThatClimbsOut_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("../x") << 0;
    QTest::newRow("absolute path") << 1;
    QTest::newRow("symbolic link entry") << 2;
}

void UpdateServiceTest::updaterArchiveThatClimbsOut() {
    QFETCH(int, kind);
    // Lies inside m_root, so an entry that escaped to it would show in rootTree as well as in the
    // exists check.
    const fs::path absolute = m_root->path() / "abs-evil";
    std::vector<ZipEntry> entries = {{"chengfeng-updater", randomBytes(12000, 5), 0100755}};
    // From prog, "../x" would land directly in m_root, beside prog.
    if (kind == 0) entries.push_back({"../x", "bad"});
    if (kind == 1) entries.push_back({absolute.string(), "bad"});
    // Mode 0120777 marks a link entry whose data, the scratch root, is the link's target.
    if (kind == 2) entries.push_back({"link", m_root->path().string(), 0120777});
    const QString upZip = zip("up.zip", entries);
    const Outcome o = run(signedOffer(upZip));
    QVERIFY(o.finished);
    // The new version stands; the updater's archive is refused whole and
    // deleted; no updater is there to start.
    QVERIFY(o.bupdate);
    QCOMPARE(rootTree(), (std::vector<std::string>{"prog", "prog/update.zip", "prog/upinfo.up"}));
    QVERIFY(!fs::exists(absolute));
    QVERIFY(!o.started);
    QVERIFY(!o.windowLeftOpen);
}

void UpdateServiceTest::currentUpdaterIsKeptAndStarted() {
    // An updater with the version resource 1.0: the service has nothing newer.
    std::string updater = randomBytes(64, 6);
    // Appends four 32-bit values after 64 random bytes, each low byte first; per the comment above
    // this is version 1.0, the same version the offer names.
    for (std::uint32_t v : {0xFEEF04BDu, 0x00010000u, 0x00010000u, 0u})
        for (int i = 0; i < 4; ++i) updater += char((v >> (8 * i)) & 0xFF);
    std::ofstream(prog() / "chengfeng-updater", std::ios::binary) << updater;
    const QString upZip = zip("up.zip", {{"chengfeng-updater", randomBytes(12000, 7), 0100755}});
    const Outcome o = run(signedOffer(upZip));
    QVERIFY(o.finished);
    QVERIFY(o.bupdate);
    QCOMPARE(readFile(prog() / "chengfeng-updater"), updater);
    // The one start is the updater already present, since the offered one was not downloaded.
    QCOMPARE(o.starts.size(), 1);
    QCOMPARE(o.begins, 4);  // two questions, one download and its signature
    QCOMPARE(rootTree(),
             (std::vector<std::string>{"prog", "prog/chengfeng-updater", "prog/update.zip", "prog/upinfo.up"}));
}

void UpdateServiceTest::endsWithTheProgram() {
    // A host that takes the request and never answers: the program's end
    // does not wait for the transfer's time-out.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QElapsedTimer t;
    {
        cf::test::FakeClientContext ctx(prog());
        cf::TUpdateController uc(ctx);
        // 60 s is far above the 3 s bound checked below, so only cancelling the transfer can let
        // the controller's end come that quickly.
        uc.setTransferTimeout(60000);
        uc.setPublicKey(m_publisher.publicKey());
        uc.startUpdateCheck(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
        QVERIFY(silent.waitForNewConnection(10000));
        // Timing starts once the client is connected, just before the scope's end destroys the
        // controller and the context.
        t.start();
    }
    QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
    QVERIFY(fs::is_empty(prog()));
}

void UpdateServiceTest::pagesBehindTheButtons() {
    ServiceProcess svc;
    QVERIFY2(svc.start(QString::fromStdString((m_files->path() / "svc.db").string()), {}), qPrintable(svc.error()));
    cf::test::FakeClientContext ctx(prog());
    // Both button addresses point at the service: siteurl for the update page and supporturl for
    // its "support" path.
    ctx.settings().para().Set(cf::settings::keys::siteurl, svc.base().toStdString());
    ctx.settings().para().Set(cf::settings::keys::supporturl, (svc.base() + "support").toStdString());
    cf::TLinksController links(ctx);
    links.openUpdatePage();
    links.openSupport();
    // The opener only records the addresses; each is then fetched here, in the order opened.
    QCOMPARE(ctx.opener.opened.size(), 2);
    QNetworkAccessManager nam;
    // Title order follows the opening order: the update page first, then support.
    const QString titles[] = {QStringLiteral("更新说明"), QStringLiteral("意见建议")};
    for (int i = 0; i < 2; ++i) {
        QNetworkReply* reply = nam.get(QNetworkRequest(ctx.opener.opened[i]));
        QSignalSpy fin(reply, &QNetworkReply::finished);
        QVERIFY(fin.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith("text/html"));
        QVERIFY(QString::fromUtf8(reply->readAll()).contains(titles[i]));
        reply->deleteLater();
    }
}

void UpdateServiceTest::progressWindow() {
    cf::applySkin(*qApp);
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    // The window is a child of owner; QPointer becomes null once the window is deleted, which the
    // last check relies on.
    QPointer<cf::Tfmuppro> w = new cf::Tfmuppro(&owner);
    w->centreOnOwner();
    // 12000 of 20000 puts the bar at 60 %.
    w->ProgressBar1->setRange(0, 20000);
    w->ProgressBar1->setValue(12000);
    w->show();
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    // centreOnOwner was called before show, and the centres must still match once the window is
    // shown.
    QCOMPARE(w->frameGeometry().center(), owner.frameGeometry().center());
    QCOMPARE(w->txtcaption->text(), QStringLiteral("乘风趋势 - 在线升级"));
    QCOMPARE(w->lblinfo->text(), QStringLiteral("检测到新版本，正在下载文件，请稍后..."));
    QCOMPARE(w->lblnote->text(), QStringLiteral("优化运行效率，修复部分bug，添加新功能"));
    // Saves a picture only when CF_SCREENSHOT_DIR is set.
    if (const QString shots = qEnvironmentVariable("CF_SCREENSHOT_DIR"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/update-progress.png"));
    // Closing frees it.
    w->btnclose->click();
    // Deletion can come later than the click, so the check retries until the pointer is null or
    // the time runs out.
    QTRY_VERIFY(w.isNull());
}

// Creates the application and runs every private slot, with init and cleanup around each test
// function and data row.
QTEST_MAIN(UpdateServiceTest)
#include "UpdateServiceTest.moc"
