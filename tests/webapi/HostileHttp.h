#pragma once
// A web server on loopback that runs on a thread of its own, so that what it
// sends (endless bodies, a byte now and then) never blocks the test's main
// thread. Every connection reads the request's header and then runs the
// script with a sender; the script's end closes the connection.

#include <QString>

#include "SocketCompat.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cf::test {

class HostileHttp {
public:
    // send(bytes): false once the client has gone (or the server stops).
    using Send = std::function<bool(const std::string&)>;
    using Script = std::function<void(const std::string& request, const Send& send)>;

    explicit HostileHttp(Script script) : m_script(std::move(script)) {
        m_listen = (int)::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 16);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_accept = std::thread([this] {
            for (;;) {
                const int fd = (int)::accept(m_listen, nullptr, nullptr);
                if (fd < 0 || m_stop) {
                    if (fd >= 0) closeSocket(fd);
                    return;
                }
                std::lock_guard lock(m_mutex);
                m_peers.push_back(fd);
                m_workers.emplace_back([this, fd] { serve(fd); });
            }
        });
    }
    ~HostileHttp() {
        m_stop = true;
        stopListening(m_listen);
        m_accept.join();
        {
            std::lock_guard lock(m_mutex);
            for (int fd : m_peers) ::shutdown(fd, SHUT_RDWR);
        }
        for (std::thread& t : m_workers) t.join();
        for (int fd : m_peers) closeSocket(fd);
        closeListening(m_listen);
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    int requests() const { return m_requests; }
    // Bytes the scripts managed to send, all connections together.
    long long sentBytes() const { return m_sent; }

private:
    void serve(int fd) {
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, std::size_t(n));
        }
        ++m_requests;
        m_script(request, [this, fd](const std::string& bytes) {
            std::size_t at = 0;
            while (at < bytes.size()) {
                if (m_stop) return false;
                const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
                if (n <= 0) return false;
                at += std::size_t(n);
                m_sent += n;
            }
            return !m_stop.load();
        });
        ::shutdown(fd, SHUT_WR);
    }

    Script m_script;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::atomic<long long> m_sent{0};
    std::mutex m_mutex;
    std::vector<int> m_peers;
    std::vector<std::thread> m_workers;
    std::thread m_accept;
};

}  // namespace cf::test
