// chengfeng-cli series --indicators, run in-process, against CalcIndicators.

#include "TempDir.h"
#include "TrendTestUtil.h"
#include "cli/Cli.h"
#include "trend/Indicators.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <sstream>

using namespace cf;
using cf::test::TempDir;

namespace {

// The exit code and the full text written to each stream by one run of the command line.
struct CliRun {
    int code;
    std::string out, err;
};

// Runs the command line inside this process through runCli, with string streams standing in for
// standard output and error, so the JSON it prints can be parsed directly.
CliRun runCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = cf::cli::runCli(args, out, err);
    return {code, out.str(), err.str()};
}

::testing::AssertionResult readsBackTo(const nlohmann::json& values, const std::vector<float>& want) {
    // A length mismatch fails at once, so the loop below never indexes past the end of either
    // side.
    if (values.size() != want.size())
        return ::testing::AssertionFailure() << values.size() << " values instead of " << want.size();
    for (std::size_t i = 0; i < want.size(); ++i) {
        // Read as a 32-bit float straight from the text, and as a 64-bit one
        // narrowed: both give the same bits.
        const float narrowed = static_cast<float>(values[i].get<double>());
        // memcmp compares the exact bit patterns, so 0.0 and -0.0 count as different and a NaN
        // matches itself, unlike with ==; a value passes only if both ways of reading it give the
        // same float.
        const float direct = std::strtof(values[i].dump().c_str(), nullptr);
        if (std::memcmp(&narrowed, &want[i], sizeof(float)) != 0 || std::memcmp(&direct, &want[i], sizeof(float)) != 0)
            return ::testing::AssertionFailure() << "entry " << i << ": " << values[i].dump() << " for " << want[i];
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SeriesIndicatorsCli, EachValueReadsBackToTheSameFloat) {
    TempDir dir;
    {
        // The history is saved, and this manager is destroyed, before anything reads the
        // directory, so the reference and the command line load the same file.
        THisManager his(dir.path());
        fillDemoHistory(his, 2000, 9);
        his.Save();
    }
    THisManager his(dir.path());
    his.LoadHis();
    // The reference is built in-process from the same series the command line is asked for: kind
    // sum, 3 stars, way 2, value 13, matching BuildHzSeries(3, 2, 13).
    TDataFile df(his);
    df.BuildHzSeries(3, 2, 13);
    TIndicators ind;
    CalcIndicators(df, ind);

    const CliRun run = runCommand({"--dir", dir.path().string(), "series", "--kind", "sum", "--stars", "3", "--way",
                                   "2", "--value", "13", "--indicators"});
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    ASSERT_EQ(j.at("records").size(), 2000u);
    ASSERT_EQ(j.at("MA").size(), 6u);
    ASSERT_EQ(j.at("RSI").size(), 2u);
    // Each array in the JSON is compared with the in-process array at the same index.
    for (std::size_t k = 0; k < 6; ++k) EXPECT_TRUE(readsBackTo(j["MA"][k], ind.MA[k])) << "MA " << kMaPeriods[k];
    for (std::size_t k = 0; k < 2; ++k) EXPECT_TRUE(readsBackTo(j["RSI"][k], ind.RSI[k])) << "RSI " << kRsiPeriods[k];

    // Without the option the output stays as it was.
    const CliRun plain = runCommand(
        {"--dir", dir.path().string(), "series", "--kind", "sum", "--stars", "3", "--way", "2", "--value", "13"});
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_FALSE(nlohmann::json::parse(plain.out).contains("MA"));

    // A stray argument is still refused with the usage line.
    const CliRun bad = runCommand({"--dir", dir.path().string(), "series", "--kind", "sum", "--stars", "3", "--way",
                                   "2", "--value", "13", "--indicator"});
    // "--indicator" lacks the final s, so runCli must return kExitUsage, and the usage text on the
    // error stream must still list the real option.
    EXPECT_EQ(bad.code, cf::cli::kExitUsage);
    EXPECT_NE(bad.err.find("[--indicators]"), std::string::npos) << bad.err;
}
