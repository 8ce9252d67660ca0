/*
 * Turns player operations into media control text commands, each sent through send, which records
 * the result and the reply. The flags fopened, fplaying and fpaused follow what was sent, so play,
 * stop, close, pause and status queries only act on an open file. A status reply counts only when
 * the whole reply is an integer. soundFile builds the path of a numbered sound.
 */
#include "shell/sound/TcPlayer.h"

#include "platform/ProgramDirectory.h"

#include <charconv>

namespace cf {

TTcPlayer::TTcPlayer(IMediaCommands& device, std::string alias) : alias(std::move(alias)), m_device(device) {}

int TTcPlayer::send(const std::string& command) {
    // The reply is cleared first, so a command that returns none does not leave the previous reply
    // for statusNumber to parse.
    lastReply.clear();
    lastResult = m_device.sendCommand(command, lastReply);
    return lastResult;
}

bool TTcPlayer::SetFile(const std::string& file) {
    // close also stops the file first when it is playing.
    if (fopened) close();
    // A device some earlier run left under the alias goes first.
    send("close " + alias);
    // The quotes keep a path with spaces as one argument. Only this result decides fopened; the
    // close and set results are ignored.
    const int opened = send("open \"" + file + "\" alias " + alias);
    send("set " + alias + " time format milliseconds");
    fopened = opened == mci::Ok;
    fplaying = false;
    fpaused = false;
    // A failed open keeps the previous name in fn.
    if (fopened) fn = file;
    return fopened;
}

bool TTcPlayer::PlayFile(const std::string& file) {
    const bool ok = SetFile(file);
    // When the open failed, play returns at once, so nothing is played.
    play();
    return ok;
}

void TTcPlayer::play() {
    if (!fopened) return;
    send("play " + alias);
    fplaying = true;
    fpaused = false;
}

void TTcPlayer::stop() {
    if (!fopened) return;
    send("stop " + alias);
    fplaying = false;
    fpaused = false;
}

void TTcPlayer::close() {
    if (!fopened) return;
    if (fplaying) stop();
    send("close " + alias);
    fopened = false;
    fplaying = false;
    fpaused = false;
}

void TTcPlayer::pause() {
    if (!fopened) return;
    // pause toggles: a second call resumes with play.
    if (fpaused) {
        send("play " + alias);
        fpaused = false;
    } else {
        send("pause " + alias);
        fpaused = true;
    }
}

int TTcPlayer::statusNumber(const char* item) {
    send("status " + alias + " " + item);
    int v = 0;
    const auto [end, ec] = std::from_chars(lastReply.data(), lastReply.data() + lastReply.size(), v);
    // A reply of "1234" gives 1234. An empty reply, "12ms" (trailing text) or an out-of-range
    // number gives 0.
    if (ec != std::errc{} || end != lastReply.data() + lastReply.size()) return 0;
    return v;
}

int TTcPlayer::GetLength() {
    return statusNumber("length");
}

int TTcPlayer::GetPosition() {
    return statusNumber("position");
}

int TTcPlayer::GetVolume() {
    return statusNumber("volume");
}

void TTcPlayer::SetVolume(int volume) {
    send("setaudio " + alias + " Volume to " + std::to_string(volume));
}

void TTcPlayer::SetPosition(int ms) {
    send("seek " + alias + " to " + std::to_string(ms));
    // Playback is resent after the seek only when it was playing and not paused; a paused file
    // stays paused at the new position.
    if (fplaying && !fpaused) play();
}

std::filesystem::path soundFile(const std::filesystem::path& programDir, int n) {
    // For example, n = 2 asks shippedFile for data/2.mp3.
    return shippedFile(programDir, std::filesystem::path("data") / (std::to_string(n) + ".mp3"));
}

}  // namespace cf
