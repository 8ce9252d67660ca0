#pragma once
// The clock feature: the draw countdown (`tmrjs`, 1000 ms, idle until the
// first restart; its tag is the drawing-in-progress flag) and the scheduled
// shutdown (`tmrtask`, 3000 ms, running from the start; settings
// "taskclose", "closeenable", "closehour", "closemin").
//
// The countdown's text goes out as countdownTextChanged (the draw header
// shows it). Before the computer is switched off, shutdownStarting lets the
// main window end for real on its next close.

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace cf {

class IClientContext;
class IPowerOff;

class TClockController : public QObject {
    Q_OBJECT
public:
    explicit TClockController(IClientContext& ctx, QObject* parent = nullptr);
    ~TClockController() override;

    // Tag 0 and the countdown running (a draw arrived, or the history was
    // taken over).
    void restartCountdown();
    // Tag 0: a draw was shown, the drawing state ends.
    void leaveDrawingState();

    void tmrjsTimer();
    void tmrtaskTimer();
    const QString& countdownText() const { return m_text; }

    // What the clock reads, replaceable for tests: the local time, the
    // computer's running time, and the power-off (the system's is made only
    // when the computer is to go off).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    void setUptime(std::function<std::uint64_t()> uptimeMs) { m_uptime = std::move(uptimeMs); }
    void setPowerOff(std::unique_ptr<IPowerOff> power);

    QTimer* tmrtask;
    QTimer* tmrjs;
    int tmrjsTag = 0;  // 1 from a draw minute until the next draw is shown

signals:
    void countdownTextChanged(const QString& text);
    void shutdownStarting();

private:
    IClientContext& m_ctx;
    QString m_text;
    std::function<QDateTime()> m_now;
    std::function<std::uint64_t()> m_uptime;
    std::unique_ptr<IPowerOff> m_power;
};

}  // namespace cf
