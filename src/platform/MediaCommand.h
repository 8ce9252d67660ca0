#pragma once
// The text commands of the media control interface that the sound player
// speaks ("open \"C:\\x\\1.mp3\" alias mysound", "play mysound", "status
// mysound mode", ...), read into their parts, and the interface of a device
// that carries them out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cf {

// Takes one command at a time; returns 0 on success or one of the error
// numbers below, and fills reply with the answer of a status query.
class IMediaCommands {
public:
    virtual ~IMediaCommands() = default;
    virtual int sendCommand(std::string_view command, std::string& reply) = 0;
};

namespace mci {
inline constexpr int Ok = 0;
inline constexpr int ErrUnrecognisedCommand = 261;
inline constexpr int ErrHardware = 262;     // no audio output to play on
inline constexpr int ErrUnknownAlias = 263;  // no device is open under the alias
inline constexpr int ErrBadArgument = 274;   // a keyword or number the command does not take
inline constexpr int ErrFileNotFound = 275;
inline constexpr int ErrAliasInUse = 289;
}  // namespace mci

struct TMediaCommand {
    enum class Verb { Open, Close, Play, Stop, Pause, Resume, Seek, Status, Set, SetAudio };
    Verb verb = Verb::Play;
    std::string alias;
    std::string file;        // open: the file, without the quotation marks
    std::string type;        // open: the device type when named ("mpegvideo"), else empty
    std::string item;        // status: "length", "position", "volume" or "mode"; set: "time format milliseconds"
    std::int64_t value = 0;  // seek: the position; setaudio: the volume (0..1000)
};

// Reads one command. Keywords match in any case; the file of open may be
// enclosed in double quotation marks (it then may hold blanks). Nothing for
// a command this player does not use or one that is incomplete.
//   open "<file>" [type <type>] alias <alias>
//   close|play|stop|pause|resume <alias>
//   seek <alias> to <ms>
//   status <alias> length|position|volume|mode
//   set <alias> time format milliseconds|ms
//   setaudio <alias> volume to <0..1000>
std::optional<TMediaCommand> parseMediaCommand(std::string_view text);

}  // namespace cf
