#pragma once
// The sound player: one media device kept open under a fixed alias, driven
// by the media control interface's text commands, one command at a time.
// Playback runs in the background; a new file stops and closes the one
// before it. Errors are kept (lastResult) and otherwise ignored: a file that
// cannot be opened is simply not played.

#include "platform/MediaCommand.h"

#include <filesystem>
#include <string>

namespace cf {

class TTcPlayer {
public:
    // device: where the commands go; it outlives the player.
    TTcPlayer(IMediaCommands& device, std::string alias);

    // Closes the open file (stopping it first when it plays), then opens
    // file under the alias with the time counted in milliseconds. True when
    // the open succeeded.
    bool SetFile(const std::string& file);
    // SetFile, then play; the result of SetFile.
    bool PlayFile(const std::string& file);
    void play();
    void stop();
    void close();
    // Pauses, or plays on when paused.
    void pause();
    // Length, position (milliseconds) and volume (0..1000); 0 when the
    // device gives no number.
    int GetLength();
    int GetPosition();
    int GetVolume();
    void SetVolume(int volume);
    // Seeks, and plays on when it was playing and not paused.
    void SetPosition(int ms);

    std::string fn;           // the file last opened successfully
    const std::string alias;  // the device's alias, fixed at creation
    bool fopened = false;     // a file is open under the alias
    bool fplaying = false;    // play was sent and not stopped
    bool fpaused = false;

    // The last command's result and reply.
    int lastResult = 0;
    std::string lastReply;

private:
    int send(const std::string& command);
    int statusNumber(const char* item);

    IMediaCommands& m_device;
};

// The file of sound n (1 a new draw, 2 a new reminder): data/<n>.mp3 in the
// program directory, else the one shipped in the installed share directory.
std::filesystem::path soundFile(const std::filesystem::path& programDir, int n);

}  // namespace cf
