// A program directory whose name holds Chinese characters and a blank: every
// file of the program is kept there, found again and guarded, and the
// directory can be named to chengfeng-cli on its command line. On Windows
// this is where a narrow (code page) path would lose the name.

#include "Process.h"
#include "TempDir.h"
#include "history/HisManager.h"
#include "platform/DirectoryLock.h"
#include "platform/FileIo.h"
#include "platform/ProgramDirectory.h"
#include "platform/Utf8.h"
#include "shell/settings/MyPara.h"
#include "shell/sound/TcPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using cf::test::Process;
using cf::test::TempDir;

namespace {

const char* const kName = "乘风 数据·趋势";

class WidePaths : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir); }
    TempDir tmp;
    const fs::path dir = tmp.path() / cf::pathFromUtf8(kName);
};

}  // namespace

TEST_F(WidePaths, TheNameSurvivesTheWayThroughUtf8Text) {
    // The program's texts (messages, commands, the sound player's commands)
    // carry paths as UTF-8; made back into paths they name the same file.
    const std::u8string name = dir.filename().u8string();
    EXPECT_EQ(std::string(name.begin(), name.end()), kName);
    EXPECT_EQ(cf::pathFromUtf8(dir.string()), dir);
    EXPECT_NE(dir.string().find(kName), std::string::npos);
    const cf::StreamError e(cf::kStreamReadError, dir / "Data.db");
    EXPECT_NE(e.describe().find(kName), std::string::npos) << e.describe();
}

TEST_F(WidePaths, EveryFileOfTheProgramIsKeptAndFoundThere) {
    cf::DirectoryLock lock = cf::DirectoryLock::acquire(dir, cf::DirectoryLock::Holder::Client, {});
    ASSERT_TRUE(lock.held());
    EXPECT_TRUE(fs::exists(dir / cf::DirectoryLock::FileName));
    {
        cf::THisManager his(dir);
        his.addHis("20190211001", "12345");
        his.addHis("20190211002", "67890");
        his.Save();
        cf::TMyPara para(dir);
        para.SetPara("txcs", "8");
        para.SetPara("supporturl", "http://127.0.0.1:9000/支持");
        para.Save();
    }
    cf::THisManager his(dir);
    his.LoadHis();
    EXPECT_EQ(his.getCount(), 2);
    cf::TMyPara para(dir, cf::TMyPara::Access::ReadOnly);
    EXPECT_EQ(para.GetPara("txcs", ""), "8");
    EXPECT_EQ(para.GetPara("supporturl", ""), "http://127.0.0.1:9000/支持");

    // An interrupted save's leftover beside a file goes at the next save.
    const fs::path leftover = dir / (std::string("Data.db") + cf::kSavingMarker + "abc123");
    cf::writeFileAtomically(leftover, std::string("half"));
    cf::removeInterruptedSaves(dir / "Data.db");
    EXPECT_FALSE(fs::exists(leftover));

    // The sounds, shipped into its data folder.
    fs::create_directories(dir / "data");
    cf::writeFileAtomically(dir / "data" / "1.mp3", std::string("ID3"));
    EXPECT_EQ(cf::soundFile(dir, 1), dir / "data" / "1.mp3");
    EXPECT_EQ(cf::readDataFile(cf::soundFile(dir, 1), 100).size(), 3u);

    // A second holder is told who has it.
    cf::DirectoryLock second = cf::DirectoryLock::acquire(dir, cf::DirectoryLock::Holder::Command, {});
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.busyWith(), cf::DirectoryLock::Holder::Client);
}

TEST_F(WidePaths, TheCommandsTakeTheDirectoryFromTheirCommandLine) {
    const fs::path draws = dir / cf::pathFromUtf8("开奖 号码.txt");
    cf::writeFileAtomically(draws, std::string("20190211001,12345\n20190211002,67890\n"));
    Process import(CF_CLI_EXE, {"--dir", dir.string(), "history", "import", draws.string()});
    ASSERT_TRUE(import.started());
    EXPECT_EQ(import.wait(), 0) << import.err();
    Process set(CF_CLI_EXE, {"--dir", dir.string(), "settings", "set", "txdm", "9"});
    EXPECT_EQ(set.wait(), 0) << set.err();

    cf::THisManager his(dir);
    his.LoadHis();
    EXPECT_EQ(his.getCount(), 2);
    EXPECT_EQ(cf::TMyPara(dir, cf::TMyPara::Access::ReadOnly).GetPara("txdm", ""), "9");

    // Its messages name the directory as it is called.
    Process missing(CF_CLI_EXE, {"--dir", (dir / cf::pathFromUtf8("没有")).string(), "history", "info"});
    EXPECT_EQ(missing.wait(), 1);
    EXPECT_NE(missing.err().find("没有"), std::string::npos) << missing.err();
}
