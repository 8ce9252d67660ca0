/*
 * Runs the data-service link on a thread of its own: run() drives a TLinkLogic every kLinkPeriodMs
 * through TNetConnection, which owns the socket, and takes at most one queued command per period
 * from TCommandInbox. Commands reach the inbox as WM_NETCMD events from postCommand; each decoded
 * payload goes to the target through deliver, which blocks until that event is destroyed or a stop
 * is asked. Host and port are shared with the main thread under the mutex, and the atomic stop
 * flag is checked by open, deliver and each period step.
 */
#include "net/ui/NetThread.h"

#include "net/FrameCodec.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <deque>

Q_LOGGING_CATEGORY(lcNet, "cf.net", QtWarningMsg)

namespace cf {

namespace {

// Milliseconds of the steady clock cut to 32 bits, so the value wraps after about 49.7 days; it is
// the link logic's time base.
std::uint32_t tick() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The worker's queue: WM_NETCMD events posted from the main thread land
// here, on the worker thread, and wait for the loop to take them.
class TCommandInbox : public QObject {
public:
    std::deque<net::TParas> queue;

protected:
    // Runs on the worker thread, so the queue is only touched there; a command event without a
    // TParas is swallowed, not passed on.
    bool event(QEvent* e) override {
        if (e->type() == msgType(WM_NETCMD)) {
            if (auto* m = dynamic_cast<TMsgEvent*>(e); m && m->lParam().canConvert<net::TParas>())
                queue.push_back(m->lParam().value<net::TParas>());
            return true;
        }
        return QObject::event(e);
    }
};

// The link's one connection, on the worker thread.
class TNetConnection : public QObject, public net::ILinkConnection {
public:
    explicit TNetConnection(TNetThread& owner) : m_owner(owner) {
        QObject::connect(&m_sock, &QTcpSocket::readyRead, this, [this] { readReady(); });
        QObject::connect(&m_sock, &QTcpSocket::disconnected, this,
                         [] { qCInfo(lcNet) << "data service connection closed"; });
    }

    bool active() const override { return m_sock.state() == QAbstractSocket::ConnectedState; }

    void open() override {
        if (m_owner.stopping()) return;
        // A socket left connecting or connected is aborted so connectToHost starts unconnected,
        // and the decoder drops any partial frame of the old connection.
        if (m_sock.state() != QAbstractSocket::UnconnectedState) m_sock.abort();
        m_dec.reset();
        const QString host = m_owner.host();
        const quint16 port = m_owner.port();
        qCInfo(lcNet).noquote() << "connecting to" << QStringLiteral("%1:%2").arg(host).arg(port);
        // Blocking for the loop, bounded by the time-out; a stop request
        // ends the wait at once (it quits every event loop of the thread).
        QEventLoop wait;
        QObject::connect(&m_sock, &QTcpSocket::connected, &wait, &QEventLoop::quit);
        QObject::connect(&m_sock, &QTcpSocket::errorOccurred, &wait, &QEventLoop::quit);
        QTimer::singleShot(m_owner.connectTimeout(), &wait, &QEventLoop::quit);
        m_sock.connectToHost(host, port);
        // connectToHost may already have failed and left the socket unconnected; only a connect
        // still under way needs the wait.
        if (m_sock.state() != QAbstractSocket::UnconnectedState && m_sock.state() != QAbstractSocket::ConnectedState)
            wait.exec();
        if (m_sock.state() == QAbstractSocket::ConnectedState) {
            qCInfo(lcNet) << "data service connected";
        } else {
            qCInfo(lcNet).noquote() << "data service not reached:" << m_sock.errorString();
            m_sock.abort();
        }
    }

    void send(const std::string& payload) override {
        // Payloads sent while not connected are dropped, not queued for the next connection.
        if (!active()) return;
        const std::string frame = net::encodeFrame(payload);
        m_sock.write(frame.data(), static_cast<qint64>(frame.size()));
    }

    void attachReceiver() override { m_attached = true; }

    void close() {
        // Flushing first writes out bytes still buffered, which abort alone would discard.
        if (m_sock.state() == QAbstractSocket::ConnectedState) m_sock.flush();
        m_sock.abort();
    }

private:
    void readReady() {
        const QByteArray bytes = m_sock.readAll();
        const net::FrameStatus status =
            m_dec.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                       [this](std::string_view payload) {
                           // Frames are still decoded before attachReceiver, so framing checks
                           // hold, but their payloads are thrown away.
                           if (m_attached)
                               m_owner.deliver(QByteArray(payload.data(), static_cast<qsizetype>(payload.size())));
                       });
        if (status == net::FrameStatus::FramingError || status == net::FrameStatus::ChecksumError) {
            // What follows a broken frame cannot be trusted: the connection
            // goes, and the next heartbeat check connects again.
            qCInfo(lcNet) << (status == net::FrameStatus::FramingError ? "framing error" : "checksum error")
                          << "- connection closed";
            m_sock.abort();
            m_dec.reset();
        }
    }

    TNetThread& m_owner;
    QTcpSocket m_sock;
    net::FrameDecoder m_dec;
    bool m_attached = false;
};

}  // namespace

// The metatype registration lets TParas travel in the QVariant of a posted event; the inbox has no
// parent so it can move to the worker thread, and it is deleted by hand in the destructor.
TNetThread::TNetThread(QObject* target, QObject* parent) : QThread(parent), _Phandle(target) {
    qRegisterMetaType<net::TParas>();
    m_inbox = new TCommandInbox;
    m_inbox->moveToThread(this);
    start();
}

TNetThread::~TNetThread() {
    // The thread must have ended before the inbox, which lives in it, is deleted.
    Terminate();
    wait();
    delete m_inbox;
}

void TNetThread::setHostPort(const QString& host, quint16 port) {
    QMutexLocker lock(&m_mutex);
    _host = host;
    _port = port;
}

QString TNetThread::host() const {
    QMutexLocker lock(&m_mutex);
    return _host;
}

quint16 TNetThread::port() const {
    QMutexLocker lock(&m_mutex);
    return _port;
}

void TNetThread::postCommand(const net::TParas& paras) {
    // postEvent takes ownership of the event; the record is copied into the QVariant, so the
    // caller's block may change afterwards.
    QCoreApplication::postEvent(m_inbox, new TMsgEvent(WM_NETCMD, 0, QVariant::fromValue(paras)));
}

void TNetThread::Terminate() {
    // The flag is set before quit so a step already running, and a waiting deliver, see it.
    m_stop = true;
    quit();
}

void TNetThread::deliver(const QByteArray& payload) {
    if (m_stop) return;
    // Shared with the event: its destructor releases the semaphore whether the target handled it
    // or it was dropped. Polling every 50 ms lets a stop end the wait even if the main thread
    // never gets to the event.
    auto done = std::make_shared<QSemaphore>(0);
    QCoreApplication::postEvent(_Phandle, new TSyncMsgEvent(WM_NETDATA, 0, payload, done));
    while (!done->tryAcquire(1, 50))
        if (m_stop) return;
}

void TNetThread::run() {
    TNetConnection conn(*this);
    net::TLinkLogic logic(conn, tick());
    // Only this thread touches the queue: the inbox's event handler and this loop both run here.
    auto& queue = static_cast<TCommandInbox*>(m_inbox)->queue;
    bool busy = false;

    QTimer period;
    period.setInterval(static_cast<int>(net::kLinkPeriodMs));
    QObject::connect(&period, &QTimer::timeout, &conn, [&] {
        // A connect waits in an event loop of its own, where this timer
        // fires too: one step at a time.
        if (busy || m_stop) return;
        busy = true;
        try {
            logic.period(tick());
            // At most one command per period, so a burst of commands is spread over successive
            // periods.
            if (!queue.empty() && !m_stop) {
                const net::TParas command = queue.front();
                queue.pop_front();
                logic.command(command, tick());
            }
        } catch (const std::exception& e) {
            qCInfo(lcNet) << "link step failed:" << e.what();
        } catch (...) {
        }
        busy = false;
    });
    period.start();
    // Terminate may come before the loop starts; the flag keeps run from entering exec then, and
    // the connection is closed either way.
    if (!m_stop) exec();
    period.stop();
    conn.close();
}

}  // namespace cf
