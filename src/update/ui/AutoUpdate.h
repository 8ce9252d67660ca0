#pragma once
// The update worker `TAutoUpdate`: one thread that runs the update check of
// UpdateFlow.h with its own HTTP client. Every transfer it makes, the small
// API requests included, reports to the progress target as
// WM_UPDATEPROGRESS: wParam 1 when the answer's header has come (lParam the
// expected size, low 32 bits, 0 when unknown), 2 as bytes arrive (lParam the
// bytes so far), 3 when a transfer that began has ended. A transfer that
// goes longer than the time-out without a byte, or grows beyond its bound
// (UpdateFlow.h), fails; redirects are followed to http(s) addresses only.
//
// The worker touches no window; the report is read once the thread has
// finished. stop() ends a transfer under way and the run with it.

#include "update/UpdateFlow.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <string>

namespace cf {

class TAutoUpdate : public QThread {
    Q_OBJECT
public:
    // progressTarget: the receiver of WM_UPDATEPROGRESS (the message
    // dispatch, on the main thread).
    TAutoUpdate(QObject* progressTarget, update::UpdateConfig config, QObject* parent = nullptr);
    ~TAutoUpdate() override;

    // Thread-safe: the transfer under way fails, the run ends.
    void stop();
    // How long a transfer may go without a byte moving.
    void setTransferTimeout(int ms) { m_timeoutMs = ms; }

    // Valid once the thread has finished.
    const update::UpdateReport& report() const { return m_report; }
    bool bupdate() const { return m_report.bupdate; }
    const QString& downurl() const { return m_downurl; }

protected:
    void run() override;

private:
    QObject* _PHandle;  // outlives the worker (its owner waits for it)
    QString m_downurl;
    update::UpdateConfig m_config;
    update::UpdateReport m_report;
    std::atomic<bool> m_stop{false};
    int m_timeoutMs;
};

}  // namespace cf
