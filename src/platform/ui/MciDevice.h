#pragma once
// The media control commands carried out by Windows' own media control
// interface (mciSendStringW): the sound player's command texts are handed on
// as they are, turned from UTF-8 into the system's wide text; the file of an
// open is named by its full native path. Before a command reaches the
// system it is read (parseMediaCommand) and checked the way the Qt device
// checks it, so both devices answer bad input alike: an unknown command,
// an alias that is not open, an alias already open and a file that is not a
// readable regular file are refused without asking the system. Whatever the
// system refuses (no audio output, a file no codec reads) comes back as its
// error number and the player stays silent.

#include "platform/MediaCommand.h"

#include <set>
#include <string>

namespace cf {

class TMciMediaDevice : public IMediaCommands {
public:
    TMciMediaDevice() = default;
    ~TMciMediaDevice() override;
    TMciMediaDevice(const TMciMediaDevice&) = delete;
    TMciMediaDevice& operator=(const TMciMediaDevice&) = delete;

    int sendCommand(std::string_view command, std::string& reply) override;

    // The aliases open now (tests).
    std::size_t openCount() const { return m_open.size(); }

private:
    std::set<std::string> m_open;  // by alias, in lower case
};

}  // namespace cf
