#pragma once
// Where the service's draws come from: generated digits (deterministic for a
// seed), an import file of "issue,number" lines, and a made-up past for demos.

#include "service/Store.h"

#include <cstdint>
#include <istream>
#include <random>
#include <string>
#include <vector>

namespace cf::service {

class DrawGenerator {
public:
    explicit DrawGenerator(std::uint64_t seed) : rng_(seed) {}
    std::string nextNumber();  // five digits

private:
    std::mt19937_64 rng_;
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

// Fills an empty store with n draws on the timetable, ending with the latest
// draw time at or before localNow. Returns the number stored (0 when the
// store already holds draws).
std::int64_t fillDemoHistory(Store& store, int n, std::int64_t localNow, DrawGenerator& gen);

// Now on the local wall clock, as seconds since 1970-01-01 00:00 local.
std::int64_t localNowSeconds();
std::int64_t utcNowSeconds();

}  // namespace cf::service
