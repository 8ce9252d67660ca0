/*
 * Drives the draw countdown and the scheduled shutdown from two Qt timers, leaving every decision
 * to countdownTick and shutdownCheck. tmrjs sits idle until restartCountdown, then re-arms itself
 * after each tick and carries the drawing flag in tmrjsTag. tmrtask runs from construction and
 * re-reads the schedule from the settings store every three seconds. The time, the uptime and the
 * power-off are replaceable; the system power-off object is built only when first needed, so one
 * set through setPowerOff is kept.
 */
#include "shell/clock/ui/ClockController.h"

#include "platform/SystemClock.h"
#include "platform/ui/SystemPower.h"
#include "shell/clock/DrawClock.h"
#include "shell/dialogs/ui/ErrorReport.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"

#include <QTimer>

namespace cf {

namespace {

TTimeOfDay timeOfDay(const QDateTime& t) {
    const QTime tm = t.time();
    return {tm.hour(), tm.minute(), tm.second(), tm.msec()};
}

}  // namespace

TClockController::TClockController(IClientContext& ctx, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_now([] { return QDateTime::currentDateTime(); }), m_uptime(&systemUptimeMs) {
    setObjectName(QStringLiteral("clock"));
    tmrtask = new QTimer(this);
    tmrtask->setObjectName(QStringLiteral("tmrtask"));
    tmrtask->setInterval(3000);
    tmrjs = new QTimer(this);
    tmrjs->setObjectName(QStringLiteral("tmrjs"));
    tmrjs->setInterval(1000);
    connect(tmrjs, &QTimer::timeout, this, &TClockController::tmrjsTimer);
    connect(tmrtask, &QTimer::timeout, this, &TClockController::tmrtaskTimer);
    tmrtask->start();
}

TClockController::~TClockController() = default;

void TClockController::setPowerOff(std::unique_ptr<IPowerOff> power) {
    m_power = std::move(power);
}

void TClockController::restartCountdown() {
    tmrjsTag = 0;
    tmrjs->start();
}

void TClockController::leaveDrawingState() {
    tmrjsTag = 0;
}

void TClockController::tmrjsTimer() {
    // Stopped while the tick runs and started again at its end, so each tick comes a full interval
    // after the previous one finished.
    tmrjs->stop();
    const TCountdownTick tick = countdownTick(timeOfDay(m_now()), tmrjsTag == 1);
    tmrjsTag = tick.drawing ? 1 : 0;
    if (!tick.keepText) {
        const QString text = QString::fromStdString(tick.text);
        // Emitted only on a change, so fixed texts such as "待开奖" go out once rather than every
        // second.
        if (text != m_text) {
            m_text = text;
            emit countdownTextChanged(m_text);
        }
    }
    tmrjs->start();
}

void TClockController::tmrtaskTimer() {
    using namespace settings::keys;
    TSettingsStore& s = m_ctx.settings();
    const TShutdownSchedule schedule{s.get(taskclose), s.get(closeenable), s.get(closehour), s.get(closemin)};
    // The running time is read only when the schedule is on.
    if (!schedule.taskclose) return;
    const ShutdownAction action = shutdownCheck(schedule, timeOfDay(m_now()), m_uptime());
    if (action == ShutdownAction::None) return;
    if (action == ShutdownAction::DisableAndPowerOff) {
        // The schedule runs once.
        s.para().Set(taskclose, false);
        // A failed save is reported, and the power-off still goes ahead.
        try {
            s.save();
        } catch (const std::exception& e) {
            reportError(describeException(e));
        }
    }
    emit shutdownStarting();
    if (!m_power) m_power = makeSystemPowerOff();
    m_power->powerOff();
}

}  // namespace cf
