#include "shell/clock/ui/ClockController.h"

#include "shell/ui/ClientContext.h"

#include <QTimer>

namespace cf {

TClockController::TClockController(IClientContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("clock"));
    tmrtask = new QTimer(this);
    tmrtask->setObjectName(QStringLiteral("tmrtask"));
    tmrtask->setInterval(3000);
    tmrjs = new QTimer(this);
    tmrjs->setObjectName(QStringLiteral("tmrjs"));
    tmrjs->setInterval(1000);
    tmrtask->start();
}

}  // namespace cf
