// chengfeng-cli query, run in-process.

#include "cli/Cli.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace {

// Everything one in-process run of the CLI leaves behind: its exit code and the full text it wrote
// to each stream.
struct CliRun {
    int code;
    std::string out, err;
};

// Puts the "query" subcommand in front and runs the CLI with string streams as its output and
// error streams, so each test compares the exact text. The arguments come by value because the
// copy gets the subcommand inserted.
CliRun query(std::vector<std::string> args) {
    args.insert(args.begin(), "query");
    std::ostringstream out, err;
    const int code = cf::cli::runCli(args, out, err);
    return {code, out.str(), err.str()};
}

// A nonzero exit fails the test and shows the error text. An empty object is returned in that
// case, because parsing the usage output as JSON would throw; later lookups then meet null values
// and fail as plain comparisons.
nlohmann::json parsed(const CliRun& r) {
    EXPECT_EQ(r.code, 0) << r.err;
    return r.code == 0 ? nlohmann::json::parse(r.out) : nlohmann::json::object();
}

}  // namespace

TEST(QueryCliTest, PrintsTheListCountAndCaption) {
    // The rows "21" and "3" multiply out to 23 and 13, printed in ascending order. The exact line,
    // key order and trailing newline included, is the output format.
    const CliRun r = query({"--stars", "2", "--way", "2", "--mode", "direct", "--row1", "21", "--row2", "3"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              R"({"numbers":["13","23"],"count":2,"countText":"二星选择了【2】注","caption":"二星 后二 号码： 13 23"})"
              "\n");

    // One star: the chosen digits, ascending, are the one entry; the bet count is their number.
    nlohmann::json j = parsed(query({"--stars", "1", "--way", "3", "--mode", "direct", "--row1", "737"}));
    // One star with way 3: the row "737" becomes its digits 3 and 7, deduplicated and sorted, as
    // the single entry "37". The count of 2 counts the chosen digits, not the entries.
    EXPECT_EQ(j["numbers"], nlohmann::json::array({"37"}));
    EXPECT_EQ(j["count"], 2);
    EXPECT_EQ(j["countText"], "一星选择了【2】注");
    EXPECT_EQ(j["caption"], "一星 百位 号码： 37");

    // Group of every digit on five stars gives 10^5 numbers, the last "99999". The caption holds
    // only the first 51 numbers, so it ends at 00050.
    j = parsed(query({"--stars", "5", "--way", "0", "--mode", "group", "--row1", "0123456789"}));
    ASSERT_EQ(j["numbers"].size(), 100000u);
    EXPECT_EQ(j["numbers"][99999], "99999");
    EXPECT_EQ(j["countText"], "五星选择了【100000】注");
    EXPECT_TRUE(j["caption"].get<std::string>().ends_with(" 00049 00050"));

    // "56789" is too long for four stars and is dropped. The repeated 1234 is kept, and commas
    // separate as spaces do.
    j = parsed(query({"--stars", "4", "--way", "1", "--mode", "own", "--own", "1234 56789 0001,1234"}));
    EXPECT_EQ(j["numbers"], nlohmann::json::array({"1234", "0001", "1234"}));
    EXPECT_EQ(j["countText"], "四星选择了【3】注");
    EXPECT_EQ(j["caption"], "四星 前四 号码： 1234 0001 1234");
}

TEST(QueryCliTest, EmptyListsStillPrintTheirObject) {
    // A direct row without digits, a group without digits, an own pick without a valid number, one star without a
    // digit.
    const std::vector<std::vector<std::string>> empties = {
        {"--stars", "3", "--way", "3", "--mode", "direct", "--row1", "1", "--row2", "2"},
        {"--stars", "2", "--way", "1", "--mode", "group", "--row1", ""},
        {"--stars", "2", "--way", "1", "--mode", "own", "--own", "123 a1"},
        {"--stars", "1", "--way", "5", "--mode", "direct"},
    };
    // An empty result still exits 0 with all four keys. The count is 0, and the caption stops at
    // "号码：" with nothing after it.
    for (const auto& args : empties) {
        const nlohmann::json j = parsed(query(args));
        EXPECT_TRUE(j["numbers"].empty()) << args[1];
        EXPECT_EQ(j["count"], 0);
        EXPECT_TRUE(j["countText"].get<std::string>().ends_with("选择了【0】注"));
        EXPECT_TRUE(j["caption"].get<std::string>().ends_with("号码："));
    }
}

TEST(QueryCliTest, BadArgumentsExitWithTheUsage) {
    // Missing --stars; stars out of 1..5; a way the play type lacks; no mode or an unknown one;
    // group on one star; a non-digit row; a row past the star count; a stray word; an option with
    // no value.
    const std::vector<std::vector<std::string>> bad = {
        {"--way", "1", "--mode", "direct"},
        {"--stars", "6", "--way", "0", "--mode", "direct"},
        {"--stars", "2", "--way", "3", "--mode", "direct"},
        {"--stars", "5", "--way", "1", "--mode", "direct"},
        {"--stars", "2", "--way", "1"},
        {"--stars", "2", "--way", "1", "--mode", "any"},
        {"--stars", "1", "--way", "1", "--mode", "group", "--row1", "1"},
        {"--stars", "2", "--way", "1", "--mode", "direct", "--row1", "1x"},
        {"--stars", "2", "--way", "1", "--mode", "direct", "--row3", "1"},
        {"--stars", "2", "--way", "1", "--mode", "direct", "extra"},
        {"--stars", "2", "--way", "1", "--mode", "direct", "--row1"},
    };
    // Each of these exits with 2, writes nothing to the output stream, and prints the usage line
    // on the error stream.
    for (const auto& args : bad) {
        const CliRun r = query(args);
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_TRUE(r.out.empty());
        EXPECT_NE(r.err.find("query --stars N --way W --mode direct|group|own"), std::string::npos) << r.err;
    }
}
