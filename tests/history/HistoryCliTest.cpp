/*
 * Drives the command-line program end to end through runCli, catching its output and error text in
 * string streams, against history files in a temporary directory. The tests cover the history
 * subcommands import, export, info and demo, plus bad arguments. Several tests reopen the stored
 * file through THisManager, or check its byte size, to see what import or demo actually wrote. Raw
 * Data.db contents written here use one layout: a length byte and the 11 issue characters, then a
 * length byte and the 5 number characters, 18 bytes per draw.
 */
#include "TempDir.h"
#include "cli/Cli.h"
#include "history/HisManager.h"

#include <gtest/gtest.h>

#include <sstream>

using cf::test::TempDir;

namespace {

// Exit code plus everything the run wrote to its two streams, so a test can check the text as well
// as the status.
struct CliRun {
    int code;
    std::string out, err;
};

// Runs the CLI in-process on arguments without a program name, so nothing reaches the real
// console.
CliRun cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = cf::cli::runCli(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace

TEST(HistoryCli, ImportExportInfo) {
    TempDir dir;
    dir.write("draws.txt",
              "\xEF\xBB\xBF"
              "20190211005 98765\n"  // behind a byte-order mark, newest first
              "  20190211002   56789  \n"
              "\n"
              "# a comment\n"
              "20190211002,56789\n"    // repeated: skipped
              "20190211001\t22222\n"  // the same issue twice, another number: skipped
              "20190211001,01234\r\n");
    // The file comes in any order; the draws go in by issue.
    CliRun r = cli({"--dir", dir.path().string(), "history", "import", (dir / "draws.txt").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "added 3, skipped 2 (2 repeated in the file, 0 not newer than the history), refused 0\n");
    EXPECT_EQ(r.err,
              "line 5: skipped, the issue is on line 2 already\n"
              "line 7: skipped, the issue is on line 6 with another number\n");
    // Three draws of 18 bytes each: 3 × 18 = 54.
    EXPECT_EQ(dir.read("Data.db").size(), 54u);

    r = cli({"history", "export", "--dir", dir.path().string()});
    EXPECT_EQ(r.out, "20190211001,22222\n20190211002,56789\n20190211005,98765\n");

    // The --dir=value form works as well. Here LastData is the newest issue without its first two
    // digits: 20190211005 gives 190211005.
    r = cli({"history", "info", "--dir=" + dir.path().string()});
    EXPECT_EQ(r.out, "{\"count\":3,\"newest\":\"20190211005\",\"LastData\":190211005}\n");

    // Importing again stores nothing new and says why.
    r = cli({"--dir", dir.path().string(), "history", "import", (dir / "draws.txt").string()});
    EXPECT_EQ(r.code, 0);
    // The two in-file repeats are still found. The other three lines now name issues no newer than
    // the stored 20190211005, so 2 + 3 = 5 are skipped.
    EXPECT_EQ(r.out, "added 0, skipped 5 (2 repeated in the file, 3 not newer than the history), refused 0\n");
}

TEST(HistoryCli, ImportRefusesBadLines) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"20190211003", "no number"},
        {"20190211004,1,2", "more than two fields"},
        {"20190211004 12345 6", "more than two fields"},
        {"20190211004,1234", "not five digits: 1234"},
        {"20190211004,123456", "not five digits: 123456"},
        {"20190211004,12a45", "not five digits: 12a45"},
        {"2019021100,12345", "not an issue"},
        {"201902110041,12345", "not an issue"},
        {"20190230001,12345", "not an issue"},  // no 30 February
        {"20190211000,12345", "not an issue"},  // sequences start at 001
        {"2019o211004,12345", "not an issue"},
        {"\xff\xfe,12345", "not an issue (11 digits: a real date yyyymmdd and a sequence from 001): ??"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("draws.txt", std::string("20190211001,01234\n") + c.line + "\n20190211009,99999\n");
        const std::string file = (dir / "draws.txt").string();

        // With --strict, one bad line aborts the whole import: exit 1, the reason on the error
        // stream, and no history file created.
        CliRun r = cli({"--dir", dir.path().string(), "history", "import", "--strict", file});
        EXPECT_EQ(r.code, 1) << c.line;
        EXPECT_NE(r.err.find(std::string("line 2: ") + c.reason), std::string::npos) << c.line << "\n" << r.err;
        EXPECT_NE(r.err.find("nothing stored"), std::string::npos) << c.line;
        EXPECT_FALSE(dir.exists("Data.db")) << c.line;

        // Without --strict the good lines go in; the exit code says not all did.
        r = cli({"--dir", dir.path().string(), "history", "import", file});
        // A refused line keeps the exit code at 1 even though the two good draws are written.
        EXPECT_EQ(r.code, 1) << c.line;
        EXPECT_EQ(r.out, "added 2, skipped 0 (0 repeated in the file, 0 not newer than the history), refused 1\n")
            << c.line;
        // Two stored draws at 18 bytes each: 2 × 18 = 36.
        EXPECT_EQ(dir.read("Data.db").size(), 36u) << c.line;
    }
}

TEST(HistoryCli, DemoAppendsAfterTheNewestDraw) {
    TempDir dir;
    const std::string d = dir.path().string();
    // Sixty demo draws, then five more with the same seed. The second run must continue after the
    // newest stored issue rather than repeat the first run's issues.
    CliRun r = cli({"--dir", d, "history", "demo", "--count", "60", "--seed", "7"});
    EXPECT_EQ(r.out, "added 60, refused 0\n") << r.err;
    r = cli({"--dir", d, "history", "demo", "--count", "5", "--seed", "7"});
    EXPECT_EQ(r.out, "added 5, refused 0\n") << r.err;
    cf::THisManager his(dir.path());
    his.LoadHis();
    ASSERT_EQ(his.getCount(), 65);
    // Strictly increasing issues across both runs show the five were appended after the sixty,
    // with no overlap.
    for (int i = 1; i < his.getCount(); ++i)
        EXPECT_LT(his.getRec(i - 1)->issue(), his.getRec(i)->issue()) << i;
}

TEST(HistoryCli, DemoSaysHowManyDrawsFitFrom2000On) {
    TempDir dir;
    const std::string d = dir.path().string();
    // Half a million draws reach back before 2000: the run starts with the
    // first draw of 2000 and the command says how many it made.
    CliRun r = cli({"--dir", d, "history", "demo", "--count", "500000", "--seed", "3"});
    // Half a million draws do not fit, so the run is cut short, yet it still exits 0.
    EXPECT_EQ(r.code, 0) << r.err;
    cf::THisManager his(dir.path());
    his.LoadHis();
    const std::string n = std::to_string(his.getCount());
    // The count is read back from the file because the message must name that same number.
    EXPECT_LT(his.getCount(), 500000);
    EXPECT_EQ(r.out, "only " + n + " of the 500000 draws fit: the history keeps draws in order from 20000101001 to " +
                         "20991231049, so the run is cut there\nadded " + n + ", refused 0\n");
    // The cut keeps the start of the range: the oldest stored draw is the first issue of 2000.
    EXPECT_EQ(std::string(his.getRec(0)->issue()), "20000101001");

    // A history whose newest draw sorts after every later one takes nothing.
    TempDir old;
    // One draw with issue 19991231049, before the years the history keeps in order, so no demo
    // issue may follow it.
    old.write("Data.db", std::string("\x0b"
                                     "19991231049"
                                     "\x05"
                                     "01234",
                                     18));
    r = cli({"--dir", old.path().string(), "history", "demo", "--count", "5"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "no draws fit: the history's newest draw 19991231049 lies outside the years 2000 to 2099, the only "
              "ones the history keeps in order\nadded 0, refused 0\n");
    // The file still holds its single 18-byte draw.
    EXPECT_EQ(old.read("Data.db").size(), 18u);
}

TEST(HistoryCli, InfoShowsOddBytesInStoredIssues) {
    TempDir dir;
    // An 11-byte issue field whose first two bytes are not digits; info must still read the draw
    // and report it.
    dir.write("Data.db", std::string("\x0b"
                                     "\xff\xfe"
                                     "019021100"
                                     "\x05"
                                     "01234",
                                     18));
    CliRun r = cli({"--dir", dir.path().string(), "history", "info"});
    EXPECT_EQ(r.code, 0) << r.err;
    // Only the prefix is checked. The test fixes that info succeeds and counts the draw, not how
    // the odd bytes are written out.
    EXPECT_EQ(r.out.rfind("{\"count\":1,\"newest\":\"", 0), 0u) << r.out;
}

TEST(HistoryCli, EmptyAndMissingHistory) {
    TempDir dir;
    CliRun r = cli({"--dir", dir.path().string(), "history", "info"});
    // With no history file, info reports zero draws, an empty newest issue and a LastData of 0.
    EXPECT_EQ(r.out, "{\"count\":0,\"newest\":\"\",\"LastData\":0}\n");
    EXPECT_FALSE(dir.exists("Data.db")) << "reading never creates the file";
}

TEST(HistoryCli, BadArgumentsAndMissingFiles) {
    TempDir dir;
    const std::string d = dir.path().string();
    // Each of these, from no arguments to a non-numeric --count, is a usage error: exit 2 and a
    // usage text on the error stream.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {},
             {"--dir"},
             {"nosuchcommand"},
             {"--dir", d, "history"},
             {"--dir", d, "history", "import"},
             {"--dir", d, "history", "export", "extra"},
             {"--dir", d, "history", "demo", "--count", "x"},
         }) {
        CliRun r = cli(args);
        EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }

    // A one-draw history exists so the failed import can be shown to leave it unchanged.
    dir.write("Data.db", std::string("\x0b"
                                     "20190211001"
                                     "\x05"
                                     "01234",
                                     18));
    CliRun r = cli({"--dir", d, "history", "import", (dir / "missing.txt").string()});
    EXPECT_EQ(r.code, 1);
    // A missing input file surfaces as a read error with exit 1, not as a usage error.
    EXPECT_NE(r.err.find("Stream read error"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("Data.db").size(), 18u) << "the history stays intact";
}
