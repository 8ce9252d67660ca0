#include "shell/sound/ui/SoundController.h"

#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"

namespace cf {

TSoundController::TSoundController(IClientContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("sound"));
    bPlaySound = ctx.settings().get(settings::keys::playsound);
    // A saved change of the options takes effect at once.
    connect(&ctx.settings(), &TSettingsStore::saved, this,
            [this] { setPlaySound(m_ctx.settings().get(settings::keys::playsound)); });
}

void TSoundController::toggle() {
    setPlaySound(!bPlaySound);
}

void TSoundController::setPlaySound(bool on) {
    if (bPlaySound == on) return;
    bPlaySound = on;
    emit playSoundChanged(on);
}

}  // namespace cf
