// Windows' media control interface as the sound player's device: the
// command texts reach the system with their files named by wide paths (a
// folder with Chinese characters too), and what the device refuses itself
// is refused the same way as by the Qt device on Linux.

#include "TempDir.h"
#include "platform/FileIo.h"
#include "platform/Utf8.h"
#include "platform/ui/MciDevice.h"
#include "shell/sound/TcPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path shippedTone() {
    return fs::path(CF_SOUND_DIR) / "1.mp3";
}

}  // namespace

TEST(MciDevice, TheSoundInAChineseFolderReachesTheSystem) {
    cf::test::TempDir tmp;
    const fs::path dir = tmp.path() / cf::pathFromUtf8("乘风 声音");
    fs::create_directories(dir);
    fs::copy_file(shippedTone(), dir / "1.mp3");

    cf::TMciMediaDevice dev;
    cf::TTcPlayer player(dev, "mysound");
    const std::string file = (dir / "1.mp3").string();  // UTF-8, as the player's commands are
    const bool opened = player.PlayFile(file);
    // Either it plays, or the system has no device or codec for it; never
    // is the file itself not found.
    EXPECT_NE(player.lastResult, cf::mci::ErrFileNotFound) << file;
    if (opened) {
        EXPECT_EQ(dev.openCount(), 1u);
        std::string mode;
        EXPECT_EQ(dev.sendCommand("status mysound mode", mode), cf::mci::Ok);
        EXPECT_TRUE(mode == "playing" || mode == "stopped" || mode == "paused" || mode == "not ready") << mode;
        player.close();
    }
    EXPECT_EQ(dev.openCount(), 0u);
}

TEST(MciDevice, RefusesWhatTheQtDeviceRefuses) {
    cf::test::TempDir tmp;
    cf::TMciMediaDevice dev;
    std::string reply;
    const struct {
        std::string command;
        int error;
    } cases[] = {
        {"play mysound", cf::mci::ErrUnknownAlias},
        {"close mysound", cf::mci::ErrUnknownAlias},
        {"status mysound mode", cf::mci::ErrUnknownAlias},
        {"fly mysound", cf::mci::ErrUnrecognisedCommand},
        {"open \"" + (tmp.path() / "none.mp3").string() + "\" alias mysound", cf::mci::ErrFileNotFound},
        {"open \"" + tmp.path().string() + "\" alias mysound", cf::mci::ErrFileNotFound},  // a folder
    };
    for (const auto& c : cases) EXPECT_EQ(dev.sendCommand(c.command, reply), c.error) << c.command;
    EXPECT_EQ(dev.openCount(), 0u);
}
