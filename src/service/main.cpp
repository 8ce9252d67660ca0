// chengfeng-service: a self-hostable stand-in for the maker's web API and
// data service. See README.md beside this file for its options and rules.

#include "service/Credentials.h"
#include "service/DataServer.h"
#include "service/DrawClock.h"
#include "service/DrawSource.h"
#include "service/HttpFront.h"
#include "service/Store.h"
#include "service/WebApi.h"
#include "update/Crc32.h"
#include "webapi/Secrets.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace cf::service;

namespace {

int g_signalFd[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalFd[1], &c, 1);
}

void fail(const std::string& msg) {
    std::fprintf(stderr, "chengfeng-service: %s\n", msg.c_str());
}

// The values of --add-user, taken out of argv before anything else sees it;
// a password given there is blanked in argv so that it does not stay
// visible in the process list.
std::vector<std::string> takeAddUsers(int argc, char** argv) {
    std::vector<std::string> out;
    auto blankPassword = [](char* value) {
        if (char* colon = std::strchr(value, ':'))
            for (char* p = colon + 1; *p; ++p) *p = '*';
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--add-user") == 0 && i + 1 < argc) {
            out.emplace_back(argv[i + 1]);
            blankPassword(argv[i + 1]);
            ++i;
        } else if (std::strncmp(argv[i], "--add-user=", 11) == 0) {
            out.emplace_back(argv[i] + 11);
            blankPassword(argv[i] + 11);
        }
    }
    return out;
}

std::optional<std::string> readPassword(const std::string& name) {
    const bool tty = ::isatty(STDIN_FILENO);
    termios old{};
    if (tty) {
        std::fprintf(stderr, "Password for %s: ", name.c_str());
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string pw;
    const bool ok = static_cast<bool>(std::getline(std::cin, pw));
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    if (!ok) return std::nullopt;
    if (!pw.empty() && pw.back() == '\r') pw.pop_back();
    return pw;
}

bool addUser(Store& store, const std::string& arg) {
    const std::size_t colon = arg.find(':');
    const std::string name = webApiForm(trimmed(arg.substr(0, colon)));
    std::string password;
    if (colon != std::string::npos) {
        password = arg.substr(colon + 1);
    } else {
        auto pw = readPassword(name);
        if (!pw) {
            fail("--add-user " + name + ": no password on standard input");
            return false;
        }
        password = *pw;
    }
    // The same rules as a registration, without the contact fields.
    if (!registrationFieldsValid(name, password, "000000", "000000000", "x@x.xx")) {
        fail("--add-user " + name +
             ": refused (name and password need more than 3 characters, no \"|\" or control characters)");
        return false;
    }
    if (store.addAccount(name, hashPassword(password)) == AddAccount::Added)
        std::fprintf(stderr, "chengfeng-service: account %s created\n", name.c_str());
    else
        std::fprintf(stderr, "chengfeng-service: account %s already exists, left unchanged\n", name.c_str());
    return true;
}

std::optional<long long> number(const QString& text, long long lo, long long hi) {
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    if (!ok || v < lo || v > hi) return std::nullopt;
    return v;
}

struct Archive {
    UpdateOffer offer;
    Download download;
};

std::optional<Archive> loadArchive(const QString& file, const QString& version, const char* urlPath, const char* what) {
    if (!compareVersions(version.toStdString(), "0")) {
        fail(std::string("--") + what + "-version: \"" + version.toStdString() + "\" is not a version like 1.9");
        return std::nullopt;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(std::string("--") + what + "-archive: cannot read " + file.toStdString() + ": " +
             f.errorString().toStdString());
        return std::nullopt;
    }
    Archive a;
    a.download.bytes = f.readAll();
    a.download.path = QByteArray("/") + urlPath;
    a.offer.version = version.toStdString();
    a.offer.urlPath = urlPath;
    a.offer.crc = cf::update::crc32Of(
        std::string_view(a.download.bytes.constData(), static_cast<std::size_t>(a.download.bytes.size())));
    if (a.download.bytes.size() <= 8192)
        fail(std::string("warning: ") + file.toStdString() +
             " has 8192 bytes or fewer; clients take such a download for no update");
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> addUsers = takeAddUsers(argc, argv);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("chengfeng-service"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Stand-in for the web API and the data service."));
    cli.addHelpOption();
    const QCommandLineOption optHttpPort("http-port", "Web API port (default 9000; 0 picks a free one).", "PORT",
                                         "9000");
    const QCommandLineOption optDataPort("data-port", "Data service port (default 8883; 0 picks a free one).", "PORT",
                                         "8883");
    const QCommandLineOption optBind("bind", "Address to listen on (default 127.0.0.1).", "ADDRESS", "127.0.0.1");
    const QCommandLineOption optDb("db", "SQLite store (default chengfeng-service.db).", "PATH",
                                   "chengfeng-service.db");
    const QCommandLineOption optImport("import", "Import draws from a file of issue,number lines.", "FILE");
    const QCommandLineOption optDemoInterval(
        "demo-interval", "Make a draw every SECONDS instead of following the timetable.", "SECONDS", "0");
    const QCommandLineOption optDemoHistory("demo-history", "Fill an empty store with N past draws.", "N", "0");
    const QCommandLineOption optSeed("seed", "Seed of the drawn digits (default: random).", "N");
    const QCommandLineOption optAccessWord("access-word", "Data service access word (default: the built-in one).",
                                           "WORD");
    const QCommandLineOption optParamKey("param-key", "Web API parameter key (default: the built-in one).", "KEY");
    const QCommandLineOption optStampTtl(
        "stamp-ttl", "Seconds a login stamp and a web login stay current (default 600).", "SECONDS", "600");
    const QCommandLineOption optUpdate("update-archive", "Offer this program archive.", "FILE");
    const QCommandLineOption optUpdateVersion("update-version", "Version of the program archive.", "V");
    const QCommandLineOption optUpdater("updater-archive", "Offer this updater archive.", "FILE");
    const QCommandLineOption optUpdaterVersion("updater-version", "Version of the updater archive.", "V");
    const QCommandLineOption optAddUser(
        "add-user", "Create an account; without :PASSWORD the password is read from standard input.",
        "NAME[:PASSWORD]");
    const QCommandLineOption optSetupOnly("setup-only", "Import, create accounts and fill the history, then exit.");
    cli.addOptions({optHttpPort, optDataPort, optBind, optDb, optImport, optDemoInterval, optDemoHistory, optSeed,
                    optAccessWord, optParamKey, optStampTtl, optUpdate, optUpdateVersion, optUpdater, optUpdaterVersion,
                    optAddUser, optSetupOnly});
    cli.process(app);

    const auto httpPort = number(cli.value(optHttpPort), 0, 65535);
    const auto dataPort = number(cli.value(optDataPort), 0, 65535);
    const auto demoInterval = number(cli.value(optDemoInterval), 0, 86400);
    const auto demoHistory = number(cli.value(optDemoHistory), 0, 10'000'000);
    const auto stampTtl = number(cli.value(optStampTtl), 10, 86400 * 30);
    std::optional<long long> seed = cli.isSet(optSeed) ? number(cli.value(optSeed), 0, LLONG_MAX) : 0LL;
    const QHostAddress bind(cli.value(optBind));
    if (!httpPort || !dataPort) return fail("a port is a number from 0 to 65535"), 1;
    if (!demoInterval) return fail("--demo-interval takes whole seconds from 0 to 86400"), 1;
    if (!demoHistory) return fail("--demo-history takes a number of draws from 0 to 10000000"), 1;
    if (!stampTtl) return fail("--stamp-ttl takes seconds from 10 to 2592000"), 1;
    if (!seed) return fail("--seed takes a non-negative integer"), 1;
    if (bind.isNull()) return fail("--bind takes an IP address, such as 127.0.0.1"), 1;
    if (cli.isSet(optUpdate) != cli.isSet(optUpdateVersion))
        return fail("--update-archive and --update-version go together"), 1;
    if (cli.isSet(optUpdater) != cli.isSet(optUpdaterVersion))
        return fail("--updater-archive and --updater-version go together"), 1;
    const std::string accessWord = cli.isSet(optAccessWord) ? cli.value(optAccessWord).toStdString()
                                                            : std::string(cf::secrets::kDefaultAccessWord);
    const std::string paramKey =
        cli.isSet(optParamKey) ? cli.value(optParamKey).toStdString() : std::string(cf::secrets::kDefaultWebApiKey);
    if (accessWord.empty() || paramKey.empty()) return fail("--access-word and --param-key must not be empty"), 1;

    WebApiConfig webConfig;
    webConfig.stampTtl = *stampTtl;
    QList<Download> downloads;
    if (cli.isSet(optUpdate)) {
        auto a = loadArchive(cli.value(optUpdate), cli.value(optUpdateVersion), "download/update.zip", "update");
        if (!a) return 1;
        webConfig.program = a->offer;
        downloads.append(a->download);
    }
    if (cli.isSet(optUpdater)) {
        auto a = loadArchive(cli.value(optUpdater), cli.value(optUpdaterVersion), "download/up.zip", "updater");
        if (!a) return 1;
        webConfig.updater = a->offer;
        downloads.append(a->download);
    }

    std::unique_ptr<Store> store;
    try {
        store = std::make_unique<Store>(cli.value(optDb).toStdString());
    } catch (const StoreError& e) {
        return fail(e.what()), 1;
    }

    DrawGenerator gen(cli.isSet(optSeed) ? static_cast<std::uint64_t>(*seed)
                                         : (std::uint64_t(randomU32()) << 32 | randomU32()));
    try {
        for (const std::string& u : addUsers)
            if (!addUser(*store, u)) return 1;
        if (cli.isSet(optImport)) {
            std::ifstream in(cli.value(optImport).toStdString());
            if (!in) return fail("--import: cannot read " + cli.value(optImport).toStdString()), 1;
            const ImportResult r = importDraws(*store, in);
            for (const std::string& p : r.problems) fail("--import: " + p);
            std::fprintf(stderr, "chengfeng-service: imported %lld draws (%lld already held, %lld lines skipped)\n",
                         static_cast<long long>(r.added), static_cast<long long>(r.duplicates),
                         static_cast<long long>(r.skipped));
        }
        if (*demoHistory > 0) {
            const auto n = fillDemoHistory(*store, static_cast<int>(*demoHistory), localNowSeconds(), gen);
            if (n == 0)
                std::fprintf(stderr, "chengfeng-service: --demo-history: the store already holds draws\n");
            else
                std::fprintf(stderr, "chengfeng-service: generated %lld past draws\n", static_cast<long long>(n));
        }
    } catch (const StoreError& e) {
        return fail(e.what()), 1;
    }
    if (cli.isSet(optSetupOnly)) return 0;

    WebApi api(*store, webConfig, &utcNowSeconds, &randomU32);
    HttpFront http(api, paramKey, downloads);
    DataConfig dataConfig;
    dataConfig.accessWord = accessWord;
    dataConfig.webLoginTtl = *stampTtl;
    DataServer data(*store, dataConfig);

    const quint16 boundHttp = http.listen(bind, static_cast<quint16>(*httpPort));
    if (boundHttp == 0) return fail("cannot listen for the web API on port " + std::to_string(*httpPort)), 2;
    if (!data.listen(bind, static_cast<quint16>(*dataPort)))
        return fail("cannot listen for the data service on port " + std::to_string(*dataPort) + ": " +
                    data.errorString().toStdString()),
               2;
    const QString host = bind.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + bind.toString() + QLatin1Char(']')
                             : bind.toString();
    const bool anyAddress = bind == QHostAddress::AnyIPv4 || bind == QHostAddress::AnyIPv6 || bind == QHostAddress::Any;
    http.setFallbackHost((anyAddress ? QStringLiteral("127.0.0.1") : host) + QLatin1Char(':') +
                         QString::number(boundHttp));

    DrawClock clock(*store, gen, static_cast<int>(*demoInterval));
    QObject::connect(&clock, &DrawClock::drawn, &data, &DataServer::pushDraw);
    QObject::connect(&clock, &DrawClock::drawn, [](const QString& issue, const QString& number) {
        std::fprintf(stderr, "chengfeng-service: draw %s,%s\n", qPrintable(issue), qPrintable(number));
    });
    clock.start();

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFd) != 0) return fail("cannot set up signal handling"), 1;
    QSocketNotifier notifier(g_signalFd[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char c;
        [[maybe_unused]] const auto n = ::read(g_signalFd[0], &c, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    std::printf("listening http=%s:%u data=%s:%u\n", qPrintable(host), boundHttp, qPrintable(host), data.port());
    std::fflush(stdout);

    const int rc = app.exec();
    std::fprintf(stderr, "chengfeng-service: stopped\n");
    return rc;
}
