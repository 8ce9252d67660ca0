#pragma once
// The media device of the sound player, TSystemMediaDevice: on Windows the
// system's media control interface itself (platform/ui/MciDevice.h),
// elsewhere Qt Multimedia in a module loaded when the first sound plays.

#include "platform/MediaCommand.h"

#ifdef _WIN32

#include "platform/ui/MciDevice.h"

namespace cf {
using TSystemMediaDevice = TMciMediaDevice;
}

#else

#include <QString>

#include <memory>
#include <string>

class QLibrary;

namespace cf {

// The commands carried out by Qt Multimedia in the sound module
// (libchengfeng-sound, platform/ui/QtMediaDevice.h), loaded at the first
// command: beside the executable, else in the installed module directory
// (<libdir>/chengfeng, found from the bin directory).
// Without the module every command fails as a machine without an audio
// output does, and the sound stays silent.
class TLoadedMediaDevice : public IMediaCommands {
public:
    TLoadedMediaDevice();
    ~TLoadedMediaDevice() override;
    TLoadedMediaDevice(const TLoadedMediaDevice&) = delete;
    TLoadedMediaDevice& operator=(const TLoadedMediaDevice&) = delete;

    int sendCommand(std::string_view command, std::string& reply) override;

    // The players open now (tests); loads nothing.
    std::size_t openCount() const;
    // Where the module was found, empty before the first command or without it.
    QString modulePath() const;

private:
    bool load();

    std::unique_ptr<QLibrary> m_library;
    IMediaCommands* m_device = nullptr;
    std::size_t (*m_openCount)(const IMediaCommands*) = nullptr;
    bool m_tried = false;
};

using TSystemMediaDevice = TLoadedMediaDevice;

}  // namespace cf

#endif
