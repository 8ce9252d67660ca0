#include "stats/ui/ReminderController.h"

#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"

#include <QTimer>

namespace cf {

TReminderController::TReminderController(IClientContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("reminders"));
    tmrtx = new QTimer(this);
    tmrtx->setObjectName(QStringLiteral("tmrtx"));
    tmrtx->setInterval(1000);
    tmrtx->setSingleShot(true);
    readSettings();
    connect(&ctx.settings(), &TSettingsStore::saved, this, &TReminderController::readSettings);
}

void TReminderController::readSettings() {
    using namespace settings::keys;
    const TSettingsStore& s = m_ctx.settings();
    bautotx = s.get(autotx);
    btxsound = s.get(txsound);
    itxdm = s.get(txdm);
    itxcs = s.get(txcs);
}

}  // namespace cf
