/*
 * Tests the media-command parser and the sound player against FakeDevice. FakeDevice parses every
 * command it is sent, tracks which aliases are open and records each command text. Each player
 * test builds a device, hands it to a TTcPlayer with an alias, and drives the player. It then
 * compares the recorded commands and the player's flags. The order of the expected commands
 * matters: the device refuses any command on an alias that is not open, so a wrong order changes
 * both the list and the player's state.
 */
#include "platform/MediaCommand.h"
#include "shell/sound/TcPlayer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace cf;

namespace {

// A device that understands the commands as a real one would (everything it
// is sent must parse), keeps the open aliases, and records the commands.
class FakeDevice : public IMediaCommands {
public:
    // Each command is recorded before it is parsed, so refused commands still appear in sent.
    // Errors are checked in this order: an unparsable command, then for open a missing file and
    // then an alias already in use. Any other verb needs its alias to be open.
    int sendCommand(std::string_view command, std::string& reply) override {
        sent.emplace_back(command);
        const auto c = parseMediaCommand(command);
        if (!c) return mci::ErrUnrecognisedCommand;
        if (c->verb == TMediaCommand::Verb::Open) {
            if (missing.count(c->file)) return mci::ErrFileNotFound;
            // insert's second member is false when the alias is already present, so a second open
            // of the same alias fails until it is closed.
            if (!open.insert(c->alias).second) return mci::ErrAliasInUse;
            return mci::Ok;
        }
        // A close on an alias that is not open gets ErrUnknownAlias. PlayFile begins with exactly
        // such a close and still succeeds, so the player goes on past this error.
        if (!open.count(c->alias)) return mci::ErrUnknownAlias;
        if (c->verb == TMediaCommand::Verb::Close) open.erase(c->alias);
        // Only status verbs get a reply, taken from statusReply. Tests change statusReply to check
        // how the player handles replies that are not numbers.
        if (c->verb == TMediaCommand::Verb::Status) reply = statusReply;
        return mci::Ok;
    }
    std::vector<std::string> sent;
    std::set<std::string> open;
    std::set<std::string> missing;
    std::string statusReply = "1234";
};

using Lines = std::vector<std::string>;

}  // namespace

TEST(MediaCommand, ReadsThePlayersCommands) {
    using Verb = TMediaCommand::Verb;
    auto c = parseMediaCommand("open \"C:\\chengfeng\\data\\1.mp3\" alias mysound");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->verb, Verb::Open);
    EXPECT_EQ(c->file, "C:\\chengfeng\\data\\1.mp3");
    EXPECT_EQ(c->alias, "mysound");

    c = parseMediaCommand("OPEN \"/opt/my sounds/2.mp3\" type mpegvideo ALIAS x1");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->file, "/opt/my sounds/2.mp3");
    EXPECT_EQ(c->type, "mpegvideo");
    EXPECT_EQ(c->alias, "x1");

    c = parseMediaCommand("setaudio mysound Volume to 500");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->verb, Verb::SetAudio);
    EXPECT_EQ(c->value, 500);
    c = parseMediaCommand("seek mysound to 1500");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->verb, Verb::Seek);
    EXPECT_EQ(c->value, 1500);
    c = parseMediaCommand("status mysound mode");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->item, "mode");
    c = parseMediaCommand("set mysound time format milliseconds");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->verb, Verb::Set);

    // The invalid commands include an unclosed quote, a missing or empty alias or file, a type
    // with no value, extra words, a seek with no number, a negative number or trailing letters, an
    // unknown status item or time format, a volume of 1001 and an unknown verb.
    for (const char* bad : {"", "play", "open \"x.mp3 alias a", "open \"x.mp3\" a", "open \"\" alias a",
                            "open \"x.mp3\" type alias a", "play a b", "seek a to", "seek a to -5",
                            "seek a to 1x", "status a colour", "set a time format frames",
                            "setaudio a volume to 1001", "record a", "status a length extra"}) {
        EXPECT_FALSE(parseMediaCommand(bad)) << bad;
    }
}

TEST(TcPlayer, PlayFileOpensAndPlays) {
    FakeDevice dev;
    TTcPlayer p(dev, "mysound");
    EXPECT_TRUE(p.PlayFile("/p/data/1.mp3"));
    // The leading close clears any earlier use of the alias. The time format is set between open
    // and play.
    EXPECT_EQ(dev.sent, (Lines{"close mysound", "open \"/p/data/1.mp3\" alias mysound",
                               "set mysound time format milliseconds", "play mysound"}));
    EXPECT_TRUE(p.fopened && p.fplaying && !p.fpaused);
    EXPECT_EQ(p.fn, "/p/data/1.mp3");
}

TEST(TcPlayer, ASecondSoundStopsAndClosesTheFirst) {
    FakeDevice dev;
    TTcPlayer p(dev, "mysound");
    p.PlayFile("/p/data/1.mp3");
    dev.sent.clear();
    EXPECT_TRUE(p.PlayFile("/p/data/2.mp3"));
    // The player first stops and closes the open sound. PlayFile's own leading close then goes to
    // an alias that is already closed. The device refuses it, yet the new open succeeds and only
    // one alias stays open.
    EXPECT_EQ(dev.sent, (Lines{"stop mysound", "close mysound", "close mysound",
                               "open \"/p/data/2.mp3\" alias mysound", "set mysound time format milliseconds",
                               "play mysound"}));
    EXPECT_EQ(p.fn, "/p/data/2.mp3");
    EXPECT_EQ(dev.open, (std::set<std::string>{"mysound"}));
}

TEST(TcPlayer, AFileThatDoesNotOpenIsNotPlayed) {
    FakeDevice dev;
    dev.missing = {"/p/data/1.mp3"};
    TTcPlayer p(dev, "mysound");
    EXPECT_FALSE(p.PlayFile("/p/data/1.mp3"));
    // After the failed open the time-format command is still sent, and refused because the alias
    // is not open. play never follows it.
    EXPECT_EQ(dev.sent.back(), "set mysound time format milliseconds");
    EXPECT_FALSE(p.fopened || p.fplaying);
    EXPECT_EQ(p.fn, "");
    // Nothing is open, so nothing more is sent.
    dev.sent.clear();
    p.play();
    p.stop();
    p.pause();
    p.close();
    // With fopened false, play, stop, pause and close send nothing at all.
    EXPECT_TRUE(dev.sent.empty());
}

TEST(TcPlayer, PauseTogglesAndSeekPlaysOn) {
    FakeDevice dev;
    TTcPlayer p(dev, "a");
    p.PlayFile("f.mp3");
    dev.sent.clear();
    p.pause();
    EXPECT_TRUE(p.fpaused);
    p.SetPosition(100);  // paused: stays paused
    p.pause();
    EXPECT_FALSE(p.fpaused);
    p.SetPosition(200);  // playing: plays on from there
    p.SetVolume(300);
    // The paused seek at 100 sends no play. The seek at 200 while playing is followed by play. The
    // volume goes out as setaudio.
    EXPECT_EQ(dev.sent, (Lines{"pause a", "seek a to 100", "play a", "seek a to 200", "play a",
                               "setaudio a Volume to 300"}));
    EXPECT_EQ(p.GetLength(), 1234);
    EXPECT_EQ(dev.sent.back(), "status a length");
    dev.statusReply = "n/a";
    // A reply that does not parse as a number, here "n/a", gives 0 for both position and volume.
    EXPECT_EQ(p.GetPosition(), 0);
    EXPECT_EQ(p.GetVolume(), 0);
    p.close();
    EXPECT_EQ(dev.sent.back(), "close a");
    EXPECT_FALSE(p.fopened || p.fplaying);
}

TEST(TcPlayer, SoundFileBesideTheProgram) {
    // The path is the directory, then data, then the number with .mp3.
    EXPECT_EQ(soundFile("/opt/cf", 1), std::filesystem::path("/opt/cf/data/1.mp3"));
    EXPECT_EQ(soundFile("/opt/cf", 2), std::filesystem::path("/opt/cf/data/2.mp3"));
}
