#pragma once
// Where the service's draws come from: generated digits (deterministic for a
// seed), an import file of "issue,number" lines, and a made-up past for demos.

#include "history/Timetable.h"
#include "service/Store.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace cf::service {

// The clocks of the draw timetable.
using cf::localNowSeconds;
using cf::utcNowSeconds;

class DrawGenerator {
public:
    explicit DrawGenerator(std::uint64_t seed) : seed_(seed) {}
    // The digits of the draw of that issue: the demo history's for the seed,
    // so the client's demo history and this service agree on every draw.
    std::string numberFor(std::string_view issue) const;
    std::uint64_t seed() const { return seed_; }

private:
    std::uint64_t seed_;
};

struct ImportResult {
    std::int64_t added = 0;
    std::int64_t duplicates = 0;        // issue already held
    std::vector<std::string> problems;  // "line N: ..." for skipped lines (first 20)
    std::int64_t skipped = 0;
};

// Reads "issue,number" lines (blank lines and lines starting with "#" are
// ignored; blanks around the fields are allowed). A line with an invalid
// issue or number is skipped and reported; the rest is stored in one
// transaction.
ImportResult importDraws(Store& store, std::istream& in);

// Fills an empty store with n demo draws of the generator's seed (the same
// as the client's demo history), ending with the latest draw time at or
// before localNow. Returns the number stored (0 when the store already holds
// draws).
std::int64_t fillDemoHistory(Store& store, int n, std::int64_t localNow, DrawGenerator& gen);

}  // namespace cf::service
