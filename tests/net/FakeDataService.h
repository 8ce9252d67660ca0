/*
 * Runs a loopback TCP server that a test points the client at, then checks what the client sent
 * and sends frames back. Each accepted connection becomes the peer unless silent is set. The
 * peer's bytes go through one FrameDecoder, and every parsed message is queued in got, which
 * next() drains while letting the Qt event loop run.
 */
#pragma once
// A data service on loopback for the link's tests: it accepts connections,
// decodes the frames the client sends and sends what the test tells it to.

#include "net/FrameCodec.h"
#include "net/MsgCodec.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <deque>
#include <memory>
#include <optional>

namespace cf::test {

class FakeDataService : public QObject {
public:
    FakeDataService() {
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++connections;
                if (silent) continue;  // accepted, never read
                peer = s;
                // A new connection replaces the peer and restarts the decoder, so leftover bytes
                // from an earlier connection cannot join a frame of the new one.
                dec.reset();
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    const QByteArray b = s->readAll();
                    dec.feed(std::string_view(b.constData(), static_cast<std::size_t>(b.size())),
                             [this](std::string_view p) {
                                 // Payloads that do not parse as a message are dropped without
                                 // trace.
                                 if (auto m = net::MsgReader::parse(p)) got.push_back(std::move(*m));
                             });
                });
            }
        });
        // Port 0 lets the system pick a free port, which port() reads back.
        server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return server.serverPort(); }

    void send(const std::string& payload) { sendRaw(net::encodeFrame(payload)); }
    void sendRaw(const std::string& bytes) {
        // Sending is a no-op before any peer has connected or after the socket is gone.
        if (!peer) return;
        peer->write(bytes.data(), static_cast<qint64>(bytes.size()));
        peer->flush();
    }
    void closePeer() {
        if (peer) peer->abort();
    }
    bool peerConnected() const { return peer && peer->state() == QAbstractSocket::ConnectedState; }

    // The next message with this cmdIndex (others before it are dropped).
    std::optional<net::MsgReader> next(std::int64_t cmd, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            while (!got.empty()) {
                net::MsgReader m = std::move(got.front());
                got.pop_front();
                if (m.cmdIndex() == cmd) return m;
            }
            if (t.elapsed() > ms) return std::nullopt;
            // qWait keeps the event loop running, so readyRead can queue more messages. The
            // deadline is checked only once the queue is empty.
            QTest::qWait(20);
        }
    }

    QTcpServer server;
    // QPointer becomes null when the socket object is destroyed; sendRaw and peerConnected rely on
    // that check.
    QPointer<QTcpSocket> peer;
    net::FrameDecoder dec;
    std::deque<net::MsgReader> got;
    int connections = 0;
    // Set before a connection arrives to model a server that accepts but never reads.
    bool silent = false;
};

}  // namespace cf::test
