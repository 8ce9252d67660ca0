// chengfeng-cli filter, run in-process.

#include "cli/Cli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace {

// Runs the filter subcommand through runCli with string streams in place of the process streams,
// so the exit code, output and errors can be compared directly. filter() puts the subcommand name
// in front of the given arguments and returns all three results in a CliRun. Valid runs must exit
// 0 with one JSON object holding text, count and countText. Invalid runs must exit 2 with empty
// output and the usage line on the error stream.
struct CliRun {
    int code;
    std::string out, err;
};

// The arguments are taken by value, so the subcommand name can be inserted in front without
// touching the caller's vector.
CliRun filter(std::vector<std::string> args) {
    args.insert(args.begin(), "filter");
    std::ostringstream out, err;
    const int code = cf::cli::runCli(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace

TEST(FilterCliTest, PrintsTheTextAndCount) {
    struct Case {
        std::vector<std::string> args;
        std::size_t count;
        const char* text;  // checked when not null
    };
    // Traced counts: the two-star group with banker 5 gives the 19 pairs containing a 5. All
    // digits minus sums 0 (00) and 18 (99) leaves 98 of 100. Three stars with only span 0 leaves
    // the 10 triples of a single digit.
    const Case cases[] = {
        {{"--stars", "2", "--mode", "group", "--banker", "5", "--kill", "0"}, 17, nullptr},
        {{"--stars", "2", "--mode", "direct", "--banker", "12", "--banker2", "3", "--banker3", "9"}, 2, "13 23"},
        {{"--stars", "3", "--mode", "group", "--banker", "0123456789", "--span", "include", "--spans", "0"},
         10,
         nullptr},
        {{"--stars", "2", "--mode", "group", "--banker", "0123456789", "--sum", "exclude", "--sums", "0,18"},
         98,
         nullptr},
        // "include" with an empty list lets nothing through; exclude with none keeps all.
        {{"--stars", "4", "--mode", "group", "--banker", "0123456789", "--span", "include", "--spans", ""}, 0, ""},
        {{"--stars", "2", "--mode", "group", "--banker", "0123456789", "--sum", "exclude", "--sums", ""}, 100, nullptr},
        {{"--stars", "2", "--mode", "group", "--banker", "0123456789", "--sum", "include", "--sums", "20"}, 0, ""},
        {{"--stars", "5", "--mode", "group", "--banker", ""}, 0, ""},
    };
    for (const Case& c : cases) {
        // In every case the star count, mode and banker values sit at indexes 1, 3 and 5, so they
        // label the trace.
        SCOPED_TRACE(c.args[1] + c.args[3] + c.args[5]);
        const CliRun r = filter(c.args);
        ASSERT_EQ(r.code, 0) << r.err;
        const nlohmann::json j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["count"], c.count);
        // countText is built from the same number, so the two can never disagree.
        EXPECT_EQ(j["countText"], "生成【" + std::to_string(c.count) + "】注");
        if (c.text) {
            EXPECT_EQ(j["text"], c.text);
        }
    }
    // Compared byte for byte once: keys in the order text, count, countText, followed by exactly
    // one newline.
    const CliRun r = filter({"--stars", "2", "--mode", "group", "--banker", "5"});
    EXPECT_EQ(
        r.out,
        R"({"text":"05 15 25 35 45 50 51 52 53 54 55 56 57 58 59 65 75 85 95","count":19,"countText":"生成【19】注"})"
        "\n");
}

TEST(FilterCliTest, BadArgumentsExitWithTheUsage) {
    // Each vector breaks one rule: no stars, stars 1 or 6, no mode, an unknown mode, no banker, a
    // non-digit banker, a negative kill, an unknown span mode, span 10, an empty span item, sum
    // 46, a non-numeric sum, and a stray positional word.
    const std::vector<std::vector<std::string>> bad = {
        {"--mode", "group", "--banker", "1"},
        {"--stars", "1", "--mode", "group", "--banker", "1"},
        {"--stars", "6", "--mode", "group", "--banker", "1"},
        {"--stars", "2", "--banker", "1"},
        {"--stars", "2", "--mode", "own", "--banker", "1"},
        {"--stars", "2", "--mode", "group"},
        {"--stars", "2", "--mode", "group", "--banker", "1a"},
        {"--stars", "2", "--mode", "group", "--banker", "1", "--kill", "-1"},
        {"--stars", "2", "--mode", "group", "--banker", "1", "--span", "both"},
        {"--stars", "2", "--mode", "group", "--banker", "1", "--spans", "10"},
        {"--stars", "2", "--mode", "group", "--banker", "1", "--spans", "1,,2"},
        {"--stars", "2", "--mode", "group", "--banker", "1", "--sums", "46"},
        {"--stars", "2", "--mode", "group", "--banker", "1", "--sums", "x"},
        {"--stars", "2", "--mode", "group", "--banker", "1", "more"},
    };
    for (const auto& args : bad) {
        const CliRun r = filter(args);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_TRUE(r.out.empty());
        // Only this prefix of the usage line is required on the error stream.
        EXPECT_NE(r.err.find("filter --stars N --mode group|direct --banker D"), std::string::npos) << r.err;
    }
}
