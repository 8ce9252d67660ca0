#include "service/DataServer.h"

#include "service/DrawSource.h"

#include <QTcpSocket>
#include <QTimer>

namespace cf::service {
namespace {

constexpr int kIdleMs = 30 * 1000;
constexpr qint64 kReadChunk = 64 * 1024;

}  // namespace

DataServer::DataServer(Store& store, DataConfig config, QObject* parent)
    : QObject(parent), store_(store), config_(std::move(config)) {
    connect(&server_, &QTcpServer::newConnection, this, &DataServer::onNewConnection);
}

DataServer::~DataServer() {
    for (auto& [socket, conn] : conns_) socket->disconnect(this);
}

bool DataServer::listen(const QHostAddress& address, quint16 port) {
    return server_.listen(address, port);
}

void DataServer::onNewConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setReadBufferSize(kReadChunk);
        Conn c;
        c.session = std::make_unique<DataSession>(store_, config_, &utcNowSeconds);
        c.idle = new QTimer(socket);
        c.idle->setSingleShot(true);
        c.idle->setInterval(kIdleMs);
        connect(c.idle, &QTimer::timeout, this, [this, socket] { drop(socket); });
        c.idle->start();
        conns_.emplace(socket, std::move(c));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        if (socket->bytesAvailable() > 0) onReadyRead(socket);
    }
}

void DataServer::onReadyRead(QTcpSocket* socket) {
    auto it = conns_.find(socket);
    if (it == conns_.end()) return;
    it->second.idle->start();
    std::string out;
    bool keep = true;
    while (keep && socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->read(kReadChunk);
        if (chunk.isEmpty()) break;
        keep = it->second.session->receive(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())),
                                           out);
    }
    if (!out.empty()) send(socket, out);
    if (!keep) {
        drop(socket);
    }
}

void DataServer::send(QTcpSocket* socket, const std::string& bytes) {
    // A peer that has left too much unread is dropped. The limit is checked
    // before writing, so an answer larger than the limit (a long history)
    // still goes out whole.
    if (socket->bytesToWrite() > static_cast<qint64>(config_.maxUnsentBytes)) {
        socket->abort();
        drop(socket);
        return;
    }
    socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void DataServer::drop(QTcpSocket* socket) {
    if (conns_.erase(socket) == 0) return;
    socket->disconnect(this);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    // Let queued bytes go out, but do not wait for a peer that never reads.
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    socket->disconnectFromHost();
}

void DataServer::pushDraw(const QString& issue, const QString& number) {
    const std::string frame = DataSession::drawPushFrame({issue.toStdString(), number.toStdString()});
    std::vector<QTcpSocket*> targets;
    for (const auto& [socket, conn] : conns_)
        if (conn.session->loggedIn()) targets.push_back(socket);
    for (QTcpSocket* s : targets)
        if (conns_.count(s)) send(s, frame);
}

}  // namespace cf::service
