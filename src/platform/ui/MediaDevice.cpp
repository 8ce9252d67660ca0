#include "platform/ui/MediaDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSoundModule, "cf.media", QtWarningMsg)

namespace cf {

TLoadedMediaDevice::TLoadedMediaDevice() = default;

TLoadedMediaDevice::~TLoadedMediaDevice() {
    // The players go before their code; the module itself stays loaded for
    // the rest of the run (Qt Multimedia keeps threads of its own).
    delete m_device;
}

bool TLoadedMediaDevice::load() {
    if (m_tried) return m_device != nullptr;
    m_tried = true;
    // Beside the executable (a build, a portable copy), else where the
    // package installs it, found from the bin directory. Never the program
    // directory of an installed copy: that holds the user's data, not code.
    const QString bin = QCoreApplication::applicationDirPath();
    const QStringList places = {bin, QDir::cleanPath(bin + QStringLiteral("/" CF_SOUND_FROM_BIN))};
    QStringList errors;
    for (const QString& dir : places) {
        auto library = std::make_unique<QLibrary>(QDir(dir).filePath(QStringLiteral("libchengfeng-sound")));
        if (!library->load()) {
            errors << library->errorString();
            continue;
        }
        using Create = IMediaCommands* (*)();
        using Count = std::size_t (*)(const IMediaCommands*);
        const auto create = reinterpret_cast<Create>(library->resolve("cf_sound_create"));
        const auto count = reinterpret_cast<Count>(library->resolve("cf_sound_open_count"));
        if (!create || !count) {
            errors << library->fileName() + QStringLiteral(": not the sound module");
            continue;
        }
        m_device = create();
        m_openCount = count;
        m_library = std::move(library);
        return m_device != nullptr;
    }
    qCWarning(lcSoundModule).noquote() << "no sound: the sound module is not there (" + errors.join(QStringLiteral("; ")) + ")";
    return false;
}

int TLoadedMediaDevice::sendCommand(std::string_view command, std::string& reply) {
    reply.clear();
    if (!load()) return mci::ErrHardware;
    return m_device->sendCommand(command, reply);
}

std::size_t TLoadedMediaDevice::openCount() const {
    return m_device && m_openCount ? m_openCount(m_device) : 0;
}

QString TLoadedMediaDevice::modulePath() const {
    return m_library ? m_library->fileName() : QString();
}

}  // namespace cf
