#include "TempDir.h"
#include "cli/Cli.h"
#include "history/HisManager.h"

#include <gtest/gtest.h>

#include <sstream>

using cf::test::TempDir;

namespace {

struct CliRun {
    int code;
    std::string out, err;
};

CliRun cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = cf::cli::runCli(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace

TEST(HistoryCli, ImportExportInfo) {
    TempDir dir;
    dir.write("draws.txt",
              "20190211001,01234\r\n"
              "  20190211002   56789  \n"
              "\n"
              "20190211002,11111\n"   // duplicate: refused
              "20190211001\t22222\n"  // older: refused
              "20190211003\n"         // no number: refused
              "20190211004,1,2\n"     // extra field: refused
              "20190211005 98765");
    CliRun r = cli({"--dir", dir.path().string(), "history", "import", (dir / "draws.txt").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "added 3, refused 4\n");
    EXPECT_EQ(dir.read("Data.db").size(), 54u);

    r = cli({"history", "export", "--dir", dir.path().string()});
    EXPECT_EQ(r.out, "20190211001,01234\n20190211002,56789\n20190211005,98765\n");

    r = cli({"history", "info", "--dir=" + dir.path().string()});
    EXPECT_EQ(r.out, "{\"count\":3,\"newest\":\"20190211005\",\"LastData\":190211005}\n");
}

TEST(HistoryCli, EmptyAndMissingHistory) {
    TempDir dir;
    CliRun r = cli({"--dir", dir.path().string(), "history", "info"});
    EXPECT_EQ(r.out, "{\"count\":0,\"newest\":\"\",\"LastData\":0}\n");
    EXPECT_FALSE(dir.exists("Data.db")) << "reading never creates the file";
}

TEST(HistoryCli, BadArgumentsAndMissingFiles) {
    TempDir dir;
    const std::string d = dir.path().string();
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

    dir.write("Data.db", std::string("\x0b"
                                     "20190211001"
                                     "\x05"
                                     "01234",
                                     18));
    CliRun r = cli({"--dir", d, "history", "import", (dir / "missing.txt").string()});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Stream read error"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("Data.db").size(), 18u) << "the history stays intact";
}
