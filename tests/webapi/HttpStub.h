#pragma once
// A web API on loopback whose answers the test decides: each GET is handed
// to `answer` with its path and query; an answer may also be silence (the
// connection is accepted and nothing ever comes back). Given a TLS
// configuration it speaks https.

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace cf::test {

// The base address of a loopback port nobody listens on.
inline QString closedPortUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
}

class HttpStub : public QObject {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        bool silent = false;
        QByteArray headers;  // further header lines, each ending in "\r\n"
    };

    explicit HttpStub(std::function<Reply(const QString& pathAndQuery)> answer = {},
                      const QSslConfiguration* tls = nullptr)
        : answer(std::move(answer)) {
        if (tls) {
            auto* ssl = new QSslServer(this);
            ssl->setSslConfiguration(*tls);
            server = ssl;
        } else {
            server = new QTcpServer(this);
        }
        QObject::connect(server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = server->nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        server->listen(QHostAddress::LocalHost, 0);
        m_scheme = tls ? QStringLiteral("https") : QStringLiteral("http");
    }

    QString base() const { return QStringLiteral("%1://127.0.0.1:%2/").arg(m_scheme).arg(server->serverPort()); }

    std::function<Reply(const QString&)> answer;
    QStringList requests;
    QTcpServer* server;

private:
    void readFrom(QTcpSocket* s) {
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> line = buf.left(buf.indexOf("\r\n")).split(' ');
        m_buffers.remove(s);
        const QString path = line.size() > 1 ? QString::fromLatin1(line[1]) : QString();
        requests << path;
        const Reply r = answer ? answer(path) : Reply{404, {}, false};
        if (r.silent) return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Length: " +
                         QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n" + r.headers + "\r\n" + r.body;
        s->write(out);
        s->disconnectFromHost();
    }

    QHash<QTcpSocket*, QByteArray> m_buffers;
    QString m_scheme;
};

}  // namespace cf::test
