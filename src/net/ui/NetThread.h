#pragma once
// The data-service worker `TNetThread`: a thread of its own that owns the
// link's one TCP connection, runs the link's loop every 200 ms (log in,
// heartbeats after 5 s of silence, reconnect, the 10 s retry) and takes the
// commands the main window posts as WM_NETCMD events, one per period.
// Every message that arrives is handed to the main window as a WM_NETDATA
// event (lParam: the payload bytes), synchronously: the worker waits until
// the main thread has handled it, so messages are handled one at a time and
// in order of arrival.
//
// The worker never touches a window or a store.

#include "net/LinkLogic.h"
#include "platform/ui/Messages.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcNet)

Q_DECLARE_METATYPE(cf::net::TParas)

namespace cf {

// A message whose sender waits: the semaphore is released when the event
// goes, handled or dropped (its receiver gone).
class TSyncMsgEvent : public TMsgEvent {
public:
    TSyncMsgEvent(int number, qint64 wParam, QVariant lParam, std::shared_ptr<QSemaphore> done)
        : TMsgEvent(number, wParam, std::move(lParam)), m_done(std::move(done)) {}
    ~TSyncMsgEvent() override { m_done->release(); }

private:
    std::shared_ptr<QSemaphore> m_done;
};

class TNetThread : public QThread {
    Q_OBJECT
public:
    // target: the receiver of the WM_NETDATA events (the message dispatch);
    // it must outlive the worker. The worker starts at once, not logged in
    // and without login parameters.
    explicit TNetThread(QObject* target, QObject* parent = nullptr);
    // Terminates the worker and waits for it.
    ~TNetThread() override;

    // Where the connection goes; read by the worker at each connect.
    void setHostPort(const QString& host, quint16 port);
    // How long a connect may take (5 s by default).
    void setConnectTimeout(int ms) { m_connectTimeoutMs = ms; }

    // Posts WM_NETCMD carrying a copy of the record to the worker's queue.
    void postCommand(const net::TParas& paras);

    // Asks the worker to leave its loop; it closes the connection on its
    // way out. Returns at once; wait() waits for the end.
    void Terminate();

    // For the link's connection, on the worker thread.
    QString host() const;
    quint16 port() const;
    int connectTimeout() const { return m_connectTimeoutMs; }
    bool stopping() const { return m_stop.load(); }
    // Hands one payload to the target and waits until it has been handled
    // or the worker is told to stop.
    void deliver(const QByteArray& payload);

protected:
    void run() override;

private:
    QObject* _Phandle;
    QObject* m_inbox;  // lives in the worker thread; takes the WM_NETCMD events
    mutable QMutex m_mutex;
    QString _host;
    quint16 _port = 0;
    std::atomic<int> m_connectTimeoutMs{5000};
    std::atomic<bool> m_stop{false};
};

}  // namespace cf
