// chengfeng-cli history import|export|info

#include "cli/Cli.h"
#include "history/DemoHistory.h"
#include "history/DrawImport.h"
#include "history/HisManager.h"
#include "history/Timetable.h"
#include "platform/FileIo.h"
#include "platform/Utf8.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <sstream>

namespace cf::cli {
namespace {

// Both problems and duplicates are reported on err with their line numbers. With strict, a single
// bad line stops the import before the history is even opened.
int historyImport(CliArgs& a, const std::string& file, bool strict) {
    const std::vector<std::uint8_t> raw = readWholeFile(pathFromUtf8(file));
    const ParsedDraws parsed = parseDrawLines(std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
    for (const ImportProblem& p : parsed.problems) *a.err << "line " << p.line << ": " << p.reason << "\n";
    for (const ImportDuplicate& d : parsed.duplicates)
        *a.err << "line " << d.line << ": skipped, the issue is on line " << d.first
               << (d.sameNumber ? " already" : " with another number") << "\n";
    if (strict && !parsed.problems.empty()) {
        *a.err << "nothing stored: " << parsed.problems.size() << " bad line(s) (--strict)\n";
        return kExitFailure;
    }

    // The history is loaded from the program directory before any draw is added to it.
    THisManager his(a.dir);
    his.LoadHis();
    his.MoveLast();
    std::size_t added = 0, held = 0;
    for (const ImportedDraw& d : parsed.draws) {
        // A false result counts as held, per the comment below. For example, five lines with one
        // bad, one repeated in the file and three good, one of which the history already holds,
        // print "added 2, skipped 2 (1 repeated in the file, 1 not newer than the history),
        // refused 1".
        if (his.addHis(d.issue, d.number))
            ++added;
        else
            ++held;  // the history holds it, or a newer draw
    }
    // The history is saved only when something was added, so an import that changes nothing leaves
    // the file untouched.
    if (added > 0) his.Save();
    *a.out << "added " << added << ", skipped " << parsed.duplicates.size() + held << " (" << parsed.duplicates.size()
           << " repeated in the file, " << held << " not newer than the history), refused " << parsed.problems.size()
           << "\n";
    // Without strict, the good lines are stored, yet the exit code is still 1 when any line was
    // refused.
    return parsed.problems.empty() ? kExitOk : kExitFailure;
}

int historyExport(CliArgs& a) {
    THisManager his(a.dir);
    his.LoadHis();
    std::string text;
    // 18 bytes per record is only a capacity guess for the "issue,number\n" lines.
    text.reserve(static_cast<std::size_t>(his.getCount()) * 18);
    for (int i = 0; i < his.getCount(); ++i) {
        const TDrawRec* r = his.getRec(i);
        // Each record becomes one "issue,number" line, the same form that import accepts.
        text.append(r->issue()).push_back(',');
        text.append(r->number()).push_back('\n');
    }
    *a.out << text;
    return kExitOk;
}

int historyInfo(CliArgs& a) {
    THisManager his(a.dir);
    his.LoadHis();
    nlohmann::ordered_json j;
    j["count"] = his.getCount();
    const TDrawRec* last = his.getLast();
    // An empty history has no last record, so "newest" is an empty string.
    j["newest"] = last ? std::string(last->issue()) : std::string();
    j["LastData"] = his.LastData;
    // An issue read from a damaged file may hold any bytes; they are shown
    // replaced rather than failing the output.
    *a.out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return kExitOk;
}

int historyDemo(CliArgs& a) {
    auto count = a.takeOption("count");
    auto seed = a.takeOption("seed");
    // Both options are taken before the word count is checked, so "demo" must be the only word
    // left.
    if (!count || a.words.size() != 1) throw UsageError{"history demo needs --count N"};
    int n = 0;
    unsigned long long s = 1;
    try {
        // stoi and stoull throw when there are no digits or the value is out of range, and both
        // cases become a usage error. The seed defaults to 1.
        n = std::stoi(*count);
        if (seed) s = std::stoull(*seed);
    } catch (const std::exception&) {
        throw UsageError{"--count and --seed take whole numbers"};
    }
    if (n < 0) throw UsageError{"--count takes a whole number of draws"};
    THisManager his(a.dir);
    his.LoadHis();
    const std::int64_t now = localNowSeconds();
    const TDrawRec* last = his.getLast();
    const std::string newest = last ? std::string(last->issue()) : std::string();
    // fit may be smaller than n; the message below explains why, and the run is cut to fit.
    const int fit = demoDrawsThatFit(n, now, newest);
    if (fit < n) {
        // The history orders draws by a key without the century.
        if (fit == 0 && isValidIssue(newest))
            *a.out << "no draws fit: the history's newest draw " << newest
                   << " lies outside the years 2000 to 2099, the only ones the history keeps in order\n";
        else
            *a.out << "only " << fit << " of the " << n << " draws fit: the history keeps draws in order from "
                   << kFirstKeyedIssue << " to " << kLastKeyedIssue << ", so the run is cut there\n";
    }
    const int added = appendDemoHistory(his, n, s, now);
    if (added > 0) his.Save();
    *a.out << "added " << added << ", refused " << fit - added << "\n";
    return kExitOk;
}

int historyCommand(CliArgs& a) {
    if (a.words.empty()) throw UsageError{"history needs import, export or info"};
    const std::string verb = a.words[0];
    if (verb == "import") {
        // The flag is taken before the word count is checked, so "--strict" may come before or
        // after FILE. An import with the wrong number of words falls through to the final usage
        // error.
        const bool strict = a.takeFlag("strict");
        if (a.words.size() == 2) return historyImport(a, a.words[1], strict);
    }
    if (verb == "export" && a.words.size() == 1) return historyExport(a);
    if (verb == "info" && a.words.size() == 1) return historyInfo(a);
    // demo checks its own arguments.
    if (verb == "demo") return historyDemo(a);
    throw UsageError{"bad history arguments"};
}

// import and demo are writing verbs, so the runner holds the directory lock while they run. export
// and info read without it.
const CliRegistrar reg{{"history",
                        "history import [--strict] FILE   (lines of \"issue,number\" or \"issue number\",\n"
                        "                        any order; bad lines are refused, with --strict the whole file)\n"
                        "history export\n"
                        "history info\n"
                        "history demo --count N [--seed S]   (appends N made-up draws on the draw timetable,\n"
                        "                        ending now, after the newest draw held; the history keeps\n"
                        "                        draws of 2000 to 2099 in order, a longer run is cut there)",
                        historyCommand,
                        {"import", "demo"}}};

}  // namespace
}  // namespace cf::cli
