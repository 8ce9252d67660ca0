#include "service/HttpFront.h"

#include "webapi/ParamCipher.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <QRegularExpression>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>

namespace cf::service {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;

constexpr const char* kText = "text/plain; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";
// After the last response the front still reads (and drops) what the peer
// sends, for this long and this much at most, so that the peer sees the
// response and not a reset.
constexpr std::int64_t kLingerMs = 1000;
constexpr std::size_t kLingerBytes = 1024 * 1024;
constexpr int kSocketReceiveBuffer = 64 * 1024;
// After accept fails for lack of descriptors or memory the front waits
// this long before it tries again, instead of failing in a loop.
constexpr std::int64_t kAcceptPauseMs = 500;
constexpr std::int64_t kNoteEveryMs = 10 * 1000;
constexpr std::string_view kBusy =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\nRetry-After: 5\r\n\r\n";

const std::string kUpdatePage =
    "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\">"
    "<title>乘风彩票趋势分析 — 更新说明</title></head>\n<body>\n<h1>乘风彩票趋势分析 — 更新说明</h1>\n"
    "<p>新版本会在程序启动时自动检测并下载，无需另行安装。</p>\n</body>\n</html>\n";
const std::string kSupportPage =
    "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head><meta charset=\"utf-8\">"
    "<title>乘风彩票趋势分析 — 意见建议</title></head>\n<body>\n<h1>乘风彩票趋势分析 — 意见建议</h1>\n"
    "<p>欢迎提出意见和建议，请与本服务的管理员联系。</p>\n</body>\n</html>\n";

std::chrono::milliseconds ms(std::int64_t v) {
    return std::chrono::milliseconds(v);
}

bool outOfResources(const beast::error_code& ec) {
    if (ec.category() != boost::system::system_category()) return false;
    const int e = ec.value();
    return e == EMFILE || e == ENFILE || e == ENOBUFS || e == ENOMEM;
}

// What a request is answered with.
struct Answer {
    http::status status = http::status::ok;
    std::string contentType = kText;
    std::string body;
    const Download* download = nullptr;  // the body is this archive
    // A login or a registration: the reply is made on a worker thread (it
    // hashes a password), and the body is its encrypted object.
    std::function<WebReply()> later{};
};

class Session;

}  // namespace

struct HttpFront::Impl {
    Impl(WebApi& a, std::string key, std::vector<Download> d, HttpLimits l)
        : api(a),
          paramKey(std::move(key)),
          downloads(std::move(d)),
          limits(l),
          logins(TokenBuckets::perMinute(l.loginsPerMinute)),
          registrations(TokenBuckets::perMinute(l.registrationsPerMinute)) {}

    void accept();
    void onAccept(const beast::error_code& ec, tcp::socket socket);
    Answer answer(const Request& req, const std::string& peer);
    std::string baseUrl(const Request& req) const;
    std::string apiReply(const WebReply& reply) const { return webapi::encodeReply(reply.json(), paramKey); }
    void note(const char* what);

    WebApi& api;
    std::string paramKey;
    std::vector<Download> downloads;
    HttpLimits limits;
    std::string fallbackHost = "127.0.0.1";
    TokenBuckets logins, registrations;
    std::size_t connections = 0;
    std::map<asio::ip::address, std::size_t> perAddress;
    std::atomic<std::int64_t> lastNote{-1};
    // Password hashes are worked out here, on every core, while the event
    // loop goes on serving the other connections.
    asio::thread_pool hashers{std::max(2u, std::thread::hardware_concurrency())};

    // Sessions hold on to the counters above, so the event loop, which owns
    // them, is declared after them and goes first.
    std::optional<asio::io_context> ioc{std::in_place, 1};
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> acceptPause;
    std::thread thread;
};

namespace {

// One connection: read a request within the deadline, answer, and again
// while the peer keeps the connection.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(HttpFront::Impl& front, tcp::socket socket, asio::ip::address peer)
        : front_(front),
          stream_(std::move(socket)),
          peer_(std::move(peer)),
          peerText_(peer_.to_string()),
          buffer_(front.limits.maxHeaderBytes + 4096) {
        ++front_.connections;
        ++front_.perAddress[peer_];
    }
    ~Session() {
        --front_.connections;
        const auto it = front_.perAddress.find(peer_);
        if (it != front_.perAddress.end() && --it->second == 0) front_.perAddress.erase(it);
    }

    void readRequest() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(front_.limits.maxHeaderBytes));
        parser_->body_limit(front_.limits.maxBodyBytes);
        stream_.expires_after(ms(front_.limits.requestTimeoutMs));
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

private:
    void onRead(const beast::error_code& ec) {
        if (ec == http::error::header_limit || (ec == http::error::buffer_overflow && !parser_->is_header_done()))
            return refuse(http::status::request_header_fields_too_large);
        if (ec == http::error::body_limit || ec == http::error::buffer_overflow)
            return refuse(http::status::payload_too_large);
        if (ec && ec.category() == http::make_error_code(http::error::bad_target).category() &&
            ec != http::error::end_of_stream && ec != http::error::partial_message)
            return refuse(http::status::bad_request);  // not HTTP
        if (ec) return;                                // closed, timed out or reset: the socket closes with the session
        const Request req = parser_->release();
        const bool keep = req.version() >= 11 && req.keep_alive();
        Answer a = front_.answer(req, peerText_);
        if (a.later) {
            // Made on a worker; written back here, on the loop's thread.
            const unsigned version = req.version();
            asio::post(front_.hashers, [self = shared_from_this(), job = std::move(a.later), version, keep]() mutable {
                std::string body = self->front_.apiReply(job());
                auto loop = self->stream_.get_executor();
                asio::post(loop, [self = std::move(self), body = std::move(body), version, keep]() mutable {
                    http::response<http::string_body> res(http::status::ok, version);
                    res.set(http::field::content_type, kText);
                    res.body() = std::move(body);
                    self->write(std::move(res), keep);
                });
            });
            return;
        }
        if (a.download) {
            http::response<http::span_body<const char>> res(a.status, req.version());
            res.set(http::field::content_type, "application/zip");
            res.body() = beast::span<const char>(a.download->bytes.data(), a.download->bytes.size());
            write(std::move(res), keep);
        } else {
            http::response<http::string_body> res(a.status, req.version());
            res.set(http::field::content_type, a.contentType);
            res.body() = std::move(a.body);
            write(std::move(res), keep);
        }
    }

    void refuse(http::status status) {
        http::response<http::string_body> res(status, 11);
        res.set(http::field::content_type, kText);
        res.body() = std::string(http::obsolete_reason(status)) + "\n";
        write(std::move(res), false);
    }

    template <class Body>
    void write(http::response<Body>&& response, bool keep) {
        auto res = std::make_shared<http::response<Body>>(std::move(response));
        res->keep_alive(keep);
        res->prepare_payload();
        stream_.expires_after(ms(front_.limits.writeTimeoutMs));
        http::async_write(stream_, *res, [self = shared_from_this(), res, keep](beast::error_code ec, std::size_t) {
            if (ec) return;
            if (keep)
                self->readRequest();
            else
                self->linger();
        });
    }

    // Ends the connection after the last response: no more is sent, what
    // the peer still sends is read and dropped until it closes or the
    // linger time is over.
    void linger() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(ms(kLingerMs));
        drain();
    }
    void drain() {
        stream_.async_read_some(asio::buffer(discard_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                                    self->drained_ += n;
                                    if (!ec && self->drained_ < kLingerBytes) self->drain();
                                });
    }

    HttpFront::Impl& front_;
    beast::tcp_stream stream_;
    asio::ip::address peer_;
    std::string peerText_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    char discard_[4096];
    std::size_t drained_ = 0;
};

}  // namespace

void HttpFront::Impl::note(const char* what) {
    const std::int64_t now = WebApi::steadyMs();
    std::int64_t last = lastNote;
    if ((last >= 0 && now - last < kNoteEveryMs) || !lastNote.compare_exchange_strong(last, now)) return;
    std::fprintf(stderr, "chengfeng-service: web API: %s\n", what);
}

void HttpFront::Impl::accept() {
    acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) { onAccept(ec, std::move(socket)); });
}

void HttpFront::Impl::onAccept(const beast::error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted) return;
    if (outOfResources(ec)) {
        note("out of descriptors, pausing accept");
        acceptPause->expires_after(ms(kAcceptPauseMs));
        acceptPause->async_wait([this](beast::error_code e) {
            if (!e) accept();
        });
        return;
    }
    if (!ec) {
        beast::error_code peerError;
        const tcp::endpoint peer = socket.remote_endpoint(peerError);
        if (!peerError) {
            const auto it = perAddress.find(peer.address());
            if (connections >= limits.maxConnections ||
                (it != perAddress.end() && it->second >= limits.maxConnectionsPerAddress)) {
                note("connection limit reached, refusing connections");
                // Said once, without waiting for the peer; then closed.
                beast::error_code ignored;
                socket.non_blocking(true, ignored);
                socket.write_some(asio::buffer(kBusy.data(), kBusy.size()), ignored);
                socket.close(ignored);
            } else {
                std::make_shared<Session>(*this, std::move(socket), peer.address())->readRequest();
            }
        }
    }
    accept();
}

std::string HttpFront::Impl::baseUrl(const Request& req) const {
    // The client fetches the archive from the host it reached us by.
    static const QRegularExpression hostForm(
        QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
    const auto field = req[http::field::host];
    const QString host = QString::fromLatin1(field.data(), static_cast<qsizetype>(field.size())).trimmed();
    return "http://" + (hostForm.match(host).hasMatch() ? host.toStdString() : fallbackHost) + "/";
}

Answer HttpFront::Impl::answer(const Request& req, const std::string& peer) {
    if (req.method() != http::verb::get) return {http::status::method_not_allowed, kText, "GET only\n"};
    const auto target = req.target();
    const QUrl url(QString::fromLatin1(target.data(), static_cast<qsizetype>(target.size())));
    const QString path = url.path();
    const QString lower = path.toLower();
    const std::string rp = QUrlQuery(url).queryItemValue(QStringLiteral("Rp"), QUrl::FullyDecoded).toStdString();

    // Decrypts Rp; nothing when it is not the cipher's hexadecimal text.
    auto params = [&]() -> std::optional<std::string> {
        try {
            return webapi::decryptReply(rp, paramKey);
        } catch (const webapi::CipherError&) {
            return std::nullopt;
        }
    };

    if (lower == QLatin1String("/api/softapi/login")) return {http::status::ok, "application/json", "\"OK\""};
    if (lower == QLatin1String("/api/softapi/getserver")) return {http::status::ok, kText, apiReply(api.getServer())};
    // Logins and registrations are limited per address; a parameter that
    // cannot be read is no attempt and costs nothing. An attempt beyond the
    // limit gets the endpoint's own reply that the client shows (try again
    // later), not an HTTP error it would have nothing to say about.
    if (lower == QLatin1String("/api/softapi/serverdata")) {
        const auto p = params();
        if (!p) return {http::status::ok, kText, apiReply(WebApi::serverDataMalformed())};
        if (const auto wait = logins.take(peer, WebApi::steadyMs())) {
            note("logins held back (an address over its rate, or a name after failed logins)");
            return {http::status::ok, kText, apiReply(WebApi::serverDataThrottled(wait))};
        }
        Answer a;
        a.later = [this, p = *p] {
            try {
                const WebReply r = api.serverData(p);
                if (r.retryAfter > 0) note("logins held back (an address over its rate, or a name after failed logins)");
                return r;
            } catch (const std::exception& e) {
                // The store failed: the client is told to log in again.
                std::fprintf(stderr, "chengfeng-service: web API: login not checked: %s\n", e.what());
                return WebApi::serverDataThrottled(1000);
            }
        };
        return a;
    }
    if (lower == QLatin1String("/api/softapi/userlogin")) {
        const auto p = params();
        if (!p) return {http::status::ok, kText, apiReply(WebApi::userLoginMalformed())};
        if (const auto wait = registrations.take(peer, WebApi::steadyMs())) {
            note("registrations of an address over its rate held back");
            return {http::status::ok, kText, apiReply(WebApi::userLoginThrottled(wait))};
        }
        Answer a;
        a.later = [this, p = *p] {
            try {
                return api.userLogin(p);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "chengfeng-service: web API: registration not stored: %s\n", e.what());
                return WebReply{-3, {}, std::nullopt};
            }
        };
        return a;
    }
    if (lower == QLatin1String("/api/softapi/update")) {
        const auto p = params();
        return {http::status::ok, kText, apiReply(p ? api.update(*p, baseUrl(req)) : WebApi::updateMalformed())};
    }
    if (path == QLatin1String(kUpdatePagePath)) return {http::status::ok, kHtml, kUpdatePage};
    if (path == QLatin1String(kSupportPagePath) || path == QLatin1String(kSupportPagePath) + QLatin1Char('/'))
        return {http::status::ok, kHtml, kSupportPage};
    for (const Download& d : downloads)
        if (path.toStdString() == d.path) return {http::status::ok, {}, {}, &d};
    return {http::status::not_found, kText, "not found\n"};
}

HttpFront::HttpFront(WebApi& api, std::string paramKey, std::vector<Download> downloads, HttpLimits limits)
    : d_(std::make_unique<Impl>(api, std::move(paramKey), std::move(downloads), limits)) {}

HttpFront::~HttpFront() {
    stop();
    // Closing the loop frees the sessions it still holds, while the
    // counters they update are there.
    d_->acceptPause.reset();
    d_->acceptor.reset();
    d_->ioc.reset();
}

void HttpFront::setFallbackHost(const std::string& hostPort) {
    d_->fallbackHost = hostPort;
}

std::uint16_t HttpFront::listen(const std::string& address, std::uint16_t port, std::string& error) {
    beast::error_code ec;
    const auto ip = asio::ip::make_address(address, ec);
    if (ec) {
        error = "not an IP address: " + address;
        return 0;
    }
    tcp::acceptor acceptor(*d_->ioc);
    const tcp::endpoint endpoint(ip, port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    // Requests are small: the kernel need not hold megabytes of one peer's
    // bytes either (accepted connections take this size over).
    if (!ec) acceptor.set_option(asio::socket_base::receive_buffer_size(kSocketReceiveBuffer), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = ec.message();
        return 0;
    }
    const std::uint16_t bound = acceptor.local_endpoint().port();
    d_->acceptor.emplace(std::move(acceptor));
    d_->acceptPause.emplace(*d_->ioc);
    return bound;
}

void HttpFront::start() {
    if (!d_->acceptor || d_->thread.joinable()) return;
    d_->accept();
    d_->thread = std::thread([this] { d_->ioc->run(); });
}

void HttpFront::stop() {
    if (!d_->thread.joinable()) return;
    d_->ioc->stop();
    d_->thread.join();
    // Logins under way end; their replies go nowhere.
    d_->hashers.join();
}

}  // namespace cf::service
