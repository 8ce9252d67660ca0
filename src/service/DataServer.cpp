#include "service/DataServer.h"

#include "service/DrawSource.h"

#include <QSocketNotifier>
#include <QTcpSocket>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace cf::service {
namespace {

constexpr qint64 kReadChunk = 64 * 1024;
// After accept fails for lack of descriptors or memory the server waits
// this long before it tries again, instead of failing in a loop.
constexpr int kAcceptPauseMs = 500;
constexpr qint64 kNoteEveryMs = 10 * 1000;
// Connections taken in one go before other work gets its turn.
constexpr int kAcceptsPerWake = 64;

}  // namespace

DataServer::DataServer(Store& store, DataConfig config, QObject* parent)
    : QObject(parent),
      store_(store),
      config_(std::move(config)),
      acceptPause_(this),
      sweep_(this),
      logins_(TokenBuckets::perMinute(config_.loginsPerMinute)) {
    acceptPause_.setSingleShot(true);
    acceptPause_.setInterval(kAcceptPauseMs);
    connect(&acceptPause_, &QTimer::timeout, this, [this] {
        if (acceptable_) acceptable_->setEnabled(true);
    });
    connect(&sweep_, &QTimer::timeout, this, &DataServer::sweep);
    clock_.start();
}

DataServer::~DataServer() {
    for (auto& [socket, conn] : conns_) socket->disconnect(this);
    if (listenFd_ >= 0) ::close(listenFd_);
}

bool DataServer::listen(const QHostAddress& address, quint16 port) {
    sockaddr_storage addr{};
    socklen_t len = 0;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* a = reinterpret_cast<sockaddr_in*>(&addr);
        a->sin_family = AF_INET;
        a->sin_port = htons(port);
        a->sin_addr.s_addr = htonl(address.toIPv4Address());
        len = sizeof *a;
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        const Q_IPV6ADDR ip = address.toIPv6Address();
        std::memcpy(&a->sin6_addr, &ip, sizeof ip);
        len = sizeof *a;
    } else {
        error_ = QStringLiteral("not an IP address: ") + address.toString();
        return false;
    }
    const int fd = ::socket(addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    listenFd_ = fd;
    port_ = ntohs(addr.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&addr)->sin_port
                                            : reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    acceptable_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(acceptable_, &QSocketNotifier::activated, this, &DataServer::onAcceptable);
    // Deadlines are checked a few times within the shortest of them.
    const qint64 shortest = std::min({config_.idleTimeoutMs, config_.loginTimeoutMs, config_.frameTimeoutMs});
    sweep_.start(static_cast<int>(std::clamp<qint64>(shortest / 5, 50, 1000)));
    return true;
}

void DataServer::note(const char* what) {
    const qint64 now = clock_.elapsed();
    if (lastNote_ >= 0 && now - lastNote_ < kNoteEveryMs) return;
    lastNote_ = now;
    std::fprintf(stderr, "chengfeng-service: data service: %s\n", what);
}

void DataServer::onAcceptable() {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
            // Out of descriptors or memory (or worse): the waiting connection
            // would only fail again at once, so accept rests for a moment.
            note(errno == EMFILE || errno == ENFILE ? "out of descriptors, pausing accept"
                                                    : "accept failed, pausing accept");
            acceptable_->setEnabled(false);
            acceptPause_.start();
            return;
        }
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        take(socket);
    }
}

void DataServer::take(QTcpSocket* socket) {
    const QString address = socket->peerAddress().toString();
    if (conns_.size() >= config_.maxConnections || perAddress_.value(address) >= config_.maxConnectionsPerAddress) {
        note("connection limit reached, refusing connections");
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->setReadBufferSize(kReadChunk);
    Conn c;
    c.session = std::make_unique<DataSession>(store_, config_, &utcNowSeconds);
    c.session->setLoginGate([this, address] {
        if (logins_.take(address.toStdString(), clock_.elapsed()) == 0) return true;
        note("login rate of an address reached, closing its connection");
        return false;
    });
    c.address = address;
    c.lastRead = clock_.elapsed();
    c.loginBy = c.lastRead + config_.loginTimeoutMs;
    conns_.emplace(socket, std::move(c));
    ++perAddress_[address];
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
    if (socket->bytesAvailable() > 0) onReadyRead(socket);
}

void DataServer::onReadyRead(QTcpSocket* socket) {
    auto it = conns_.find(socket);
    if (it == conns_.end()) return;
    Conn& c = it->second;
    const qint64 now = clock_.elapsed();
    const std::uint64_t framesBefore = c.session->frames();
    std::string out;
    bool keep = true;
    while (keep && socket->bytesAvailable() > 0) {
        const QByteArray chunk = socket->read(kReadChunk);
        if (chunk.isEmpty()) break;
        c.lastRead = now;
        keep = c.session->receive(std::string_view(chunk.constData(), static_cast<std::size_t>(chunk.size())), out);
    }

    // A frame has its deadline from the moment the one before it ended.
    const std::size_t held = c.session->bufferedBytes();
    held_ = held_ - c.held + held;
    c.held = held;
    if (held == 0)
        c.partialSince = -1;
    else if (c.partialSince < 0 || c.session->frames() != framesBefore)
        c.partialSince = now;
    // Only a connection that never sent a login runs out of time for it: a
    // refused login stays open (its peer does not log in again there) and
    // goes, like any other, after silence.
    if (c.session->loginAnswered()) c.loginBy = -1;
    // The connection whose large frame takes the total beyond the cap goes.
    const bool overCap = held > config_.smallFrameBytes && held_ > config_.maxPartialBytes;
    if (overCap) note("bytes of incomplete frames at the limit, closing the connection that asked for more");

    if (!out.empty()) send(socket, out);
    if (!keep || overCap) drop(socket);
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
    auto it = conns_.find(socket);
    if (it == conns_.end()) return;
    held_ -= it->second.held;
    const auto count = perAddress_.find(it->second.address);
    if (count != perAddress_.end() && --count.value() == 0) perAddress_.erase(count);
    conns_.erase(it);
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

void DataServer::sweep() {
    const qint64 now = clock_.elapsed();
    std::vector<QTcpSocket*> late;
    for (const auto& [socket, c] : conns_) {
        if (now - c.lastRead > config_.idleTimeoutMs || (c.loginBy >= 0 && now > c.loginBy) ||
            (c.partialSince >= 0 && now - c.partialSince > config_.frameTimeoutMs))
            late.push_back(socket);
    }
    for (QTcpSocket* s : late) {
        s->abort();
        drop(s);
    }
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
