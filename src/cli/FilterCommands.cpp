// chengfeng-cli filter: the number filter window's "生成号码" without a
// window, as JSON: the output list's text, its count and the count text.

#include "cli/Cli.h"
#include "cli/SeriesArgs.h"
#include "filter/NumberFilter.h"
#include "selection/NumberLists.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

namespace cf::cli {
namespace {

// "--name D": the digits of a text of digits (possibly empty).
TDigitMask digitsOption(CliArgs& a, const std::string& option, bool required = false) {
    // An absent option gives an empty mask unless required, in which case it is a usage error.
    // "--banker 307" passes the check, while "--banker 3a" fails. An empty text passes the check
    // and goes to DigitMask as it is.
    const auto text = a.takeOption(option);
    if (!text) {
        if (required) throw UsageError{"--" + option + " is missing"};
        return 0;
    }
    if (text->find_first_not_of("0123456789") != std::string::npos)
        throw UsageError{"--" + option + " takes digits, not \"" + *text + "\""};
    return DigitMask(*text);
}

// "--name include|exclude": true for include; exclude when absent.
bool senseOption(CliArgs& a, const std::string& option) {
    const auto text = a.takeOption(option);
    // An absent sense means exclude, so with no "--spans" the span filter is exclude-nothing.
    if (!text) return false;
    if (*text != "include" && *text != "exclude") throw UsageError{"--" + option + " must be include or exclude"};
    return *text == "include";
}

// "--name 0,5,...", possibly empty, as a set of bits; each value 0..max.
std::uint64_t setOption(CliArgs& a, const std::string& option, int max) {
    const auto text = a.takeOption(option);
    std::uint64_t bits = 0;
    // An empty text such as "--sums=" gives no bits, the same as leaving the option out.
    if (!text || text->empty()) return bits;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text->find(',', start);
        // An empty item, as in "0,,5" or a trailing comma, reaches parseIntOption and is rejected
        // there.
        const std::string item = text->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const int v = parseIntOption(item, option);
        if (v < 0 || v > max)
            throw UsageError{"--" + option + " takes values from 0 to " + std::to_string(max) + ", not " + item};
        // "--sums 0,5" sets bits 0 and 5, which gives 33. A repeated value sets the same bit again
        // and is harmless.
        bits |= std::uint64_t(1) << v;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return bits;
}

int filterCommand(CliArgs& a) {
    TFilterChoices choices;
    const auto stars = a.takeOption("stars");
    if (!stars) throw UsageError{"--stars is missing"};
    choices.stars = parseIntOption(*stars, "stars");
    // The range is checked after parsing, so "--stars 1" gets this message rather than the integer
    // one.
    if (choices.stars < 2 || choices.stars > 5) throw UsageError{"--stars must be 2 to 5"};
    const auto mode = a.takeOption("mode");
    if (!mode) throw UsageError{"--mode is missing"};
    if (*mode != "group" && *mode != "direct") throw UsageError{"--mode must be group or direct"};
    choices.direct = *mode == "direct";
    choices.bankers[0] = digitsOption(a, "banker", true);
    // "--banker" fills index 0, and "--banker2" to "--banker5" fill indices 1 to 4.
    for (int i = 2; i <= 5; ++i) choices.bankers[std::size_t(i - 1)] = digitsOption(a, "banker" + std::to_string(i));
    choices.kill = digitsOption(a, "kill");
    choices.spanInclude = senseOption(a, "span");
    // Span values are capped at 9, so every bit fits in 16 and the cast drops nothing.
    choices.spans = static_cast<std::uint16_t>(setOption(a, "spans", 9));
    choices.sumInclude = senseOption(a, "sum");
    choices.sums = setOption(a, "sums", kMaxSum);
    // Every known option has been taken by this point, so an unknown word or a repeated option
    // fails before any numbers are generated.
    rejectLeftovers(a);

    const TFilterResult r = GenerateNumbers(choices);
    nlohmann::ordered_json j;
    j["text"] = r.text;
    j["count"] = r.count;
    j["countText"] = FilterCountText(r.count);
    *a.out << j.dump() << "\n";
    return kExitOk;
}

// No writing verbs are listed, so the runner never takes the directory lock for filter. The
// command also never reads a.dir.
const CliRegistrar regFilter{
    {"filter",
     "filter --stars N --mode group|direct --banker D [--banker2 D ... --banker5 D] [--kill D] "
     "[--span include|exclude --spans 0,1,...] [--sum include|exclude --sums 0,5,...]",
     filterCommand}};

}  // namespace
}  // namespace cf::cli
