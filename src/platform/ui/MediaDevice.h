#pragma once
// The media device of the sound player, TSystemMediaDevice: on Windows the
// system's media control interface itself (platform/ui/MciDevice.h),
// elsewhere the commands carried out with Qt Multimedia: each alias opened
// is a QMediaPlayer with its own audio output. A file that does not exist, a
// machine without an audio output and a file the codecs cannot play all
// stay silent: the first two make open fail, the last stops the player when
// the error arrives.

#include "platform/MediaCommand.h"

#ifdef _WIN32

#include "platform/ui/MciDevice.h"

namespace cf {
using TSystemMediaDevice = TMciMediaDevice;
}

#else

#include <QObject>

#include <map>
#include <string>

class QAudioOutput;
class QMediaPlayer;

namespace cf {

class TQtMediaDevice : public QObject, public IMediaCommands {
    Q_OBJECT
public:
    explicit TQtMediaDevice(QObject* parent = nullptr);
    ~TQtMediaDevice() override;

    int sendCommand(std::string_view command, std::string& reply) override;

    // The players open now (tests).
    std::size_t openCount() const { return m_devices.size(); }

private:
    struct Device {
        QMediaPlayer* player = nullptr;
        QAudioOutput* output = nullptr;
    };
    int open(const TMediaCommand& c);
    void closeDevice(std::map<std::string, Device>::iterator it);

    std::map<std::string, Device> m_devices;  // by alias, in lower case
};

}  // namespace cf

namespace cf {
using TSystemMediaDevice = TQtMediaDevice;
}

#endif
