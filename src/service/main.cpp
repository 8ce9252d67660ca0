// chengfeng-service: a self-hostable stand-in for the maker's web API and
// data service. See README.md beside this file for its options and rules.

#include "history/DemoHistory.h"
#include "platform/FileIo.h"
#include "service/ConfigFile.h"
#include "service/Credentials.h"
#include "service/DataServer.h"
#include "service/DrawClock.h"
#include "service/DrawCommand.h"
#include "service/DrawIntake.h"
#include "service/DrawSource.h"
#include "service/DrawWatcher.h"
#include "service/HttpFront.h"
#include "service/Store.h"
#include "service/WebApi.h"
#include "update/Crc32.h"
#include "update/Signature.h"
#include "webapi/Secrets.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/resource.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace cf::service;

namespace {

// The two ends of the socket pair that carries signals into the event loop. The handler writes to
// [1] and the notifier in main reads [0]. Both stay -1 until main creates the pair, shortly before
// it installs the handlers.
int g_signalFd[2] = {-1, -1};

// Runs inside the signal handler, so it does nothing but write one byte, a call allowed there. The
// quit itself happens later in the event loop, when that byte is read. The result of write is not
// checked.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalFd[1], &c, 1);
}

// Every error and notice goes to standard error with the program's name in front. The caller picks
// the exit code, mostly in the comma form "return fail(...), 1".
void fail(const std::string& msg) {
    std::fprintf(stderr, "chengfeng-service: %s\n", msg.c_str());
}

// What a password given on the command line reads as in the process list.
constexpr const char* kHiddenPassword = "***";

// The values of --add-user, taken out of argv before anything else sees it.
// A password given there is replaced in argv by a fixed text, so that
// neither it nor its length stays visible in the process list: the
// arguments after it move up and the bytes freed at the end become zeros.
std::vector<std::string> takeAddUsers(int argc, char** argv) {
    // Each value of --add-user exactly as given, name and password together, in command-line
    // order.
    std::vector<std::string> out;
    // Edits happen on these copies, never on argv's own buffers, until the rewrite at the end.
    std::vector<std::string> args(argv, argv + argc);
    bool hidden = false;
    // Records the whole value first, then replaces everything after the first colon. For example,
    // "--add-user=ann:secret" adds "ann:secret" to out and becomes "--add-user=ann:***". Nothing
    // is replaced when there is no colon, or when the password is shorter than the fixed text,
    // since that would lengthen the argument. So the rewrite below never needs more room than argv
    // had.
    auto hide = [&](std::string& arg, std::size_t valueAt) {
        out.push_back(arg.substr(valueAt));
        const std::size_t colon = arg.find(':', valueAt);
        if (colon == std::string::npos || arg.size() - colon - 1 < std::strlen(kHiddenPassword)) return;
        arg.replace(colon + 1, std::string::npos, kHiddenPassword);
        hidden = true;
    };
    // Two forms are taken. In the first the value is the next word, and i moves past it, so that
    // value is never read as an option. In the second the value is joined with "=", and 11 is the
    // length of "--add-user=". The scan does not stop at "--".
    for (int i = 1; i < argc; ++i) {
        if (args[i] == "--add-user" && i + 1 < argc)
            hide(args[++i], 0);
        else if (args[i].rfind("--add-user=", 0) == 0)
            hide(args[i], 11);
    }
    // Nothing was replaced, so argv is left exactly as it was.
    if (!hidden) return out;
    // The kernel lays the arguments out back to back; only then can they move.
    bool contiguous = true;
    // Contiguous means each argument starts one byte past the terminating zero of the one before
    // it.
    for (int i = 0; i + 1 < argc; ++i)
        if (argv[i + 1] != argv[i] + std::strlen(argv[i]) + 1) contiguous = false;
    // Scattered arguments are rewritten in place. A new text is never longer than the old one, so
    // zeroing the old length and copying the new text also leaves it terminated. For example,
    // "ann:secret" becomes "ann:***" followed by three zero bytes.
    if (!contiguous) {
        for (int i = 0; i < argc; ++i) {
            const std::size_t old = std::strlen(argv[i]);
            std::memset(argv[i], 0, old);
            std::memcpy(argv[i], args[i].data(), args[i].size());
        }
        return out;
    }
    // One past the last terminator, that is, the end of the original block of arguments.
    char* const end = argv[argc - 1] + std::strlen(argv[argc - 1]) + 1;
    char* p = argv[0];
    // Packs the arguments back to back from argv[0], each with its terminator. The argv pointers
    // are moved too, so whatever reads argv next, QCoreApplication included, sees the new layout.
    for (int i = 0; i < argc; ++i) {
        std::memmove(p, args[i].c_str(), args[i].size() + 1);
        argv[i] = p;
        p += args[i].size() + 1;
    }
    // Zeroes the tail freed by shortening. For example, "secret" turning into "***" frees three
    // bytes at the end, and they become zeros instead of leftover characters.
    std::memset(p, 0, static_cast<std::size_t>(end - p));
    return out;
}

// Every connection costs a descriptor; the soft limit is often far below
// what the system allows the program.
void raiseDescriptorLimit() {
    // Only the soft limit is raised, and only up to the hard limit. Nothing is done when getrlimit
    // fails or the soft limit already equals the hard one. A failed setrlimit only warns, and the
    // service goes on with the old limit.
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0 || lim.rlim_cur >= lim.rlim_max) return;
    lim.rlim_cur = lim.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &lim) != 0)
        std::fprintf(stderr, "chengfeng-service: cannot raise the descriptor limit: %s\n", std::strerror(errno));
}

// Prompts and turns echo off only when standard input is a terminal, so a password piped in is
// read with no prompt. One line is read. End of input or a read error gives nullopt. An empty line
// gives an empty password, which the validity check in addUser refuses.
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
        // Echo is restored right after the read, also when getline failed, so the terminal never
        // stays silent.
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    if (!ok) return std::nullopt;
    // Strips a carriage return, so a password ending in CR LF does not keep the CR.
    if (!pw.empty() && pw.back() == '\r') pw.pop_back();
    return pw;
}

// Returns false only for a missing password or a refused name or password. An account that already
// exists counts as success and keeps its stored password.
bool addUser(Store& store, const std::string& arg) {
    // Only the first colon splits, so "bob:a:b" gives the name "bob" and the password "a:b".
    // Without a colon, substr takes the whole argument as the name.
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
    // The store receives only the result of hashPassword, never the password itself.
    if (store.addAccount(name, hashPassword(password)) == AddAccount::Added)
        std::fprintf(stderr, "chengfeng-service: account %s created\n", name.c_str());
    else
        std::fprintf(stderr, "chengfeng-service: account %s already exists, left unchanged\n", name.c_str());
    return true;
}

// Parses a whole number and accepts it only within lo..hi, both ends included. Empty or
// non-numeric text and out-of-range values give nullopt. For example, a port of "65536" is refused
// and "0" is accepted.
std::optional<long long> number(const QString& text, long long lo, long long hi) {
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    if (!ok || v < lo || v > hi) return std::nullopt;
    return v;
}

// Pairs what the web API announces about an archive with the bytes the HTTP front serves for it.
struct Archive {
    UpdateOffer offer;
    Download download;
};

// The offer keeps urlPath without a leading slash, while the served path has one:
// "download/update.zip" is served at "/download/update.zip". The parameter what names the option
// family in the messages ("update" or "updater").
std::optional<Archive> loadArchive(const QString& file, const QString& version, const char* urlPath, const char* what) {
    // A false result from comparing the version with "0" is reported as a version that cannot be
    // read.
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
    a.download.bytes = f.readAll().toStdString();
    a.download.path = std::string("/") + urlPath;
    a.offer.version = version.toStdString();
    a.offer.urlPath = urlPath;
    // The CRC covers the whole file. main may replace the text sent with --update-crc or
    // --updater-crc, but this value stays in the offer.
    a.offer.crc = cf::update::crc32Of(a.download.bytes);
    // Only a warning: the archive is still offered.
    if (a.download.bytes.size() <= 8192)
        fail(std::string("warning: ") + file.toStdString() +
             " has 8192 bytes or fewer; clients take such a download for no update");
    return a;
}

// An archive's detached signature, served at the archive's path + ".sig":
// the 64 bytes of an Ed25519 signature, as scripts/sign-update.sh writes.
std::optional<Download> loadSignature(const QString& file, const std::string& archivePath, const char* what) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        fail(std::string("--") + what + "-signature: cannot read " + file.toStdString() + ": " +
             f.errorString().toStdString());
        return std::nullopt;
    }
    Download d;
    // Reads at most one byte more than the 64 expected. A longer file then shows up as 65 bytes
    // and is refused, instead of being cut down to a signature that passes.
    d.bytes = f.read(65).toStdString();
    if (d.bytes.size() != cf::update::kSignatureSize) {
        fail(std::string("--") + what + "-signature: " + file.toStdString() +
             " is not a signature of 64 bytes (make one with scripts/sign-update.sh)");
        return std::nullopt;
    }
    // Served beside the archive, under the archive's own path with the signature suffix added.
    d.path = archivePath + std::string(cf::update::kSignatureSuffix);
    return d;
}

// The value of the last --config on the command line (before a "--").
std::optional<QString> configFileArgument(const QStringList& args) {
    std::optional<QString> file;
    // Index 0 is the program name. A --config with no word after it is ignored, and 9 is the
    // length of "--config=". Later occurrences overwrite earlier ones.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--")) break;
        if (args[i] == QLatin1String("--config") && i + 1 < args.size())
            file = args[++i];
        else if (args[i].startsWith(QLatin1String("--config=")))
            file = args[i].mid(9);
    }
    return file;
}

// The options of a configuration file as arguments ("--name=value"); none
// when the file cannot be read or has a bad line (each is reported).
std::optional<QStringList> configArguments(const QString& file, const QList<QCommandLineOption>& options,
                                           const std::set<std::string>& commandLineOnly) {
    std::string text;
    try {
        // The file is read with a bound of 1 MiB. A read failure is reported with its description
        // and gives nullopt.
        const auto bytes = cf::readDataFile(std::filesystem::path(file.toStdU16String()), 1024 * 1024);
        text.assign(bytes.begin(), bytes.end());
    } catch (const cf::StreamError& e) {
        fail("--config: " + e.describe());
        return std::nullopt;
    }
    // Only options that take a value may appear in the file. Plain flags and the command-line-only
    // options are left out of allowed, and the latter are handed to parseConfig separately.
    std::set<std::string> allowed;
    for (const QCommandLineOption& o : options)
        if (!o.valueName().isEmpty() && !commandLineOnly.count(o.names().first().toStdString()))
            allowed.insert(o.names().first().toStdString());
    const ConfigFile config = parseConfig(text, allowed, commandLineOnly);
    // Every error is reported before giving up, so one run shows all the bad lines.
    for (const std::string& e : config.errors) fail(file.toStdString() + ": " + e);
    if (!config.errors.empty()) return std::nullopt;
    QStringList args;
    // Each entry becomes a single "--name=value" word. The parser takes it like a command-line
    // option, and the joined form keeps a value that starts with "-" attached to its name.
    for (const ConfigEntry& e : config.entries)
        args << QStringLiteral("--%1=%2").arg(QString::fromStdString(e.name), QString::fromStdString(e.value));
    return args;
}

// What a command line with words does: `draw add` and `draw import` work on
// the store and end; every other word stops the program. Returns the exit
// code, or -1 when the command line has no words (the service runs).
int drawCommandLine(const QCommandLineParser& cli, const QStringList& words, const QCommandLineOption& optDb,
                    const QCommandLineOption& optStrict) {
    // Returns 1, so a call can be returned directly as the exit code.
    const auto usage = [] {
        fail("usage: chengfeng-service draw add ISSUE NUMBER [--db PATH | --config FILE]\n"
             "       chengfeng-service draw import [--strict] FILE [--db PATH | --config FILE]");
        return 1;
    };
    // Reached with no words only when --strict was given alone, since main calls this only for
    // words or --strict.
    if (words.isEmpty()) return fail("--strict belongs to draw import"), 1;
    if (words.first() != QLatin1String("draw"))
        return fail("unknown word \"" + words.first().toStdString() +
                    "\": chengfeng-service takes options (see --help), or draw add|import"),
               1;
    // The word counts are exact: "draw add ISSUE NUMBER" is four words and "draw import FILE" is
    // three. Any other count ends in the usage text.
    const bool add = words.size() == 4 && words[1] == QLatin1String("add");
    const bool import = words.size() == 3 && words[1] == QLatin1String("import");
    if (!add && !import) return usage();
    if (add && cli.isSet(optStrict)) return fail("--strict belongs to draw import"), 1;
    // Of the command line's options only the store's are taken: anything
    // else would be a service option that a draw command does not use.
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--")) break;
        if (!args[i].startsWith(QLatin1Char('-'))) continue;
        // Strips one or two dashes and cuts at "=": "--db=x.db" gives "db", and "-strict" gives
        // "strict".
        const QString name = args[i].mid(args[i].startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
        if (name == QLatin1String("db") || name == QLatin1String("config")) {
            // Without "=", the option's value is the next argument, so that argument is skipped
            // rather than read as a word or an option.
            if (!args[i].contains(QLatin1Char('='))) ++i;
        } else if (name != QLatin1String("strict")) {
            return fail("draw " + words[1].toStdString() + " takes no --" + name.toStdString() +
                        " (only --db or --config)"),
                   1;
        }
    }
    try {
        // Uses the same --db as the service. A StoreError while opening the store or during the
        // command is reported as "nothing stored", with exit code 1.
        Store store(cli.value(optDb).toStdString());
        if (add)
            return drawAdd(store, words[2].toStdString(), words[3].toStdString(), localNowSeconds(), std::cout,
                           std::cerr);
        return drawImport(store, std::filesystem::path(words[2].toStdU16String()), cli.isSet(optStrict),
                          localNowSeconds(), std::cout, std::cerr);
    } catch (const StoreError& e) {
        fail(std::string("draw ") + words[1].toStdString() + ": " + e.what() + "; nothing stored");
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Must run before QCoreApplication is built from argv, so the parser only ever sees hidden
    // passwords. That is why accounts come from addUsers and not from cli.values(optAddUser).
    // optAddUser is registered only so the parser accepts the option.
    const std::vector<std::string> addUsers = takeAddUsers(argc, argv);
    // Done first, before any store or server takes a descriptor.
    raiseDescriptorLimit();

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("chengfeng-service"));

    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral(
        "Stand-in for the web API and the data service.\n"
        "  chengfeng-service [OPTIONS]                       serve\n"
        "  chengfeng-service draw add ISSUE NUMBER [--db PATH | --config FILE]\n"
        "  chengfeng-service draw import [--strict] FILE [--db PATH | --config FILE]"));
    cli.addHelpOption();
    const QCommandLineOption optHttpPort("http-port", "Web API port (default 9000; 0 picks a free one).", "PORT",
                                         "9000");
    const QCommandLineOption optDataPort("data-port", "Data service port (default 8883; 0 picks a free one).", "PORT",
                                         "8883");
    const QCommandLineOption optBind("bind", "Address to listen on (default 127.0.0.1).", "ADDRESS", "127.0.0.1");
    const QCommandLineOption optDb(
        "db", "SQLite store, or a PostgreSQL URI postgresql://... (default chengfeng-service.db).", "PATH|URI",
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
    const QCommandLineOption optUpdateCrc(
        "update-crc", "Send TEXT as the program offer's crc instead of the archive's CRC-32; \"\" sends none.",
        "TEXT");
    const QCommandLineOption optUpdaterCrc(
        "updater-crc", "Send TEXT as the updater offer's crc instead of the archive's CRC-32; \"\" sends none.",
        "TEXT");
    const QCommandLineOption optUpdateSig(
        "update-signature", "Serve FILE (the archive's detached Ed25519 signature) beside the program archive.", "FILE");
    const QCommandLineOption optUpdaterSig(
        "updater-signature", "Serve FILE (the archive's detached Ed25519 signature) beside the updater archive.",
        "FILE");
    const QCommandLineOption optAddUser(
        "add-user", "Create an account; without :PASSWORD the password is read from standard input.",
        "NAME[:PASSWORD]");
    const QCommandLineOption optSetupOnly("setup-only", "Import, create accounts and fill the history, then exit.");
    // Bounds against hostile peers.
    const QCommandLineOption optMaxConnections("max-connections",
                                               "Connections each server takes at once (default 25000).", "N", "25000");
    const QCommandLineOption optMaxPerAddress(
        "max-connections-per-address", "Connections each server takes from one address (default 32).", "N", "32");
    const QCommandLineOption optHttpMaxHeader(
        "http-max-header", "Bytes of a request line and its header fields (default 8192).", "BYTES", "8192");
    const QCommandLineOption optHttpMaxBody("http-max-body", "Bytes of a request body (default 4096).", "BYTES",
                                            "4096");
    const QCommandLineOption optHttpTimeout(
        "http-timeout", "Seconds for a request to arrive whole, also after the one before (default 10).", "SECONDS",
        "10");
    const QCommandLineOption optHttpWriteTimeout(
        "http-write-timeout", "Seconds for a peer to take a whole response (default 60).", "SECONDS", "60");
    const QCommandLineOption optLoginRate("login-rate", "Web logins per address and minute, also at once (default 20).",
                                          "N", "20");
    const QCommandLineOption optRegisterRate(
        "register-rate", "Registrations per address and minute, also at once (default 5).", "N", "5");
    const QCommandLineOption optLoginBackoffMax(
        "login-backoff-max", "Longest wait of a name after failed logins, in seconds (default 60).", "SECONDS", "60");
    const QCommandLineOption optLoginTimeout("data-login-timeout",
                                             "Seconds a data connection has to send its login (default 5).", "SECONDS",
                                             "5");
    const QCommandLineOption optFrameTimeout(
        "frame-timeout", "Seconds for a frame to arrive whole on a data connection (default 10).", "SECONDS", "10");
    const QCommandLineOption optMaxPartial(
        "max-partial-bytes", "Bytes of incomplete frames held for all data connections (default 67108864).", "BYTES",
        "67108864");
    const QCommandLineOption optConfig(
        "config", "Read options from FILE, one \"name = value\" a line; the command line's win.", "FILE");
    // Real draws.
    const QCommandLineOption optDrawSource(
        "draw-source", "Run COMMAND (no shell) every interval; its \"issue,number\" lines are stored as draws.",
        "COMMAND");
    const QCommandLineOption optDrawSourceInterval(
        "draw-source-interval", "Seconds between runs of the draw source, also its time limit (default 20).",
        "SECONDS", "20");
    const QCommandLineOption optDrawClock(
        "draw-clock", "on: make the timetable's (or the demo's) draws; off: only stored draws (default on).",
        "on|off", "on");
    const QCommandLineOption optStrict("strict", "draw import: one bad line stores nothing.");
    // One list serves both the parser and the configuration-file filter. An option left out of it
    // is unknown to both.
    const QList<QCommandLineOption> options{optConfig,
                                            optHttpPort,
                                            optDataPort,
                                            optBind,
                                            optDb,
                                            optImport,
                                            optDemoInterval,
                                            optDemoHistory,
                                            optSeed,
                                            optAccessWord,
                                            optParamKey,
                                            optStampTtl,
                                            optUpdate,
                                            optUpdateVersion,
                                            optUpdater,
                                            optUpdaterVersion,
                                            optUpdateCrc,
                                            optUpdaterCrc,
                                            optUpdateSig,
                                            optUpdaterSig,
                                            optAddUser,
                                            optSetupOnly,
                                            optMaxConnections,
                                            optMaxPerAddress,
                                            optHttpMaxHeader,
                                            optHttpMaxBody,
                                            optHttpTimeout,
                                            optHttpWriteTimeout,
                                            optLoginRate,
                                            optRegisterRate,
                                            optLoginBackoffMax,
                                            optLoginTimeout,
                                            optFrameTimeout,
                                            optMaxPartial,
                                            optDrawSource,
                                            optDrawSourceInterval,
                                            optDrawClock,
                                            optStrict};
    cli.addOptions(options);
    // The file's options go before the command line's: the parser keeps the
    // last value of an option, so the command line wins.
    QStringList arguments = QCoreApplication::arguments();
    // --config has to be found in the raw arguments, because its options must be spliced in before
    // the parser runs.
    if (const auto configFile = configFileArgument(arguments)) {
        const auto fromFile =
            configArguments(*configFile, options, {"config", "add-user", "import", "setup-only", "strict"});
        if (!fromFile) return 1;
        // For example, "prog --http-port 9100 --config f", where f holds "http-port = 9000",
        // becomes "prog --http-port=9000 --http-port 9100 --config f", so 9100 wins.
        arguments = arguments.mid(0, 1) + *fromFile + arguments.mid(1);
    }
    // process ends the program itself for --help or an unknown option.
    cli.process(arguments);

    // Words that are not options: only the draw commands take them.
    const QStringList words = cli.positionalArguments();
    // A negative code from drawCommandLine falls through to serving; any other ends the program
    // with that code.
    if (!words.isEmpty() || cli.isSet(optStrict)) {
        const int rc = drawCommandLine(cli, words, optDb, optStrict);
        if (rc >= 0) return rc;
    }

    const auto httpPort = number(cli.value(optHttpPort), 0, 65535);
    const auto dataPort = number(cli.value(optDataPort), 0, 65535);
    const auto demoInterval = number(cli.value(optDemoInterval), 0, 86400);
    const auto demoHistory = number(cli.value(optDemoHistory), 0, 10'000'000);
    const auto stampTtl = number(cli.value(optStampTtl), 10, 86400 * 30);
    // Without --seed, an engaged 0 keeps the seed check below from failing. The generator's seed
    // is then drawn at random further down.
    std::optional<long long> seed = cli.isSet(optSeed) ? number(cli.value(optSeed), 0, LLONG_MAX) : 0LL;
    // Text that is not an IP address gives a null address.
    const QHostAddress bind(cli.value(optBind));
    if (!httpPort || !dataPort) return fail("a port is a number from 0 to 65535"), 1;
    if (!demoInterval) return fail("--demo-interval takes whole seconds from 0 to 86400"), 1;
    if (!demoHistory) return fail("--demo-history takes a number of draws from 0 to 10000000"), 1;
    if (!stampTtl) return fail("--stamp-ttl takes seconds from 10 to 2592000"), 1;
    if (!seed) return fail("--seed takes a non-negative integer"), 1;
    if (bind.isNull()) return fail("--bind takes an IP address, such as 127.0.0.1"), 1;
    // Archive and version must come both or neither.
    if (cli.isSet(optUpdate) != cli.isSet(optUpdateVersion))
        return fail("--update-archive and --update-version go together"), 1;
    if (cli.isSet(optUpdater) != cli.isSet(optUpdaterVersion))
        return fail("--updater-archive and --updater-version go together"), 1;
    if (cli.isSet(optUpdateCrc) && !cli.isSet(optUpdate)) return fail("--update-crc needs --update-archive"), 1;
    if (cli.isSet(optUpdaterCrc) && !cli.isSet(optUpdater))
        return fail("--updater-crc needs --updater-archive"), 1;
    if (cli.isSet(optUpdateSig) && !cli.isSet(optUpdate))
        return fail("--update-signature needs --update-archive"), 1;
    if (cli.isSet(optUpdaterSig) && !cli.isSet(optUpdater))
        return fail("--updater-signature needs --updater-archive"), 1;
    // The defaults come from the secrets header. An explicitly empty value is refused just below.
    const std::string accessWord = cli.isSet(optAccessWord) ? cli.value(optAccessWord).toStdString()
                                                            : std::string(cf::secrets::kDefaultAccessWord);
    const std::string paramKey =
        cli.isSet(optParamKey) ? cli.value(optParamKey).toStdString() : std::string(cf::secrets::kDefaultWebApiKey);
    if (accessWord.empty() || paramKey.empty()) return fail("--access-word and --param-key must not be empty"), 1;
    const auto sourceInterval = number(cli.value(optDrawSourceInterval), 1, 86400);
    if (!sourceInterval) return fail("--draw-source-interval takes whole seconds from 1 to 86400"), 1;
    // An interval given without a source has nothing to time.
    if (cli.isSet(optDrawSourceInterval) && !cli.isSet(optDrawSource))
        return fail("--draw-source-interval needs --draw-source"), 1;
    const QStringList sourceCommand = DrawCommand::split(cli.value(optDrawSource));
    // --draw-source was set, but its text splits into no words at all.
    if (cli.isSet(optDrawSource) && sourceCommand.isEmpty()) return fail("--draw-source: no command given"), 1;
    if (cli.value(optDrawClock) != QLatin1String("on") && cli.value(optDrawClock) != QLatin1String("off"))
        return fail("--draw-clock takes on or off"), 1;
    // Made-up draws never mix with real ones.
    const bool clockOn = cli.value(optDrawClock) == QLatin1String("on") && sourceCommand.isEmpty();

    // Each numeric limit, with its inclusive range and a unit word for the message. The loop below
    // fills value.
    struct Bound {
        const QCommandLineOption& option;
        long long lo, hi;
        const char* unit;
        std::optional<long long> value = std::nullopt;
    };
    Bound bounds[] = {
        {optMaxConnections, 1, 1'000'000, "connections"},
        {optMaxPerAddress, 1, 1'000'000, "connections"},
        {optHttpMaxHeader, 256, 1024 * 1024, "bytes"},
        {optHttpMaxBody, 0, 64 * 1024 * 1024, "bytes"},
        {optHttpTimeout, 1, 3600, "seconds"},
        {optHttpWriteTimeout, 1, 3600, "seconds"},
        {optLoginRate, 1, 60'000, "attempts"},
        {optRegisterRate, 1, 60'000, "attempts"},
        {optLoginBackoffMax, 1, 86400, "seconds"},
        {optLoginTimeout, 1, 3600, "seconds"},
        {optFrameTimeout, 1, 3600, "seconds"},
        {optMaxPartial, 1024 * 1024, 1LL << 40, "bytes"},
    };
    // The first bad value stops the program. For example, "--http-max-header 100" prints
    // "--http-max-header takes bytes from 256 to 1048576".
    for (Bound& b : bounds) {
        b.value = number(cli.value(b.option), b.lo, b.hi);
        if (!b.value)
            return fail("--" + b.option.names().first().toStdString() + " takes " + b.unit + " from " +
                        std::to_string(b.lo) + " to " + std::to_string(b.hi)),
                   1;
    }
    // Found by the address of the option object, which works because the table holds references to
    // these same objects. An option not in the table gives 0.
    auto bound = [&](const QCommandLineOption& o) {
        for (const Bound& b : bounds)
            if (&b.option == &o) return *b.value;
        return 0LL;
    };

    WebApiConfig webConfig;
    webConfig.stampTtl = *stampTtl;
    // Seconds become milliseconds: the default 60 gives 60000.
    webConfig.loginBackoffMaxMs = bound(optLoginBackoffMax) * 1000;
    std::vector<Download> downloads;
    if (cli.isSet(optUpdate)) {
        auto a = loadArchive(cli.value(optUpdate), cli.value(optUpdateVersion), "download/update.zip", "update");
        if (!a) return 1;
        webConfig.program = a->offer;
        if (cli.isSet(optUpdateCrc)) webConfig.programCrcText = cli.value(optUpdateCrc).toStdString();
        // The signature is loaded before the archive's download is moved into downloads, because
        // its path is read from a->download.path.
        if (cli.isSet(optUpdateSig)) {
            auto sig = loadSignature(cli.value(optUpdateSig), a->download.path, "update");
            if (!sig) return 1;
            downloads.push_back(std::move(*sig));
        }
        downloads.push_back(std::move(a->download));
    }
    if (cli.isSet(optUpdater)) {
        auto a = loadArchive(cli.value(optUpdater), cli.value(optUpdaterVersion), "download/up.zip", "updater");
        if (!a) return 1;
        webConfig.updater = a->offer;
        if (cli.isSet(optUpdaterCrc)) webConfig.updaterCrcText = cli.value(optUpdaterCrc).toStdString();
        if (cli.isSet(optUpdaterSig)) {
            auto sig = loadSignature(cli.value(optUpdaterSig), a->download.path, "updater");
            if (!sig) return 1;
            downloads.push_back(std::move(*sig));
        }
        downloads.push_back(std::move(a->download));
    }

    // A database server that cannot be reached may be there a moment later:
    // that ends with its own exit code, which a service manager restarts.
    const int unreachable = Store::isDatabaseUri(cli.value(optDb).toStdString()) ? 3 : 1;
    std::unique_ptr<Store> store;
    try {
        // This connection serves setup, the draw watcher, the clock, the draw source and the lead.
        store = std::make_unique<Store>(cli.value(optDb).toStdString());
    } catch (const StoreError& e) {
        return fail(e.what()), unreachable;
    }

    // Without --seed, two random 32-bit values are joined into one 64-bit seed.
    DrawGenerator gen(cli.isSet(optSeed) ? static_cast<std::uint64_t>(*seed)
                                         : (std::uint64_t(randomU32()) << 32 | randomU32()));
    try {
        // Accounts come first. A refused one exits with 1, and accounts created before it stay
        // stored.
        for (const std::string& u : addUsers)
            if (!addUser(*store, u)) return 1;
        // Import runs before the demo history, so imported draws make the store non-empty and the
        // history adds nothing.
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
            // n is 0 when the store already held draws. It is below the count asked for when the
            // issue range runs out, as the message explains.
            const auto n = fillDemoHistory(*store, static_cast<int>(*demoHistory), localNowSeconds(), gen);
            if (n == 0)
                std::fprintf(stderr, "chengfeng-service: --demo-history: the store already holds draws\n");
            else if (n < *demoHistory)
                std::fprintf(stderr,
                             "chengfeng-service: generated %lld past draws, from %s on: issues are kept in order from "
                             "2000 to 2099\n",
                             static_cast<long long>(n), std::string(cf::kFirstKeyedIssue).c_str());
            else
                std::fprintf(stderr, "chengfeng-service: generated %lld past draws\n", static_cast<long long>(n));
        }
    } catch (const StoreError& e) {
        return fail(e.what()), 1;
    }
    // --setup-only ends here, before any server listens or any lead is asked for.
    if (cli.isSet(optSetupOnly)) return 0;

    // Each connection takes a descriptor; the servers hold max-connections
    // each, and the store, the loops and the logs a few dozen more.
    if (rlimit lim{}; getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
        // With the default 25000, the need is 2 * 25000 + 64 = 50064. A soft limit of 1024 then
        // prints the warning, but the service still starts.
        const long long need = 2 * bound(optMaxConnections) + 64;
        if (static_cast<long long>(lim.rlim_cur) < need)
            std::fprintf(stderr,
                         "chengfeng-service: warning: at most %llu descriptors may be open, and --max-connections "
                         "%lld for both servers takes up to %lld; connections beyond the limit wait (raise the limit: "
                         "LimitNOFILE= in the unit, ulimit -n)\n",
                         static_cast<unsigned long long>(lim.rlim_cur), bound(optMaxConnections), need);
    }

    // The web API, the data service and the draw clock each work in a
    // thread of their own, each with its own connection to the store.
    std::unique_ptr<Store> webStore, dataStore;
    try {
        // A failure here also exits with the unreachable code, since it means the database went
        // away after setup.
        webStore = std::make_unique<Store>(cli.value(optDb).toStdString());
        dataStore = std::make_unique<Store>(cli.value(optDb).toStdString());
    } catch (const StoreError& e) {
        return fail(e.what()), unreachable;
    }
    // The web API gets the UTC clock and the random source as functions.
    WebApi api(*webStore, webConfig, &utcNowSeconds, &randomU32);
    HttpLimits httpLimits;
    httpLimits.maxConnections = static_cast<std::size_t>(bound(optMaxConnections));
    httpLimits.maxConnectionsPerAddress = static_cast<std::size_t>(bound(optMaxPerAddress));
    httpLimits.maxHeaderBytes = static_cast<std::size_t>(bound(optHttpMaxHeader));
    httpLimits.maxBodyBytes = static_cast<std::size_t>(bound(optHttpMaxBody));
    httpLimits.requestTimeoutMs = bound(optHttpTimeout) * 1000;
    httpLimits.writeTimeoutMs = bound(optHttpWriteTimeout) * 1000;
    httpLimits.loginsPerMinute = bound(optLoginRate);
    httpLimits.registrationsPerMinute = bound(optRegisterRate);
    // The loaded archives and signatures are moved into the front, which serves them by path.
    HttpFront http(api, paramKey, std::move(downloads), httpLimits);

    DataConfig dataConfig;
    dataConfig.accessWord = accessWord;
    dataConfig.webLoginTtl = *stampTtl;
    // The data service shares the web API's connection caps and login rate.
    dataConfig.maxConnections = httpLimits.maxConnections;
    dataConfig.maxConnectionsPerAddress = httpLimits.maxConnectionsPerAddress;
    dataConfig.loginsPerMinute = httpLimits.loginsPerMinute;
    dataConfig.loginTimeoutMs = bound(optLoginTimeout) * 1000;
    dataConfig.frameTimeoutMs = bound(optFrameTimeout) * 1000;
    dataConfig.maxPartialBytes = static_cast<std::size_t>(bound(optMaxPartial));
    DataServer data(*dataStore, dataConfig);

    std::string httpError;
    // Returns the port actually bound, which matters when --http-port is 0, and 0 on failure.
    // Listening failures exit with 2.
    const quint16 boundHttp = http.listen(bind.toString().toStdString(), static_cast<quint16>(*httpPort), httpError);
    if (boundHttp == 0)
        return fail("cannot listen for the web API on port " + std::to_string(*httpPort) + ": " + httpError), 2;
    if (!data.listen(bind.toString().toStdString(), static_cast<quint16>(*dataPort)))
        return fail("cannot listen for the data service on port " + std::to_string(*dataPort) + ": " +
                    data.errorString()),
               2;
    // The port the data service actually bound, which matters when --data-port is 0.
    const quint16 boundData = data.port();
    // An IPv6 address goes in brackets so it can be joined with a port, as in "[::1]:9000".
    const QString host = bind.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + bind.toString() + QLatin1Char(']')
                             : bind.toString();
    const bool anyAddress = bind == QHostAddress::AnyIPv4 || bind == QHostAddress::AnyIPv6 || bind == QHostAddress::Any;
    http.setFallbackHost(
        ((anyAddress ? QStringLiteral("127.0.0.1") : host) + QLatin1Char(':') + QString::number(boundHttp))
            .toStdString());
    // Started only after the fallback host is set.
    http.start();

    // Every draw the store gains, from whatever writer, is pushed once.
    std::unique_ptr<DrawWatcher> watcherPtr;
    try {
        // The watcher reads the main store connection. Failing to create it exits with 1.
        watcherPtr = std::make_unique<DrawWatcher>(*store);
    } catch (const StoreError& e) {
        return fail(e.what()), 1;
    }
    DrawWatcher& watcher = *watcherPtr;
    // Each draw the watcher reports is sent out by the data service.
    QObject::connect(&watcher, &DrawWatcher::drawn, [&data](const QString& issue, const QString& number) {
        data.pushDraw(issue.toStdString(), number.toStdString());
    });
    watcher.start();
    DrawClock clock(*store, gen, static_cast<int>(*demoInterval));
    // A draw made by the clock triggers a check at once, instead of waiting for the watcher's own
    // pass.
    QObject::connect(&clock, &DrawClock::drawn, &watcher, &DrawWatcher::check);
    // Built even when no command was given. Only the lead ever starts it.
    DrawCommand source(*store, sourceCommand, static_cast<int>(*sourceInterval));
    QObject::connect(&source, &DrawCommand::stored, &watcher, &DrawWatcher::check);
    if (!sourceCommand.isEmpty())
        std::fprintf(stderr, "chengfeng-service: draw source: %s every %lld s%s\n",
                     qPrintable(sourceCommand.join(QLatin1Char(' '))), static_cast<long long>(*sourceInterval),
                     cli.value(optDrawClock) == QLatin1String("on") ? "; the draw clock is off" : "");
    // Of the instances on one database exactly one runs the draw source (or
    // the clock): the one that holds the store's lead. The others ask every
    // second and take over when it stops.
    const char* const duty = sourceCommand.isEmpty() ? "the draw clock" : "the draw source";
    // leading holds the last known state. lastLeadNote limits the "cannot ask" message to one
    // every 30 seconds.
    bool leading = false;
    std::int64_t lastLeadNote = 0;
    const auto lead = [&] {
        bool now = false;
        try {
            // A StoreError counts as not holding the lead, so losing the connection stops this
            // instance's duty.
            now = store->holdLead();
        } catch (const StoreError& e) {
            if (utcNowSeconds() - lastLeadNote >= 30) {
                lastLeadNote = utcNowSeconds();
                std::fprintf(stderr, "chengfeng-service: cannot ask for the lead: %s\n", e.what());
            }
        }
        // Acts only on a change, so start and stop run once per change, not on every tick.
        if (now == leading) return;
        leading = now;
        if (leading) {
            std::fprintf(stderr, "chengfeng-service: this instance runs %s\n", duty);
            if (sourceCommand.isEmpty())
                clock.start();
            else
                source.start();
        } else {
            std::fprintf(stderr, "chengfeng-service: this instance no longer runs %s (its database connection was lost)\n",
                         duty);
            // Both are stopped, whichever of them was running.
            clock.stop();
            source.stop();
        }
    };
    QTimer leadTimer;
    QObject::connect(&leadTimer, &QTimer::timeout, lead);
    // With no source and the clock off, there is no duty, so no lead is asked for and the timer
    // never starts.
    if (!sourceCommand.isEmpty() || clockOn) {
        // Asked once right away, so the message below shows this instance's state at startup. The
        // timer then asks every 1000 ms.
        lead();
        if (!leading)
            std::fprintf(stderr, "chengfeng-service: another instance runs %s; this one takes over when it stops\n",
                         duty);
        leadTimer.start(1000);
    }

    // Before sigaction runs below, SIGINT and SIGTERM still have their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalFd) != 0) return fail("cannot set up signal handling"), 1;
    QSocketNotifier notifier(g_signalFd[0], QSocketNotifier::Read);
    // Reading the byte empties the socket, so the notifier does not fire again for the same
    // signal. Then the event loop is told to end.
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char c;
        [[maybe_unused]] const auto n = ::read(g_signalFd[0], &c, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART makes system calls interrupted by the signal resume instead of failing.
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A peer gone while a reply is written is an error of that write only.
    ::signal(SIGPIPE, SIG_IGN);

    // Reports the ports actually bound, which is how a caller learns them when a port was given as
    // 0. The flush makes the line visible at once to a process reading through a pipe.
    std::printf("listening http=%s:%u data=%s:%u\n", qPrintable(host), boundHttp, qPrintable(host), boundData);
    std::fflush(stdout);

    // Runs until a SIGINT or SIGTERM quits the loop.
    const int rc = app.exec();
    // The HTTP front is stopped explicitly. The other servers, the store connections and the
    // timers end when main's objects go out of scope.
    http.stop();
    std::fprintf(stderr, "chengfeng-service: stopped\n");
    return rc;
}
