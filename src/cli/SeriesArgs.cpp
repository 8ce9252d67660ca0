/*
 * Turns a series request into a TSeriesRequest and feeds it to the series builders.
 * takeSeriesRequest checks the series options in the command words and gathers the selection lines
 * from "--numbers", a file, or a "--value" argument. loadSeriesHistory reports a missing history
 * file instead of loading it. buildSeries picks the TDataFile builder that matches the request's
 * kind. floatJson gives a float the short decimal form it prints as.
 */
#include "cli/SeriesArgs.h"

#include "history/HisManager.h"
#include "platform/FileIo.h"
#include "platform/Utf8.h"
#include "selection/PickText.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <vector>

namespace cf::cli {

namespace {

// Lines of a selection: separated by blanks, commas or line breaks.
TStrings splitNumbers(const std::string& text) {
    // "012, 345\n" gives ["012", "345"]. A run of separators yields no empty lines.
    TStrings lines;
    std::string cur;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n') {
            // A moved-from string is valid but unspecified, so it must be cleared before reuse.
            if (!cur.empty()) lines.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) lines.push_back(std::move(cur));
    return lines;
}

}  // namespace

TSeriesRequest takeSeriesRequest(CliArgs& a) {
    TSeriesRequest r;
    const auto kind = a.takeOption("kind");
    if (!kind) throw UsageError{"--kind is missing"};
    if (*kind != "number" && *kind != "sum" && *kind != "span" && *kind != "omission")
        throw UsageError{"--kind must be number, sum, span or omission"};
    r.kind = *kind;
    r.stars = requiredInt(a, "stars");
    r.way = requiredInt(a, "way");
    if (r.stars < 1 || r.stars > 5) throw UsageError{"--stars must be 1 to 5"};
    if (!IsWayOf(r.stars, r.way))
        throw UsageError{"--way " + std::to_string(r.way) + " is not a way of " + std::to_string(r.stars) +
                         " stars (1 star: 1-5; 2: 1-2; 3: 1-3; 4: 1-2; 5: 0)"};
    // All three options are taken whatever the kind, so any option that does not belong is
    // reported by name below rather than as a leftover word.
    const auto numbers = a.takeOption("numbers");
    const auto numbersFile = a.takeOption("numbers-file");
    const auto valueText = a.takeOption("value");

    if (r.kind == "number") {
        // Exactly one of the two sources is required: both or neither is a usage error.
        if (numbers.has_value() == numbersFile.has_value())
            throw UsageError{"a number series needs either --numbers or --numbers-file"};
        if (valueText) throw UsageError{"--value is not used by a number series"};
        if (numbers) {
            r.lines = splitNumbers(*numbers);
        } else {
            const std::vector<std::uint8_t> raw = readWholeFile(pathFromUtf8(*numbersFile));
            // The file's bytes are used as text as they stand, with no decoding.
            r.lines = splitNumbers(std::string(raw.begin(), raw.end()));
        }
        if (r.stars == 1 && r.lines.size() > 1)
            throw UsageError{"a 1-star selection is one line of digits, such as 0358"};
    } else {
        if (numbers || numbersFile) throw UsageError{"--numbers is only for a number series"};
        if (!valueText) throw UsageError{"--value is missing"};
        r.value = parseIntOption(*valueText, "value");
        if (r.kind == "omission" && r.value < 1) throw UsageError{"--value (the interval b) must be at least 1"};
    }
    return r;
}

bool loadSeriesHistory(CliArgs& a, THisManager& his, const std::string& program) {
    std::error_code ec;
    // The error_code overload does not throw. A missing file is reported with its path, and false
    // returns before LoadHis is called.
    if (!std::filesystem::exists(his.filePath(), ec)) {
        *a.err << program << ": no draw history: " << his.filePath().string() << " does not exist\n";
        return false;
    }
    his.LoadHis();
    return true;
}

void buildSeries(TDataFile& df, const TSeriesRequest& r) {
    // Any kind other than number, sum or span goes to the omission builder. takeSeriesRequest
    // admits only those four kinds.
    if (r.kind == "number")
        df.BuildHmSeries(r.stars, r.way, r.lines);
    else if (r.kind == "sum")
        df.BuildHzSeries(r.stars, r.way, r.value);
    else if (r.kind == "span")
        df.BuildKdSeries(r.stars, r.way, r.value);
    else
        df.BuildYlSeries(r.stars, r.way, r.value);
}

double floatJson(float f) {
    char buf[32];
    // to_chars with no precision writes the shortest text that reads back as the same float, so
    // 0.1f becomes "0.1". Parsing that as a double gives 0.1, not the float's longer exact value.
    // The fallback keeps the exact widened value if the round trip fails.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, f);
    *p = '\0';
    double d = std::strtod(buf, nullptr);
    if (static_cast<float>(d) != f) d = static_cast<double>(f);
    return d;
}

}  // namespace cf::cli
