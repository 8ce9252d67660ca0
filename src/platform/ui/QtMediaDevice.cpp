/*
 * Plays sounds for the media command texts with Qt Multimedia. sendCommand parses a command; open
 * makes a player with its own audio output under the lower-cased alias; every other verb looks the
 * alias up in m_devices and acts on that player. closeDevice takes an entry out of the map, then
 * stops and deletes its player, and the destructor closes every entry that way. Two C entry points
 * create a device and count its players for the loader.
 */
#include "platform/ui/QtMediaDevice.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>
#include <cctype>

Q_LOGGING_CATEGORY(lcMedia, "cf.media", QtWarningMsg)

namespace cf {
namespace {

// Aliases are keyed in lower case, so "Ding" and "ding" reach the same player; each byte goes
// through unsigned char so tolower never sees a negative value.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The media status comes first: with no media, media still loading or invalid media the answer is
// "not ready", whatever the playback state.
std::string modeText(const QMediaPlayer& p) {
    switch (p.mediaStatus()) {
        case QMediaPlayer::NoMedia:
        case QMediaPlayer::LoadingMedia:
        case QMediaPlayer::InvalidMedia: return "not ready";
        default: break;
    }
    switch (p.playbackState()) {
        case QMediaPlayer::PlayingState: return "playing";
        case QMediaPlayer::PausedState: return "paused";
        case QMediaPlayer::StoppedState: break;
    }
    return "stopped";
}

}  // namespace

TQtMediaDevice::TQtMediaDevice(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("mediaDevice"));
}

TQtMediaDevice::~TQtMediaDevice() {
    while (!m_devices.empty()) closeDevice(m_devices.begin());
}

int TQtMediaDevice::sendCommand(std::string_view command, std::string& reply) {
    using Verb = TMediaCommand::Verb;
    reply.clear();
    const std::optional<TMediaCommand> c = parseMediaCommand(command);
    if (!c) return mci::ErrUnrecognisedCommand;
    // Open skips the alias lookup, since its alias must not exist yet.
    if (c->verb == Verb::Open) return open(*c);

    const auto it = m_devices.find(lower(c->alias));
    if (it == m_devices.end()) return mci::ErrUnknownAlias;
    QMediaPlayer& p = *it->second.player;
    switch (c->verb) {
        // Not reached (open returned above); listed so the switch names every verb.
        case Verb::Open: break;
        case Verb::Close: closeDevice(it); break;
        case Verb::Play:
        case Verb::Resume: p.play(); break;
        // Stopping keeps the position, as the interface's stop does: a
        // later play goes on from there.
        case Verb::Stop:
        case Verb::Pause: p.pause(); break;
        // Seeking pauses first, so a later play starts at the new position.
        case Verb::Seek:
            p.pause();
            p.setPosition(c->value);
            break;
        case Verb::Set: break;  // milliseconds are the only time format
        // The volume is in thousandths: 500 sets 0.5.
        case Verb::SetAudio: it->second.output->setVolume(float(c->value) / 1000.0f); break;
        case Verb::Status:
            // Any other item, "mode" for one, gets the mode text; volume is rounded to the nearest
            // thousandth, 0.5 giving 500.5 and so 500.
            if (c->item == "length")
                reply = std::to_string(p.duration());
            else if (c->item == "position")
                reply = std::to_string(p.position());
            else if (c->item == "volume")
                reply = std::to_string(int(it->second.output->volume() * 1000.0f + 0.5f));
            else
                reply = modeText(p);
            break;
    }
    return mci::Ok;
}

int TQtMediaDevice::open(const TMediaCommand& c) {
    const std::string key = lower(c.alias);
    if (m_devices.count(key)) return mci::ErrAliasInUse;
    // The command's file text is read as UTF-8.
    const QFileInfo file(QString::fromStdString(c.file));
    if (!file.isFile() || !file.isReadable()) return mci::ErrFileNotFound;
    // Without an audio output there is nothing to play on.
    if (QMediaDevices::audioOutputs().isEmpty()) return mci::ErrHardware;

    Device d;
    // The player is a child of this device and the output a child of the player, so deleting the
    // player takes its output along.
    d.player = new QMediaPlayer(this);
    d.output = new QAudioOutput(QMediaDevices::defaultAudioOutput(), d.player);
    d.player->setAudioOutput(d.output);
    // A file the codecs cannot read, or an output that went away: silence.
    connect(d.player, &QMediaPlayer::errorOccurred, d.player, [player = d.player](QMediaPlayer::Error, const QString& why) {
        qCInfo(lcMedia) << "sound not played:" << why;
        player->stop();
    });
    d.player->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    // The map holds only the two pointers; the Qt parents own the objects.
    m_devices.emplace(key, d);
    return mci::Ok;
}

void TQtMediaDevice::closeDevice(std::map<std::string, Device>::iterator it) {
    // The player is taken out before erase, which invalidates the iterator.
    QMediaPlayer* p = it->second.player;
    m_devices.erase(it);
    p->stop();
    delete p;  // and its output
}

}  // namespace cf

// The caller owns the returned device.
cf::IMediaCommands* cf_sound_create() {
    return new cf::TQtMediaDevice;
}

// A null device counts as no players open.
std::size_t cf_sound_open_count(const cf::IMediaCommands* device) {
    // Only devices of this module are handed back to it.
    return device ? static_cast<const cf::TQtMediaDevice*>(device)->openCount() : 0;
}
