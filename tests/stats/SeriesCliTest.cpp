// chengfeng-cli series and coldcheck, run in-process, against the builders.

#include "StatsTestUtil.h"
#include "TempDir.h"
#include "cli/Cli.h"
#include "history/DemoHistory.h"
#include "stats/DataFile.h"
#include "stats/TxSetting.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>

using namespace cf;
using cf::test::TempDir;

namespace {

// Exit code and the text written to the out and err streams of one CLI run.
struct CliRun {
    int code;
    std::string out, err;
};

// Runs runCli in this process with string streams, so no executable or shell is involved.
CliRun runCommand(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = cf::cli::runCli(args, out, err);
    return {code, out.str(), err.str()};
}

// A history of demo draws with a few malformed ones among them, saved as the
// "Data.db" of the directory.
void writeHistory(const TempDir& dir, int count) {
    std::vector<TDrawRec> recs;
    const std::vector<DemoDraw> draws = makeDemoDraws(count, 5);
    for (std::size_t i = 0; i < draws.size(); ++i) {
        std::string hm = draws[i].number;
        // Indices 5, 102, 199 and so on (i % 97 == 5) get a three-character number.
        if (i % 97 == 5) hm.resize(3);
        // Indices 7, 96, 185 and so on get x as third character; a record hit by both keeps three
        // characters ending in x.
        if (i % 89 == 7) hm[2] = 'x';
        recs.push_back(cf::test::makeRec(draws[i].issue, hm));
    }
    THisManager his(dir.path());
    cf::test::loadRecords(his, recs);
    // Saving writes Data.db, which the CLI then reads from the directory itself.
    his.Save();
}

// The JSON number is read as a double and narrowed to float, so it passes only if the printed text
// rounds back to the exact float bits.
bool sameFloat(const nlohmann::json& j, float expected) {
    const float got = static_cast<float>(j.get<double>());
    return std::memcmp(&got, &expected, sizeof got) == 0;
}

// Requires exit code 0 and parsable JSON, then compares every record field bitwise through
// sameFloat and the aggregate values with exact equality.
void expectMatches(const CliRun& run, const TDataFile& df, const std::string& what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(run.code, 0) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    const nlohmann::json& records = j.at("records");
    // The record count must match before the loop indexes records.
    ASSERT_EQ(records.size(), static_cast<std::size_t>(df.RecordCount()));
    for (int i = 0; i < df.RecordCount(); ++i) {
        const TDataRec r = *df.GetRecord(i);
        const nlohmann::json& o = records[static_cast<std::size_t>(i)];
        ASSERT_EQ(o.at("Issue").get<std::int64_t>(), r.Issue) << i;
        // Issue must be written as a JSON integer, not as a number with a fraction.
        ASSERT_TRUE(o.at("Issue").is_number_integer());
        ASSERT_TRUE(sameFloat(o.at("Open"), r.Open)) << i;
        ASSERT_TRUE(sameFloat(o.at("High"), r.High)) << i;
        ASSERT_TRUE(sameFloat(o.at("Low"), r.Low)) << i;
        ASSERT_TRUE(sameFloat(o.at("Close"), r.Close)) << i;
        ASSERT_TRUE(sameFloat(o.at("Draw"), r.Draw)) << i;
    }
    EXPECT_EQ(j.at("iWjPer").get<double>(), df.iWjPer());
    EXPECT_EQ(j.at("i5qper").get<double>(), df.i5qper());
    EXPECT_EQ(j.at("i1qper").get<double>(), df.i1qper());
    EXPECT_EQ(j.at("i5bper").get<double>(), df.i5bper());
    EXPECT_EQ(j.at("i1bper").get<double>(), df.i1bper());
    EXPECT_EQ(j.at("iZrper").get<double>(), df.iZrper());
    EXPECT_EQ(j.at("iMaxYl").get<int>(), df.iMaxYl());
    EXPECT_EQ(j.at("SLYIL").get<std::vector<std::string>>(), df.GetSLYIL());
    TArrayDM dm{};
    df.CopyArrDum(dm);
    EXPECT_EQ(j.at("ArrDum").get<TArrayDM>(), dm);
}

struct Way {
    int stars, way;
};
// The thirteen pairs are the ways randomWay in ReferenceTest.cpp gives each star count outside its
// one-in-twenty branch: 5, 2, 3, 2 and 1 of them.
const Way kWays[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 1}, {2, 2},
                     {3, 1}, {3, 2}, {3, 3}, {4, 1}, {4, 2}, {5, 0}};

}  // namespace

TEST(SeriesCli, AgreesWithTheBuildersForEveryKindAndWay) {
    TempDir dir;
    writeHistory(dir, 1500);
    THisManager his(dir.path());
    his.LoadHis();
    const std::string d = dir.path().string();
    // Picks of 2, 3, 4 and 5 digits; each star count above 1 takes those of its own length plus a
    // line of fives, e.g. 2 stars use 07, 00 and 55.
    const std::vector<std::string> picks = {"07", "358", "1234", "98765", "00", "123", "4444", "00000"};

    for (const Way& w : kWays) {
        const std::string stars = std::to_string(w.stars), way = std::to_string(w.way);
        const std::string what = stars + " stars, way " + way;
        {
            // Numbers of the star count's length, separated every way the
            // option allows.
            TStrings lines;
            std::string text;
            if (w.stars == 1) {
                // One star takes a single line of digits, since the CLI rejects more than one line
                // for it.
                lines = {"0358"};
                text = "0358";
            } else {
                for (const std::string& p : picks)
                    if (p.size() == static_cast<std::size_t>(w.stars)) lines.push_back(p);
                lines.push_back(std::string(static_cast<std::size_t>(w.stars), '5'));
                // Separators alternate, a comma and space after even indexes and a newline after
                // odd ones, so 07, 00 and 55 become 07, 00 newline 55 followed by a comma and
                // space.
                for (std::size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i % 2 ? "\n" : ", ");
            }
            TDataFile df(his);
            df.BuildHmSeries(w.stars, w.way, lines);
            expectMatches(runCommand({"--dir", d, "series", "--kind", "number", "--stars", stars, "--way", way,
                                      "--numbers", text}),
                          df, what + ", number");
        }
        // Values depend on the way: sum is 4 × stars + way, e.g. 14 for 3 stars way 2; span is
        // always 3; omission is 1 + 7 × way, so 1 for the 5-star way 0.
        const struct {
            const char* kind;
            int value;
            std::function<void(TDataFile&, int)> build;
        } others[] = {
            {"sum", 4 * w.stars + w.way, [&](TDataFile& df, int v) { df.BuildHzSeries(w.stars, w.way, v); }},
            {"span", 3, [&](TDataFile& df, int v) { df.BuildKdSeries(w.stars, w.way, v); }},
            {"omission", 1 + 7 * w.way, [&](TDataFile& df, int v) { df.BuildYlSeries(w.stars, w.way, v); }},
        };
        for (const auto& o : others) {
            // A new TDataFile for each kind keeps earlier builds from affecting the comparison.
            TDataFile df(his);
            o.build(df, o.value);
            expectMatches(runCommand({"--dir", d, "series", "--kind", o.kind, "--stars", stars, "--way", way, "--value",
                                      std::to_string(o.value)}),
                          df, what + ", " + o.kind);
        }
    }
}

// All 100000 five-star numbers, one per line with CRLF endings, go through --numbers-file and are
// compared with a build from the same lines.
TEST(SeriesCli, NumbersFileWithEveryFiveStarNumber) {
    TempDir dir;
    writeHistory(dir, 600);
    std::string text;
    TStrings lines;
    for (int i = 0; i < 100000; ++i) {
        char buf[8];
        // %05d zero-pads, 42 becoming 00042; buf holds five digits and the terminating NUL.
        std::snprintf(buf, sizeof buf, "%05d", i);
        lines.push_back(buf);
        text += buf;
        text += "\r\n";
    }
    dir.write("all.txt", text);
    THisManager his(dir.path());
    his.LoadHis();
    TDataFile df(his);
    df.BuildHmSeries(5, 0, lines);
    expectMatches(runCommand({"--dir", dir.path().string(), "series", "--kind", "number", "--stars", "5", "--way", "0",
                              "--numbers-file", (dir / "all.txt").string()}),
                  df, "numbers file");
}

// Each Close is taken from the dumped JSON text and parsed with strtof, so the printed digits must
// name the float itself.
TEST(SeriesCli, FloatsReadBackExactly) {
    TempDir dir;
    writeHistory(dir, 300);
    // Sum steps 9.4 and 0.6 give trend values with long binary expansions.
    const CliRun run = runCommand(
        {"--dir", dir.path().string(), "series", "--kind", "sum", "--stars", "2", "--way", "1", "--value", "9"});
    ASSERT_EQ(run.code, 0) << run.err;
    THisManager his(dir.path());
    his.LoadHis();
    TDataFile df(his);
    df.BuildHzSeries(2, 1, 9);
    const nlohmann::json j = nlohmann::json::parse(run.out);
    for (int i = 0; i < df.RecordCount(); ++i) {
        // The printed text read back as a 32-bit float, not through a double.
        const std::string text = j["records"][static_cast<std::size_t>(i)]["Close"].dump();
        const float back = std::strtof(text.c_str(), nullptr);
        const float want = df.GetRecord(i)->Close;
        ASSERT_EQ(std::memcmp(&back, &want, sizeof back), 0) << text;
    }
    // At least one Open must be printed as 50.0, keeping the decimal point on a whole value.
    EXPECT_NE(run.out.find("\"Open\":50.0"), std::string::npos);
}

// For each count and min the CLI output must equal, for positions 1 to 5, the first list entry
// from TTxSetting after GetNum, or an empty string where the list is empty.
TEST(SeriesCli, Coldcheck) {
    TempDir dir;
    writeHistory(dir, 200);
    THisManager his(dir.path());
    his.LoadHis();
    TTxSetting tx(his);
    // Counts include 0 and 5000, more draws than the 200 written.
    for (const auto& [count, min] : std::vector<std::pair<int, int>>{{0, 5}, {10, 5}, {10, 1}, {30, 3}, {5000, 1}}) {
        const CliRun run = runCommand({"coldcheck", "--dir", dir.path().string(), "--count", std::to_string(count),
                                       "--min", std::to_string(min)});
        ASSERT_EQ(run.code, 0) << run.err;
        tx.GetNum(count, min);
        std::vector<std::string> expected;
        for (int p = 1; p <= 5; ++p) expected.push_back(tx.List(p).empty() ? "" : tx.List(p).front());
        EXPECT_EQ(nlohmann::json::parse(run.out).get<std::vector<std::string>>(), expected) << count << " " << min;
    }
    // With count 0 every position lists all ten digits, each followed by a space, and the output
    // ends with a newline.
    EXPECT_EQ(runCommand({"coldcheck", "--dir", dir.path().string(), "--count", "0", "--min", "5"}).out,
              "[\"0 1 2 3 4 5 6 7 8 9 \",\"0 1 2 3 4 5 6 7 8 9 \",\"0 1 2 3 4 5 6 7 8 9 \","
              "\"0 1 2 3 4 5 6 7 8 9 \",\"0 1 2 3 4 5 6 7 8 9 \"]\n");
}

// Every bad argument list gets --dir prepended and must exit with 2, print usage to err and
// nothing to out.
TEST(SeriesCli, BadArgumentsAndMissingFiles) {
    TempDir dir;
    writeHistory(dir, 50);
    const std::string d = dir.path().string();
    const std::vector<std::vector<std::string>> bad = {
        {"series"},
        {"series", "--kind", "number", "--stars", "2", "--way", "1"},  // no numbers
        {"series", "--kind", "number", "--stars", "2", "--way", "1", "--numbers", "12", "--numbers-file", "f"},
        {"series", "--kind", "number", "--stars", "2", "--way", "1", "--numbers", "12", "--value", "3"},
        {"series", "--kind", "number", "--stars", "1", "--way", "1", "--numbers", "0 3"},  // 1 star: one line
        {"series", "--kind", "sum", "--stars", "2", "--way", "1"},                         // no value
        {"series", "--kind", "sum", "--stars", "2", "--way", "1", "--value", "x"},
        {"series", "--kind", "sum", "--stars", "2", "--way", "1", "--value", "3", "--numbers", "12"},
        {"series", "--kind", "omission", "--stars", "2", "--way", "1", "--value", "0"},
        {"series", "--kind", "trend", "--stars", "2", "--way", "1", "--value", "3"},
        {"series", "--kind", "span", "--stars", "6", "--way", "1", "--value", "3"},
        {"series", "--kind", "span", "--stars", "2", "--way", "3", "--value", "3"},
        {"series", "--kind", "span", "--stars", "5", "--way", "1", "--value", "3"},
        {"series", "--kind", "span", "--stars", "2x", "--way", "1", "--value", "3"},
        {"series", "--kind", "span", "--stars", "2", "--way", "1", "--value", "3", "extra"},
        {"coldcheck", "--count", "10"},
        {"coldcheck", "--count", "-1", "--min", "5"},
        {"coldcheck", "--count", "10", "--min", "5", "--value", "1"},
    };
    for (std::vector<std::string> args : bad) {
        args.insert(args.begin(), {"--dir", d});
        const CliRun run = runCommand(args);
        EXPECT_EQ(run.code, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty());
    }

    // An empty directory ends with exit 1 and a no-history message, and neither command creates
    // Data.db.
    TempDir empty;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--dir", empty.path().string(), "series", "--kind", "sum", "--stars", "2", "--way", "1", "--value", "3"},
             {"--dir", empty.path().string(), "coldcheck", "--count", "10", "--min", "5"}}) {
        const CliRun run = runCommand(args);
        EXPECT_EQ(run.code, 1);
        EXPECT_NE(run.err.find("no draw history"), std::string::npos) << run.err;
        EXPECT_FALSE(empty.exists("Data.db")) << "reading never creates the file";
    }

    // A missing numbers file ends with exit 1 and the stream read message on err.
    const CliRun run = runCommand({"--dir", d, "series", "--kind", "number", "--stars", "5", "--way", "0",
                                   "--numbers-file", (dir / "missing.txt").string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("Stream read error"), std::string::npos) << run.err;
}
