#pragma once
// A data service on loopback that runs on a thread of its own, so that what
// it sends (floods of any size) never blocks the test's main thread, whose
// responsiveness is what the tests measure. It accepts one connection,
// waits for the client's first bytes (the login) and then runs the script.

#include "net/FrameCodec.h"

#include "SocketCompat.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace cf::test {

class HostileDataService {
public:
    // script(send): send(bytes) writes everything or returns false once the
    // client has gone.
    using Send = std::function<bool(const std::string&)>;
    explicit HostileDataService(std::function<void(const Send&)> script) {
        m_listen = (int)::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, script = std::move(script)] {
            const int fd = (int)::accept(m_listen, nullptr, nullptr);
            if (fd < 0) return;
            m_peer = fd;
            char buf[4096];
            if (::recv(fd, buf, sizeof buf, 0) > 0) {
                script([fd, this](const std::string& bytes) {
                    std::size_t at = 0;
                    while (at < bytes.size() && !m_stop) {
                        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
                        if (n <= 0) return false;
                        at += std::size_t(n);
                    }
                    return !m_stop.load();
                });
            }
            finished = true;
        });
    }
    ~HostileDataService() {
        m_stop = true;
        stopListening(m_listen);
        if (m_peer >= 0) ::shutdown(m_peer, SHUT_RDWR);
        m_thread.join();
        if (m_peer >= 0) closeSocket(m_peer);
        closeListening(m_listen);
    }
    quint16 port() const { return m_port; }
    std::atomic<bool> finished{false};

private:
    int m_listen = -1;
    std::atomic<int> m_peer{-1};
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace cf::test
