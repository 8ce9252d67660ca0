#include "service/DataServer.h"

#include "service/DrawSource.h"
#include "service/RateLimit.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace cf::service {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

constexpr std::size_t kReadChunk = 64 * 1024;
// Chunks read from one connection before the others get their turn.
constexpr int kChunksPerWake = 16;
// After accept fails for lack of descriptors or memory the server waits
// this long before it tries again, instead of failing in a loop.
constexpr std::int64_t kAcceptPauseMs = 500;
constexpr std::int64_t kNoteEveryMs = 10 * 1000;
// A dropped connection may take this long to take what was still to send.
constexpr std::int64_t kCloseGraceMs = 5 * 1000;

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool outOfResources(const error_code& ec) {
    if (ec.category() != boost::system::system_category()) return false;
    const int e = ec.value();
    return e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM;
}

struct Conn {
    explicit Conn(tcp::socket s) : socket(std::move(s)) {}
    tcp::socket socket;
    std::unique_ptr<DataSession> session;
    asio::ip::address address;
    std::int64_t lastRead = 0;       // ms of the server clock
    std::int64_t loginBy = 0;        // deadline of the first login; -1 once one was answered
    std::int64_t partialSince = -1;  // when the incomplete frame held began; -1: none
    std::size_t held = 0;            // bytes of that frame held
    std::string pending;             // bytes the kernel did not take yet
    bool writing = false;            // waiting until the socket takes more
    std::int64_t closeBy = -1;       // dropped: the last moment to send what is pending
};
using ConnPtr = std::shared_ptr<Conn>;

}  // namespace

struct DataServer::Impl {
    Impl(Store& s, DataConfig c) : store(s), config(std::move(c)), logins(TokenBuckets::perMinute(config.loginsPerMinute)) {}

    void accept();
    void onAccept(const error_code& ec, tcp::socket socket);
    void take(tcp::socket socket);
    void waitRead(const ConnPtr& c);
    void onReadable(const ConnPtr& c);
    void send(const ConnPtr& c, std::string_view bytes);
    void waitWrite(const ConnPtr& c);
    void flush(const ConnPtr& c);
    bool forget(const ConnPtr& c);
    void drop(const ConnPtr& c);
    void abort(const ConnPtr& c);
    void sweep();
    void push(const std::string& frame);
    void note(const char* what);

    Store& store;
    DataConfig config;
    TokenBuckets logins;
    std::unordered_map<Conn*, ConnPtr> conns;    // served
    std::unordered_map<Conn*, ConnPtr> closing;  // dropped, still sending
    std::map<asio::ip::address, std::size_t> perAddress;
    std::size_t held = 0;  // sum of Conn::held
    std::int64_t lastNote = -1;
    std::array<char, kReadChunk> buffer{};
    std::uint16_t port = 0;
    std::string error;

    // Connections hold on to the loop; it goes first (see ~DataServer).
    std::optional<asio::io_context> ioc{std::in_place, 1};
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> acceptPause, sweeper;
    std::int64_t sweepEveryMs = 1000;
    std::thread thread;
};

void DataServer::Impl::note(const char* what) {
    const std::int64_t now = nowMs();
    if (lastNote >= 0 && now - lastNote < kNoteEveryMs) return;
    lastNote = now;
    std::fprintf(stderr, "chengfeng-service: data service: %s\n", what);
}

void DataServer::Impl::accept() {
    acceptor->async_accept([this](const error_code& ec, tcp::socket socket) { onAccept(ec, std::move(socket)); });
}

void DataServer::Impl::onAccept(const error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (outOfResources(ec)) {
        // The waiting connection would only fail again at once.
        note("out of descriptors, pausing accept");
        acceptPause->expires_after(std::chrono::milliseconds(kAcceptPauseMs));
        acceptPause->async_wait([this](const error_code& e) {
            if (!e) accept();
        });
        return;
    }
    if (!ec) take(std::move(socket));
    accept();
}

void DataServer::Impl::take(tcp::socket socket) {
    error_code ec;
    const tcp::endpoint peer = socket.remote_endpoint(ec);
    if (ec) return;
    const auto count = perAddress.find(peer.address());
    if (conns.size() >= config.maxConnections ||
        (count != perAddress.end() && count->second >= config.maxConnectionsPerAddress)) {
        note("connection limit reached, refusing connections");
        socket.close(ec);
        return;
    }
    socket.non_blocking(true, ec);
    auto c = std::make_shared<Conn>(std::move(socket));
    c->session = std::make_unique<DataSession>(store, config, &utcNowSeconds);
    c->session->setLoginGate([this, conn = c.get()] {
        if (logins.take(conn->address.to_string(), nowMs()) == 0) return true;
        note("login rate of an address reached, closing its connection");
        return false;
    });
    c->address = peer.address();
    c->lastRead = nowMs();
    c->loginBy = c->lastRead + config.loginTimeoutMs;
    conns.emplace(c.get(), c);
    ++perAddress[c->address];
    waitRead(c);
}

void DataServer::Impl::waitRead(const ConnPtr& c) {
    c->socket.async_wait(tcp::socket::wait_read, [this, c](const error_code& ec) {
        if (!ec && conns.count(c.get())) onReadable(c);
    });
}

void DataServer::Impl::onReadable(const ConnPtr& c) {
    Conn& x = *c;
    const std::int64_t now = nowMs();
    const std::uint64_t framesBefore = x.session->frames();
    std::string out;
    bool keep = true, ended = false;
    for (int i = 0; keep && i < kChunksPerWake; ++i) {
        error_code ec;
        const std::size_t n = x.socket.read_some(asio::buffer(buffer), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) break;
        if (ec || n == 0) {
            ended = true;  // closed or reset by the peer
            break;
        }
        x.lastRead = now;
        keep = x.session->receive(std::string_view(buffer.data(), n), out);
        if (n < buffer.size()) break;
    }

    // A frame has its deadline from the moment the one before it ended.
    const std::size_t heldNow = x.session->bufferedBytes();
    held = held - x.held + heldNow;
    x.held = heldNow;
    if (heldNow == 0)
        x.partialSince = -1;
    else if (x.partialSince < 0 || x.session->frames() != framesBefore)
        x.partialSince = now;
    // Only a connection that never sent a login runs out of time for it: a
    // refused login stays open (its peer does not log in again there) and
    // goes, like any other, after silence.
    if (x.session->loginAnswered()) x.loginBy = -1;
    // The connection whose large frame takes the total beyond the cap goes.
    const bool overCap = heldNow > config.smallFrameBytes && held > config.maxPartialBytes;
    if (overCap) note("bytes of incomplete frames at the limit, closing the connection that asked for more");
    if (!x.session->storeError().empty()) {
        const std::string what = "the store failed (" + x.session->storeError() + "), closing a connection";
        note(what.c_str());
    }

    if (!out.empty()) send(c, out);
    if (!conns.count(c.get())) return;  // dropped while sending
    if (ended || !keep || overCap)
        drop(c);
    else
        waitRead(c);
}

void DataServer::Impl::send(const ConnPtr& c, std::string_view bytes) {
    Conn& x = *c;
    // A peer that has left too much unread is dropped. The limit is checked
    // before writing, so an answer larger than the limit (a long history)
    // still goes out whole.
    if (x.pending.size() > config.maxUnsentBytes) return abort(c);
    if (x.pending.empty()) {
        error_code ec;
        const std::size_t n = x.socket.write_some(asio::buffer(bytes.data(), bytes.size()), ec);
        if (ec && ec != asio::error::would_block && ec != asio::error::try_again) return abort(c);
        bytes.remove_prefix(ec ? 0 : n);
        if (bytes.empty()) return;
    }
    x.pending.append(bytes);
    waitWrite(c);
}

void DataServer::Impl::waitWrite(const ConnPtr& c) {
    if (c->writing) return;
    c->writing = true;
    c->socket.async_wait(tcp::socket::wait_write, [this, c](const error_code& ec) {
        c->writing = false;
        if (!ec && (conns.count(c.get()) || closing.count(c.get()))) flush(c);
    });
}

void DataServer::Impl::flush(const ConnPtr& c) {
    Conn& x = *c;
    error_code ec;
    const std::size_t n = x.socket.write_some(asio::buffer(x.pending), ec);
    if (ec && ec != asio::error::would_block && ec != asio::error::try_again) return abort(c);
    x.pending.erase(0, ec ? 0 : n);
    if (!x.pending.empty()) return waitWrite(c);
    std::string().swap(x.pending);  // an idle connection keeps no buffer
    if (x.closeBy >= 0) abort(c);   // dropped, and all is sent
}

// Takes the connection out of the counts; false when it was not served.
bool DataServer::Impl::forget(const ConnPtr& c) {
    const auto it = conns.find(c.get());
    if (it == conns.end()) return false;
    held -= c->held;
    const auto count = perAddress.find(c->address);
    if (count != perAddress.end() && --count->second == 0) perAddress.erase(count);
    conns.erase(it);
    return true;
}

void DataServer::Impl::drop(const ConnPtr& c) {
    if (!forget(c)) return;
    if (c->pending.empty()) return abort(c);
    // Let what is queued go out, but do not wait for a peer that never reads.
    c->closeBy = nowMs() + kCloseGraceMs;
    closing.emplace(c.get(), c);
}

void DataServer::Impl::abort(const ConnPtr& c) {
    forget(c);
    closing.erase(c.get());
    error_code ignored;
    c->socket.close(ignored);
}

void DataServer::Impl::sweep() {
    const std::int64_t now = nowMs();
    std::vector<ConnPtr> late;
    for (const auto& [p, c] : conns) {
        if (now - c->lastRead > config.idleTimeoutMs || (c->loginBy >= 0 && now > c->loginBy) ||
            (c->partialSince >= 0 && now - c->partialSince > config.frameTimeoutMs))
            late.push_back(c);
    }
    for (const auto& [p, c] : closing)
        if (now > c->closeBy) late.push_back(c);
    for (const ConnPtr& c : late) abort(c);
    sweeper->expires_after(std::chrono::milliseconds(sweepEveryMs));
    sweeper->async_wait([this](const error_code& ec) {
        if (!ec) sweep();
    });
}

void DataServer::Impl::push(const std::string& frame) {
    std::vector<ConnPtr> targets;
    targets.reserve(conns.size());
    for (const auto& [p, c] : conns)
        if (c->session->loggedIn()) targets.push_back(c);
    for (const ConnPtr& c : targets)
        if (conns.count(c.get())) send(c, frame);
}

DataServer::DataServer(Store& store, DataConfig config) : d_(std::make_unique<Impl>(store, std::move(config))) {}

DataServer::~DataServer() {
    stop();
    // Closed sockets first, then the loop with the handlers that still hold
    // on to them.
    for (auto* set : {&d_->conns, &d_->closing})
        for (auto& [p, c] : *set) {
            error_code ignored;
            c->socket.close(ignored);
        }
    d_->conns.clear();
    d_->closing.clear();
    d_->acceptPause.reset();
    d_->sweeper.reset();
    d_->acceptor.reset();
    d_->ioc.reset();
}

bool DataServer::listen(const std::string& address, std::uint16_t port) {
    error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        d_->error = "not an IP address: " + address;
        return false;
    }
    tcp::acceptor acceptor(*d_->ioc);
    const tcp::endpoint endpoint(ip, port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        d_->error = ec.message();
        return false;
    }
    d_->port = acceptor.local_endpoint().port();
    d_->acceptor.emplace(std::move(acceptor));
    d_->acceptPause.emplace(*d_->ioc);
    d_->sweeper.emplace(*d_->ioc);
    // Deadlines are checked a few times within the shortest of them.
    const std::int64_t shortest =
        std::min({d_->config.idleTimeoutMs, d_->config.loginTimeoutMs, d_->config.frameTimeoutMs});
    d_->sweepEveryMs = std::clamp<std::int64_t>(shortest / 5, 50, 1000);
    d_->accept();
    d_->sweep();
    d_->thread = std::thread([this] { d_->ioc->run(); });
    return true;
}

std::uint16_t DataServer::port() const {
    return d_->port;
}

std::string DataServer::errorString() const {
    return d_->error;
}

void DataServer::stop() {
    if (!d_->thread.joinable()) return;
    d_->ioc->stop();
    d_->thread.join();
}

void DataServer::pushDraw(const std::string& issue, const std::string& number) {
    auto frame = std::make_shared<const std::string>(DataSession::drawPushFrame({issue, number}));
    asio::post(*d_->ioc, [d = d_.get(), frame] { d->push(*frame); });
}

}  // namespace cf::service
