#include "shell/sound/ui/SoundController.h"

#include "platform/ui/MediaDevice.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/sound/TcPlayer.h"
#include "shell/ui/ClientContext.h"

namespace cf {

namespace {
const char* const kAlias = "mysound";
}

TSoundController::TSoundController(IClientContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("sound"));
    setMediaDevice(std::make_unique<TSystemMediaDevice>());
    // From the setting at start; afterwards only the status strip's button
    // and the options dialog's confirmation change it (setPlaySound), never
    // another feature's save of the settings.
    bPlaySound = ctx.settings().get(settings::keys::playsound);
}

TSoundController::~TSoundController() = default;

void TSoundController::setMediaDevice(std::unique_ptr<IMediaCommands> device) {
    objsoundplay.reset();
    m_device = std::move(device);
    objsoundplay = std::make_unique<TTcPlayer>(*m_device, kAlias);
}

void TSoundController::toggle() {
    setPlaySound(!bPlaySound);
}

void TSoundController::setPlaySound(bool on) {
    if (bPlaySound == on) return;
    bPlaySound = on;
    emit playSoundChanged(on);
}

void TSoundController::PlaySound(int n) {
    if (!bPlaySound) return;
    // The commands are UTF-8 text, whatever the system's code page.
    const std::u8string file = soundFile(m_ctx.programDir(), n).u8string();
    objsoundplay->PlayFile(std::string(file.begin(), file.end()));
}

}  // namespace cf
