#pragma once
// Real draws coming in while the service runs: from `draw add`, from
// `draw import` and from a draw source's output. They are read as the
// client's history import reads a file, and a draw is stored only when its
// issue is newer than the newest stored one: the clients' histories only
// grow at their end, so an older draw could never reach them. A stored draw
// is never changed; the same issue arriving again with another number is a
// conflict, refused and reported.

#include "history/DrawImport.h"
#include "service/Store.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cf::service {

// Reads "issue,number" lines with the rules of the client's history import
// and, beyond them, refuses what a peer's draw may not be: an issue before
// 2000 (the issue key keeps only the years 2000 to 2099 in order), or a
// date more than a day after localNow (local seconds): such a draw would
// hold every genuine one back.
ParsedDraws readDrawLines(std::string_view text, std::int64_t localNow);

// Line n (1-based) of text, quoted for a log line: printable ASCII, cut
// after 80 characters.
std::string quotedLine(std::string_view text, std::size_t n);

enum class Taken {
    Stored,
    Held,      // the store holds the issue with the same number
    Conflict,  // the store holds the issue with another number; kept
    NotNewer,  // not held, but not newer than the newest stored draw
};

struct TakenDraw {
    ImportedDraw draw;
    Taken outcome = Taken::Stored;
    Draw stored;  // Held, Conflict: the stored draw; NotNewer: the newest one
};

struct IntakeRules {
    // Only draws newer than the newest stored one are stored (the rule for
    // draws that arrive while the service runs). Off, any issue not held is
    // stored (filling a store before it serves).
    bool onlyNewer = true;
    // A conflict stores nothing of the batch.
    bool allOrNothing = false;
};

struct Intake {
    std::vector<TakenDraw> draws;  // in issue order
    bool rolledBack = false;       // allOrNothing met a conflict: nothing was stored
    std::size_t count(Taken t) const;
};

// Stores the draws (sorted by issue) in one transaction, which holds other
// writers back meanwhile, so "newer than the newest" holds whoever else
// stores draws at the same time. Throws StoreError.
Intake takeDraws(Store& store, const std::vector<ImportedDraw>& draws, IntakeRules rules = {});

// "20260101001,12345: stored", "... already stored", the conflict and the
// not-newer messages.
std::string describe(const TakenDraw& t);

// `chengfeng-service draw add ISSUE NUMBER`: the draw as one line of an
// import. Stored, or already stored with the same number: 0. Anything else
// is said on err and gives 1, with nothing stored.
int drawAdd(Store& store, std::string_view issue, std::string_view number, std::int64_t localNow, std::ostream& out,
            std::ostream& err);
// `chengfeng-service draw import [--strict] FILE`: as the client's history
// import, each bad line named on err; without strict the good lines are
// stored, with strict a bad line (or a conflict with the store) stores
// nothing. A summary line on out; 0 when no line was refused, else 1.
int drawImport(Store& store, const std::filesystem::path& file, bool strict, std::int64_t localNow,
               std::ostream& out, std::ostream& err);

}  // namespace cf::service
