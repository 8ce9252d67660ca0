/*
 * Fills the store from the service's own sources: seeded digits shared with the demo history, a
 * one-shot import that reuses parseDrawLines and takeDraws with the newer-only rule off, and a
 * demo past written in one transaction.
 */
#include "service/DrawSource.h"

#include "history/DemoHistory.h"
#include "history/DrawImport.h"
#include "history/Timetable.h"
#include "service/DrawIntake.h"
#include "service/WebApi.h"

#include <iterator>

namespace cf::service {

std::string DrawGenerator::numberFor(std::string_view issue) const {
    return demoNumber(seed_, issue);
}

ImportResult importDraws(Store& store, std::istream& in) {
    // The same reading and checks as the client's history import; an issue
    // already held keeps its stored number.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const ParsedDraws parsed = parseDrawLines(text);
    ImportResult r;
    // skipped counts every bad line, while problems keeps only the first 20 messages, bad lines
    // before conflicts.
    r.skipped = static_cast<std::int64_t>(parsed.problems.size());
    for (const ImportProblem& p : parsed.problems)
        if (r.problems.size() < 20) r.problems.push_back("line " + std::to_string(p.line) + ": " + p.reason);
    // With onlyNewer off, any issue not held is stored, whether or not it is older than the
    // newest.
    const Intake taken = takeDraws(store, parsed.draws, {.onlyNewer = false});
    for (const TakenDraw& t : taken.draws)
        if (t.outcome == Taken::Conflict && r.problems.size() < 20)
            r.problems.push_back("line " + std::to_string(t.draw.line) + ": " + describe(t));
    r.added = static_cast<std::int64_t>(taken.count(Taken::Stored));
    // A conflict counts as a duplicate and is also listed among problems while room remains.
    r.duplicates = static_cast<std::int64_t>(parsed.duplicates.size() + taken.count(Taken::Held) +
                                             taken.count(Taken::Conflict));
    return r;
}

std::int64_t fillDemoHistory(Store& store, int n, std::int64_t localNow, DrawGenerator& gen) {
    // n ≤ 0 or a store holding any draw returns 0 before a transaction is opened.
    if (n <= 0 || store.drawCount() > 0) return 0;
    std::int64_t added = 0;
    store.begin();
    try {
        // The same draws as the client's demo history of the same seed.
        for (const DemoDraw& d : makeDemoDraws(n, gen.seed(), localNow))
            if (store.addDraw(d.issue, d.number)) ++added;
        store.commit();
    } catch (...) {
        store.rollback();
        throw;
    }
    return added;
}

}  // namespace cf::service
