// Writers of one program directory, as separate processes: commands of the
// built chengfeng-cli against each other, against a holder standing in for
// the client, and against the built client itself.

#include "Process.h"
#include "TempDir.h"
#include "history/HisManager.h"
#include "cli/Cli.h"
#include "platform/DirectoryLock.h"
#include "shell/settings/MyPara.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using cf::DirectoryLock;
using cf::TMyPara;
using cf::test::Process;
using cf::test::TempDir;
using namespace std::chrono_literals;

namespace {

std::filesystem::path cliExe() {
    return CF_CLI_EXE;
}

std::unique_ptr<Process> cli(const TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {"--dir", dir.path().string()});
    return std::make_unique<Process>(cliExe(), std::move(args));
}

std::string setting(const TempDir& dir, const std::string& key) {
    TMyPara p(dir.path(), TMyPara::Access::ReadOnly);
    return p.GetPara(key, "(none)");
}

bool hasTemporaryFiles(const TempDir& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().find(".saving-") != std::string::npos) return true;
    return false;
}

class StoreLock : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(cliExe())) << cliExe(); }
    TempDir dir;
};

}  // namespace

TEST_F(StoreLock, ParallelSettingCommandsKeepEveryValue) {
    {
        TMyPara p(dir.path());
        p.SetPara("txdm", "5");
        p.Save();
    }
    constexpr int kWriters = 32;
    std::vector<std::unique_ptr<Process>> writers;
    for (int i = 0; i < kWriters; ++i)
        writers.push_back(cli(dir, {"settings", "set", "key" + std::to_string(i), "value" + std::to_string(i)}));
    for (auto& w : writers) {
        ASSERT_TRUE(w->started());
        EXPECT_EQ(w->wait(), 0) << w->err();
    }
    TMyPara p(dir.path(), TMyPara::Access::ReadOnly);
    for (int i = 0; i < kWriters; ++i)
        EXPECT_EQ(p.GetPara("key" + std::to_string(i), "(lost)"), "value" + std::to_string(i));
    EXPECT_EQ(p.GetPara("txdm", ""), "5");
    EXPECT_FALSE(dir.exists("Run.db"));
    EXPECT_FALSE(hasTemporaryFiles(dir));
}

TEST_F(StoreLock, ParallelHistoryWritersKeepEveryDraw) {
    // Each appends after the newest draw it finds: without the lock and a
    // fresh read under it, parallel writers would overwrite one another.
    constexpr int kWriters = 12;
    std::vector<std::unique_ptr<Process>> writers;
    for (int i = 0; i < kWriters; ++i) writers.push_back(cli(dir, {"history", "demo", "--count", "5"}));
    for (auto& w : writers) {
        ASSERT_TRUE(w->started());
        EXPECT_EQ(w->wait(), 0) << w->err();
        EXPECT_EQ(w->out(), "added 5, refused 0\n");
    }
    cf::THisManager his(dir.path());
    his.LoadHis();
    EXPECT_EQ(his.getCount(), kWriters * 5);
    EXPECT_FALSE(hasTemporaryFiles(dir));
}

TEST_F(StoreLock, CommandWaitsForTheClientThenIsRefused) {
    // This process stands in for the client: it holds the directory and
    // changes a setting while a command waits.
    DirectoryLock client = DirectoryLock::acquire(dir.path(), DirectoryLock::Holder::Client, {});
    ASSERT_TRUE(client.held());
    auto waiting = cli(dir, {"settings", "set", "txcs", "8"});
    std::this_thread::sleep_for(300ms);
    {
        TMyPara p(dir.path());
        p.SetPara("txdm", "6");
        p.Save();
    }
    client.release();
    EXPECT_EQ(waiting->wait(), 0) << "a client that lets go within the wait: " << waiting->err();
    EXPECT_EQ(setting(dir, "txdm"), "6");
    EXPECT_EQ(setting(dir, "txcs"), "8");

    client = DirectoryLock::acquire(dir.path(), DirectoryLock::Holder::Client, {});
    ASSERT_TRUE(client.held());
    const std::string before = dir.read("soft.dll");
    auto refused = cli(dir, {"settings", "set", "txcs", "9"});
    EXPECT_EQ(refused->wait(), 1);
    EXPECT_NE(refused->err().find(cf::cli::kClientRunningText), std::string::npos) << refused->err();
    EXPECT_EQ(dir.read("soft.dll"), before);

    // Reading takes no lock.
    auto reader = cli(dir, {"settings", "get", "txcs"});
    EXPECT_EQ(reader->wait(), 0) << reader->err();
    EXPECT_EQ(reader->out(), "8\n");
}

TEST_F(StoreLock, LockOfAHolderThatDiedIsFree) {
    // A holder killed while it held the directory leaves its note in the
    // lock file but not the lock.
    dir.write(DirectoryLock::FileName, "client 999999\n");
    auto writer = cli(dir, {"settings", "set", "txcs", "4"});
    EXPECT_EQ(writer->wait(), 0) << writer->err();
    EXPECT_EQ(setting(dir, "txcs"), "4");
}

TEST_F(StoreLock, RunningClientHoldsTheDirectory) {
#ifndef CF_CLIENT_EXE
    GTEST_SKIP() << "the client is not built";
#else
    const std::filesystem::path built = CF_CLIENT_EXE;
    // The client runs from a copy in the program directory, with a private
    // place for its single-instance lock.
    TempDir tmp;
    const std::filesystem::path copy = dir / built.filename().string();
    std::filesystem::copy_file(built, copy);
    {
        TMyPara p(dir.path());
        p.SetPara("txcs", "7");
        p.Save();
    }
    Process client(copy, {}, {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + tmp.path().string()});
    ASSERT_TRUE(client.started());
    // Up and holding the directory once its lock is seen as the client's.
    bool holding = false;
    for (int i = 0; i < 150 && !holding; ++i) {
        std::this_thread::sleep_for(100ms);
        DirectoryLock probe = DirectoryLock::acquire(dir.path(), DirectoryLock::Holder::Command, {});
        holding = !probe.held() && probe.busyWith() == DirectoryLock::Holder::Client;
    }
    ASSERT_TRUE(holding) << client.err();

    auto refused = cli(dir, {"settings", "set", "txcs", "9"});
    EXPECT_EQ(refused->wait(), 1);
    EXPECT_NE(refused->err().find(cf::cli::kClientRunningText), std::string::npos) << refused->err();

#ifdef _WIN32
    // No termination signal to send: a client that dies lets go too.
    client.kill();
    client.wait();
#else
    client.signal(SIGTERM);
    EXPECT_EQ(client.wait(), 0) << client.err();
#endif
    auto after = cli(dir, {"settings", "set", "txdm", "3"});
    EXPECT_EQ(after->wait(), 0) << after->err();
    EXPECT_EQ(setting(dir, "txcs"), "7");
    EXPECT_EQ(setting(dir, "txdm"), "3");
#ifndef _WIN32
    EXPECT_FALSE(dir.exists("Run.db"));
#endif
#endif
}
