#pragma once
// The media commands carried out with Qt Multimedia: each alias opened is a
// QMediaPlayer with its own audio output. A file that does not exist, a
// machine without an audio output and a file the codecs cannot play all
// stay silent: the first two make open fail, the last stops the player when
// the error arrives. Built into the sound module (libchengfeng-sound), which
// the client loads when it first plays: Qt Multimedia and the audio and
// codec libraries under it stay out of the start.

#include "platform/MediaCommand.h"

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

// The module's entry points, looked up by name.
extern "C" {
Q_DECL_EXPORT cf::IMediaCommands* cf_sound_create();
Q_DECL_EXPORT std::size_t cf_sound_open_count(const cf::IMediaCommands* device);
}
