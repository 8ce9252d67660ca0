/*
 * Reads "issue,number" text and stores it for draw add, draw import and draw sources.
 * readDrawLines adds the service's refusals to parseDrawLines' checks. takeDraws weighs each draw
 * against the store in one transaction, classing it Stored, Held, Conflict or NotNewer, and
 * commits or rolls back as a whole. describe and quotedLine phrase the outcomes for logs, and
 * drawAdd and drawImport chain these steps into exit codes.
 */
#include "service/DrawIntake.h"

#include "history/DemoHistory.h"
#include "history/DrawRecord.h"
#include "history/Timetable.h"
#include "platform/FileIo.h"

#include <algorithm>

namespace cf::service {

ParsedDraws readDrawLines(std::string_view text, std::int64_t localNow) {
    ParsedDraws parsed = parseDrawLines(text);
    std::vector<ImportedDraw> kept;
    kept.reserve(parsed.draws.size());
    for (ImportedDraw& d : parsed.draws) {
        std::string why;
        // Issues below kFirstKeyedIssue are refused outright; otherwise an empty reason from
        // peerDrawRefusal keeps the draw, and any other reason becomes a problem on its line.
        if (d.issue < kFirstKeyedIssue)
            why = "before 2000 (issues keep their order only from 2000 to 2099): " + d.issue;
        else
            why = peerDrawRefusal(d.issue, d.number, localNow);
        if (why.empty())
            kept.push_back(std::move(d));
        else
            parsed.problems.push_back({d.line, std::move(why)});
    }
    parsed.draws = std::move(kept);
    // These problems follow the parser's own; a stable sort by line puts all of them in text
    // order.
    std::stable_sort(parsed.problems.begin(), parsed.problems.end(),
                     [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
    return parsed;
}

std::string quotedLine(std::string_view text, std::size_t n) {
    // A fixed three-byte prefix at the start of the text is skipped so it is neither counted nor
    // shown.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Skips n - 1 lines: n = 3 on "a\nb\nc" passes two newlines and quotes c; n of 0 or 1 gives
    // the first line, and a line past the end gives an empty quote.
    for (std::size_t i = 1; i < n && !text.empty(); ++i) {
        const std::size_t nl = text.find('\n');
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    }
    std::string_view line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string out = "\"";
    // Each byte outside printable ASCII, every byte of a multibyte character included, shows as
    // '?'.
    for (char c : line.substr(0, 80)) out += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (line.size() > 80) out += "...";
    return out + "\"";
}

std::size_t Intake::count(Taken t) const {
    return static_cast<std::size_t>(
        std::count_if(draws.begin(), draws.end(), [t](const TakenDraw& d) { return d.outcome == t; }));
}

Intake takeDraws(Store& store, const std::vector<ImportedDraw>& draws, IntakeRules rules) {
    Intake in;
    in.draws.reserve(draws.size());
    store.begin();
    try {
        std::optional<Draw> newest = store.newestDraw();
        std::int64_t newestKey = newest ? issueKey(newest->issue) : -1;
        for (const ImportedDraw& d : draws) {
            TakenDraw t{d, Taken::Stored, {}};
            const std::int64_t key = issueKey(d.issue);
            // The held key is checked first, so even under onlyNewer a stored issue is Held or
            // Conflict, never NotNewer.
            if (auto held = store.drawAt(key)) {
                t.outcome = held->issue == d.issue && held->number == d.number ? Taken::Held : Taken::Conflict;
                t.stored = std::move(*held);
            } else if (rules.onlyNewer && key <= newestKey) {
                t.outcome = Taken::NotNewer;
                t.stored = *newest;
            } else if (!store.addDraw(d.issue, d.number)) {
                // Held under another key's text: the same draw by its issue.
                t.outcome = Taken::Conflict;
            } else if (key > newestKey) {
                // Raising newestKey within the batch measures later draws against draws just
                // stored, not only against the store's state at the start.
                newestKey = key;
                newest = Draw{d.issue, d.number};
            }
            in.draws.push_back(std::move(t));
        }
        // One Conflict under allOrNothing undoes the whole batch, draws counted Stored included,
        // so callers must read rolledBack.
        in.rolledBack = rules.allOrNothing && in.count(Taken::Conflict) > 0;
        if (in.rolledBack)
            store.rollback();
        else
            store.commit();
    } catch (...) {
        store.rollback();
        throw;
    }
    return in;
}

std::string describe(const TakenDraw& t) {
    const std::string draw = t.draw.issue + "," + t.draw.number;
    switch (t.outcome) {
        case Taken::Stored:
            return draw + ": stored";
        case Taken::Held:
            return draw + ": already stored";
        case Taken::Conflict:
            return "CONFLICT: " + draw + " refused: the store holds " + t.stored.issue + "," + t.stored.number +
                   " and stored draws are never changed";
        case Taken::NotNewer:
            return draw + ": not newer than the newest stored draw " + t.stored.issue +
                   " (clients only take draws after their newest)";
    }
    return draw;
}

int drawAdd(Store& store, std::string_view issue, std::string_view number, std::int64_t localNow, std::ostream& out,
            std::ostream& err) {
    const std::string line = std::string(issue) + "," + std::string(number);
    const ParsedDraws parsed = readDrawLines(line, localNow);
    // Empty when nothing was parsed or the single line was refused; the first problem's reason, if
    // any, is shown.
    if (parsed.draws.empty()) {
        err << "chengfeng-service: draw add: "
            << (parsed.problems.empty() ? std::string("no draw given") : parsed.problems.front().reason)
            << "; nothing stored\n";
        return 1;
    }
    // Default rules: an issue not newer than the newest stored draw comes back NotNewer and gives
    // 1.
    const TakenDraw t = takeDraws(store, parsed.draws).draws.front();
    switch (t.outcome) {
        case Taken::Stored:
            out << "stored " << t.draw.issue << "," << t.draw.number << "\n";
            return 0;
        case Taken::Held:
            out << describe(t) << "; nothing changed\n";
            return 0;
        default:
            err << "chengfeng-service: draw add: " << describe(t) << "; nothing stored\n";
            return 1;
    }
}

int drawImport(Store& store, const std::filesystem::path& file, bool strict, std::int64_t localNow,
               std::ostream& out, std::ostream& err) {
    // A history of a hundred years of draws is a few tens of megabytes.
    constexpr std::uintmax_t kMaxFile = 256 * 1024 * 1024;
    std::string text;
    try {
        const auto bytes = readDataFile(file, kMaxFile);
        text.assign(bytes.begin(), bytes.end());
    } catch (const StreamError& e) {
        err << "chengfeng-service: draw import: " << e.describe() << "; nothing stored\n";
        return 1;
    }
    const ParsedDraws parsed = readDrawLines(text, localNow);
    for (const ImportProblem& p : parsed.problems) err << "line " << p.line << ": " << p.reason << "\n";
    for (const ImportDuplicate& d : parsed.duplicates)
        err << "line " << d.line << ": skipped, the issue is on line " << d.first
            << (d.sameNumber ? " already" : " with another number") << "\n";
    // Bad lines stop strict mode before the store is touched; issues repeated within the file do
    // not count as bad.
    if (strict && !parsed.problems.empty()) {
        err << "nothing stored: " << parsed.problems.size() << " bad line(s) (--strict)\n";
        return 1;
    }
    const Intake in = takeDraws(store, parsed.draws, {.onlyNewer = true, .allOrNothing = strict});
    for (const TakenDraw& t : in.draws)
        if (t.outcome == Taken::Conflict) err << "line " << t.draw.line << ": " << describe(t) << "\n";
    const std::size_t conflicts = in.count(Taken::Conflict);
    if (in.rolledBack) {
        err << "nothing stored: " << conflicts << " line(s) in conflict with the store (--strict)\n";
        return 1;
    }
    const std::size_t held = in.count(Taken::Held), older = in.count(Taken::NotNewer);
    // E.g. 10 lines with 1 repeat, 2 held, 1 bad and 6 new print added 6, skipped 3, refused 1.
    out << "added " << in.count(Taken::Stored) << ", skipped " << parsed.duplicates.size() + held + older << " ("
        << parsed.duplicates.size() << " repeated in the file, " << held << " already stored, " << older
        << " not newer than the newest stored draw), refused " << parsed.problems.size() + conflicts << "\n";
    // Any refused line gives 1, though the good lines stay stored.
    return parsed.problems.empty() && conflicts == 0 ? 0 : 1;
}

}  // namespace cf::service
