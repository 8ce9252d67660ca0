#pragma once
// What a hostile peer must not do to the client: freeze its main thread or
// swell its memory. StallWatch ticks on the main thread every few
// milliseconds and keeps the longest gap between ticks (how long the event
// loop was blocked); residentBytes reads the process's resident memory.

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#ifdef _WIN32
#include "WindowsApi.h"
#ifndef PSAPI_VERSION
#define PSAPI_VERSION 2  // GetProcessMemoryInfo from kernel32
#endif
#include <psapi.h>
#else
#include <unistd.h>
#endif

namespace cf::test {

inline qint64 residentBytes() {
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS c{};
    c.cb = sizeof c;
    return ::GetProcessMemoryInfo(::GetCurrentProcess(), &c, sizeof c) ? qint64(c.WorkingSetSize) : 0;
#else
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
#endif
}

inline constexpr qint64 kMaxResidentBytes = 200LL * 1024 * 1024;
inline constexpr qint64 kMaxStallMs = 100;

class StallWatch : public QObject {
public:
    StallWatch() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            m_peakResident = std::max(m_peakResident, residentBytes());
        });
        m_clock.start();
        m_timer.start();
    }
    // The longest the event loop went without running the tick.
    qint64 longestStallMs() const { return m_longest; }
    qint64 peakResidentBytes() const { return m_peakResident; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_peakResident = 0;
};

}  // namespace cf::test
