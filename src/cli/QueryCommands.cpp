// chengfeng-cli query: what the selection panels make of a pick, as JSON,
// without a window: the number list a "查询趋势" sends, its bet count and
// count text, and the trend window's caption. The object is printed also
// when the list is empty (the panels show a tip instead of a trend).

#include "cli/Cli.h"
#include "cli/SeriesArgs.h"
#include "selection/NumberLists.h"
#include "selection/PickText.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace cf::cli {
namespace {

// "--name D": a text of digits (possibly empty); nothing when absent.
std::optional<std::string> digitsOption(CliArgs& a, const std::string& option) {
    auto text = a.takeOption(option);
    if (text && text->find_first_not_of("0123456789") != std::string::npos)
        throw UsageError{"--" + option + " takes digits, not \"" + *text + "\""};
    return text;
}

std::string rowOption(int row) {
    return "row" + std::to_string(row);
}

int queryCommand(CliArgs& a) {
    const int stars = requiredInt(a, "stars");
    const int way = requiredInt(a, "way");
    const auto mode = a.takeOption("mode");
    if (stars < 1 || stars > 5) throw UsageError{"--stars must be 1 to 5"};
    if (!IsWayOf(stars, way))
        throw UsageError{"--way " + std::to_string(way) + " is not a way of " + std::to_string(stars) +
                         " stars (1 star: 1-5; 2: 1-2; 3: 1-3; 4: 1-2; 5: 0)"};
    if (!mode) throw UsageError{"--mode is missing"};
    if (*mode != "direct" && *mode != "group" && *mode != "own")
        throw UsageError{"--mode must be direct, group or own"};
    if (stars == 1 && *mode != "direct") throw UsageError{"a 1-star query takes --mode direct"};
    std::vector<std::string> rows;
    for (int i = 1; i <= stars; ++i) rows.push_back(digitsOption(a, rowOption(i)).value_or(""));
    for (int i = stars + 1; i <= 5; ++i)
        if (a.takeOption(rowOption(i)))
            throw UsageError{"--" + rowOption(i) + " is not a row of " + std::to_string(stars) + " stars"};
    const std::string own = a.takeOption("own").value_or("");
    rejectLeftovers(a);

    // The rows hold the digits that occur in their text, ascending.
    for (std::string& r : rows) r = MaskDigits(DigitMask(r));
    std::vector<std::string> numbers;
    std::size_t count = 0;
    if (stars == 1) {
        if (!rows[0].empty()) numbers.push_back(rows[0]);
        count = rows[0].size();
    } else {
        if (*mode == "direct")
            numbers = ExpandDirect(rows);
        else if (*mode == "group")
            numbers = ExpandGroup(stars, rows[0]);
        else
            numbers = ParseOwnPick(stars, own);
        count = numbers.size();
    }
    nlohmann::ordered_json j;
    j["numbers"] = numbers;
    j["count"] = count;
    j["countText"] = BetCountText(stars, count);
    j["caption"] = BuildTrendCaption(stars, way, numbers);
    *a.out << j.dump() << "\n";
    return kExitOk;
}

const CliRegistrar regQuery{
    {"query", "query --stars N --way W --mode direct|group|own [--row1 D ... --row5 D] [--own TEXT]", queryCommand}};

}  // namespace
}  // namespace cf::cli
