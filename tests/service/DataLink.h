#pragma once
// A test's connection to the data service: frames out, decoded messages in.

#include "net/FrameCodec.h"
#include "net/MsgCodec.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <deque>
#include <optional>
#include <string>

namespace cf::test {

class DataLink {
public:
    // Connects from the source address (a loopback address of its own when
    // a test needs several).
    bool open(quint16 port, const char* source = "127.0.0.1", int timeoutMs = 5000) {
        sock.bind(QHostAddress(QString::fromLatin1(source)), 0);
        QObject::connect(&sock, &QTcpSocket::readyRead, [this] {
            const QByteArray b = sock.readAll();
            dec.feed(std::string_view(b.constData(), static_cast<std::size_t>(b.size())), [this](std::string_view p) {
                if (auto m = cf::net::MsgReader::parse(p)) got.push_back(std::move(*m));
            });
        });
        sock.connectToHost(QHostAddress::LocalHost, port);
        return sock.waitForConnected(timeoutMs);
    }
    void sendRaw(const std::string& bytes) {
        sock.write(bytes.data(), static_cast<qint64>(bytes.size()));
        sock.flush();
    }
    void send(const std::string& payload) { sendRaw(cf::net::encodeFrame(payload)); }
    // The next message with this cmdIndex (others before it are skipped);
    // nothing when none came in time or the connection closed.
    std::optional<cf::net::MsgReader> next(std::int64_t cmd, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        while (true) {
            while (!got.empty()) {
                cf::net::MsgReader m = std::move(got.front());
                got.pop_front();
                if (m.cmdIndex() == cmd) return m;
            }
            if (t.elapsed() > ms || sock.state() != QAbstractSocket::ConnectedState) return std::nullopt;
            QTest::qWait(10);
        }
    }

    QTcpSocket sock;
    cf::net::FrameDecoder dec;
    std::deque<cf::net::MsgReader> got;
};

}  // namespace cf::test
