// bench_service_load: the capacity of chengfeng-service, measured from the
// outside the way clients load it.
//
//   bench_service_load [--sessions N] [--draws K] [--login-seconds S]
//                      [--service PATH] [--db postgresql://... --instances I] [--keep]
//
// It starts the service (beside itself unless --service names it) with its
// default limits on a store of its own, in a temporary directory (or I
// instances on the PostgreSQL database --db names, the sessions shared out
// over them), and then:
//
//  1. logs N sessions in to the data service, as the client does after a
//     web login, each from a loopback address shared by at most 20 (the
//     default per-address login rate lets 20 in at once), and keeps them
//     alive with a heartbeat every 5 seconds;
//  2. reads the service's resident memory before and with the sessions
//     held, idle, and gives the difference per session;
//  3. stores K draws into the service's store, one every two seconds, as
//     `chengfeng-service draw add` does, and times each from the moment
//     its transaction is committed to its arrival at every session
//     (p50, p99, max over all arrivals);
//  4. runs full web logins (GetServer once, then ServerData with status 1,
//     whose password is hashed every time) from 1, 4 and 16 threads at
//     once for S seconds each, with the sessions still held, each thread
//     on keep-alive connections, moving to a fresh loopback address every
//     20 logins (the default per-address login rate), and counts the
//     logins that succeed per second.
//
// It prints a table in Markdown. Run it as root (or with a descriptor limit
// above 2 N): both it and the service hold N sockets.

#include "history/Timetable.h"
#include "net/FrameCodec.h"
#include "net/MsgCodec.h"
#include "service/DrawIntake.h"
#include "service/Store.h"
#include "webapi/ParamCipher.h"
#include "webapi/Secrets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kUser = "loadtest";
constexpr const char* kPassword = "load12345";
constexpr int kPerAddress = 20;
constexpr std::int64_t kHeartbeatMs = 5000;

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}
double nowUs() {
    return std::chrono::duration<double, std::micro>(Clock::now().time_since_epoch()).count();
}

std::vector<pid_t> g_services;  // stopped on the way out, whatever the way

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "bench_service_load: %s\n", why.c_str());
    for (pid_t p : g_services) ::kill(p, SIGTERM);
    std::exit(1);
}

// The i-th loopback source address of a range: 127.<range>.x.y, never .0.
in_addr_t loopbackAddress(int range, int i) {
    const int x = i / 254, y = i % 254 + 1;
    return htonl((127u << 24) | (static_cast<unsigned>(range) << 16) | (static_cast<unsigned>(x) << 8) |
                 static_cast<unsigned>(y));
}

int connectFrom(in_addr_t source, int port, bool blocking) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) die(std::string("socket: ") + std::strerror(errno));
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in src{};
    src.sin_family = AF_INET;
    src.sin_addr.s_addr = source;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0)
        die(std::string("bind: ") + std::strerror(errno));
    sockaddr_in dst{};
    dst.sin_family = AF_INET;
    dst.sin_port = htons(static_cast<std::uint16_t>(port));
    dst.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string& bytes) {
    std::size_t off = 0;
    while (off < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += static_cast<std::size_t>(n);
    }
    return true;
}

// ---------------------------------------------------------------- service

struct Service {
    pid_t pid = -1;
    int httpPort = 0, dataPort = 0;
    fs::path log;

    std::int64_t rssKiB() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
        return -1;
    }

    void start(const std::string& program, const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0) die("pipe");
        pid = ::fork();
        if (pid < 0) die("fork");
        if (pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) ::dup2(fd, STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            _exit(127);
        }
        ::close(out[1]);
        g_services.push_back(pid);
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        if (std::sscanf(line.c_str(), "listening http=127.0.0.1:%d data=127.0.0.1:%d", &httpPort, &dataPort) != 2)
            die("the service did not start (" + line + "); see " + log.string());
    }

    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        g_services.erase(std::remove(g_services.begin(), g_services.end(), pid), g_services.end());
        pid = -1;
    }
};

int runToEnd(const std::string& program, const std::vector<std::string>& args) {
    const pid_t p = ::fork();
    if (p == 0) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    ::waitpid(p, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---------------------------------------------------------------- HTTP

// One GET on a kept connection; the body, or nothing when the connection
// failed (the caller opens another).
std::optional<std::string> httpGet(int fd, const std::string& target) {
    if (!sendAll(fd, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return std::nullopt;
    std::string buf;
    char chunk[8192];
    std::size_t headerEnd = std::string::npos, length = 0;
    while (true) {
        if (headerEnd == std::string::npos) {
            headerEnd = buf.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                std::string head = buf.substr(0, headerEnd);
                std::transform(head.begin(), head.end(), head.begin(), ::tolower);
                const std::size_t cl = head.find("content-length:");
                if (cl == std::string::npos) return std::nullopt;
                length = std::strtoull(head.c_str() + cl + 15, nullptr, 10);
                headerEnd += 4;
            }
        }
        if (headerEnd != std::string::npos && buf.size() >= headerEnd + length) return buf.substr(headerEnd, length);
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        buf.append(chunk, static_cast<std::size_t>(n));
    }
}

const std::string kKey(cf::secrets::kDefaultWebApiKey);

std::string serverStamp(int port) {
    const int fd = connectFrom(htonl(INADDR_LOOPBACK), port, true);
    const auto body = httpGet(fd, "/api/SoftApi/GetServer");
    ::close(fd);
    if (!body) die("GetServer failed");
    return cf::webapi::decodeReply(*body, kKey).data;
}

// ---------------------------------------------------------------- sessions

struct Session {
    int fd = -1;
    bool connected = false, loggedIn = false;
    std::int64_t lastSend = 0;
    double pushAt = -1;  // microseconds of the arrival of the draw awaited
    cf::net::FrameDecoder dec;
};

class Sessions {
public:
    Sessions(int n, int port, std::string userId, int firstAddress)
        : port_(port), userId_(std::move(userId)), firstAddress_(firstAddress), s_(n) {
        ep_ = ::epoll_create1(EPOLL_CLOEXEC);
        login_ = cf::net::encodeFrame(
            cf::net::buildLogin(kUser, userId_, std::string(cf::secrets::kDefaultAccessWord)));
        heartbeat_ = cf::net::encodeFrame(cf::net::buildHeartbeat());
    }

    // Connects and logs in every session; false when some failed.
    bool open(int timeoutMs) {
        const std::int64_t until = nowMs() + timeoutMs;
        std::size_t next = 0;
        while (loggedIn_ < static_cast<int>(s_.size()) && nowMs() < until) {
            // At most 512 connections under way at once.
            while (next < s_.size() && pending_ < 512) {
                Session& x = s_[next];
                x.fd = connectFrom(loopbackAddress(1, firstAddress_ + static_cast<int>(next) / kPerAddress), port_,
                                   false);
                if (x.fd < 0) die(std::string("connect: ") + std::strerror(errno));
                epoll_event ev{};
                ev.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
                ev.data.u64 = next;
                ::epoll_ctl(ep_, EPOLL_CTL_ADD, x.fd, &ev);
                ++pending_;
                ++next;
            }
            poll(50, "");
        }
        return loggedIn_ == static_cast<int>(s_.size());
    }

    // Serves the sessions for ms (heartbeats, replies); with an awaited
    // draw text, notes its arrival at each session.
    void serve(int ms, const std::string& awaited = {}) {
        const std::int64_t until = nowMs() + ms;
        while (nowMs() < until) {
            poll(20, awaited);
            if (!awaited.empty() && arrived_ == loggedIn_) return;
        }
    }

    // Arrival times of the awaited draw, µs after t0; the sessions it missed.
    std::vector<double> arrivals(double t0, int& missed) {
        std::vector<double> out;
        missed = 0;
        for (Session& x : s_) {
            if (!x.loggedIn) continue;
            if (x.pushAt < 0)
                ++missed;
            else
                out.push_back(x.pushAt - t0);
            x.pushAt = -1;
        }
        arrived_ = 0;
        return out;
    }

    int loggedIn() const { return loggedIn_; }
    bool allArrived() const { return arrived_ >= loggedIn_; }
    int closed() const { return closed_; }

    void closeAll() {
        for (Session& x : s_)
            if (x.fd >= 0) ::close(x.fd);
        s_.clear();
    }

private:
    void poll(int ms, const std::string& awaited) {
        epoll_event evs[512];
        const int n = ::epoll_wait(ep_, evs, 512, ms);
        const double at = nowUs();
        for (int i = 0; i < n; ++i) {
            Session& x = s_[evs[i].data.u64];
            if (x.fd < 0) continue;
            if (!x.connected && (evs[i].events & (EPOLLOUT | EPOLLERR))) {
                int err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(x.fd, SOL_SOCKET, SO_ERROR, &err, &len);
                if (err != 0) die(std::string("connect: ") + std::strerror(err));
                x.connected = true;
                epoll_event ev{};
                ev.events = EPOLLIN | EPOLLRDHUP;
                ev.data.u64 = evs[i].data.u64;
                ::epoll_ctl(ep_, EPOLL_CTL_MOD, x.fd, &ev);
                sendAll(x.fd, login_);
                x.lastSend = nowMs();
            }
            if (evs[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) read(x, at, awaited);
        }
        // Heartbeats, as the client sends them: after 5 s without a send.
        const std::int64_t now = nowMs();
        if (now - lastSweep_ >= 100) {
            lastSweep_ = now;
            for (Session& x : s_)
                if (x.loggedIn && now - x.lastSend >= kHeartbeatMs) {
                    sendAll(x.fd, heartbeat_);
                    x.lastSend = now;
                }
        }
    }

    void read(Session& x, double at, const std::string& awaited) {
        char buf[4096];
        while (true) {
            const ssize_t n = ::recv(x.fd, buf, sizeof buf, 0);
            if (n > 0) {
                x.dec.feed(std::string_view(buf, static_cast<std::size_t>(n)), [&](std::string_view payload) {
                    const auto m = cf::net::MsgReader::parse(payload);
                    if (!m) return;
                    if (m->cmdIndex() == cf::net::kCmdLogin) {
                        if (cf::net::readLoginReply(*m).code == 0 && !x.loggedIn) {
                            x.loggedIn = true;
                            ++loggedIn_;
                            --pending_;
                        } else if (!x.loggedIn) {
                            die("a data login was refused");
                        }
                    } else if (m->cmdIndex() == cf::net::kCmdDrawPush && !awaited.empty() &&
                               cf::net::readDrawPush(*m) == awaited && x.pushAt < 0) {
                        x.pushAt = at;
                        ++arrived_;
                    }
                });
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n < 0 && errno == EINTR) continue;
            // Closed by the service.
            ::close(x.fd);
            x.fd = -1;
            ++closed_;
            if (x.loggedIn) --loggedIn_;
            return;
        }
    }

    int port_;
    std::string userId_;
    int firstAddress_;
    std::vector<Session> s_;
    int ep_ = -1;
    int pending_ = 0, loggedIn_ = 0, arrived_ = 0, closed_ = 0;
    std::int64_t lastSweep_ = 0;
    std::string login_, heartbeat_;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// ---------------------------------------------------------------- workers

// The sessions are held by worker processes, so that no process of this
// program needs more descriptors than a process may have. A worker logs
// its share in, reports, then serves them until told to stop; told that a
// draw text is on its way, it reports the arrival time of that push at each
// of its sessions.
//   parent -> worker:  "A <draw text>" await a draw; "Q" stop
//   worker -> parent:  "R <sessions logged in>"; "D <missed> <n> <µs>..."; "C <closed> <held>"
[[noreturn]] void runWorker(int n, int port, const std::string& userId, int firstAddress, int cmdFd, FILE* res) {
    Sessions load(n, port, userId, firstAddress);
    load.open(120000);
    std::fprintf(res, "R %d\n", load.loggedIn());
    std::fflush(res);
    ::fcntl(cmdFd, F_SETFL, O_NONBLOCK);
    std::string cmds, awaited;
    std::int64_t since = 0;
    while (true) {
        load.serve(50, awaited);
        if (!awaited.empty() && (load.allArrived() || nowMs() - since > 10000)) {
            int missed = 0;
            const auto a = load.arrivals(0, missed);
            std::fprintf(res, "D %d %zu", missed, a.size());
            for (double v : a) std::fprintf(res, " %.0f", v);
            std::fprintf(res, "\n");
            std::fflush(res);
            awaited.clear();
        }
        char buf[256];
        const ssize_t r = ::read(cmdFd, buf, sizeof buf);
        if (r == 0) _exit(0);  // the parent is gone
        if (r > 0) cmds.append(buf, static_cast<std::size_t>(r));
        for (std::size_t nl; (nl = cmds.find('\n')) != std::string::npos;) {
            const std::string c = cmds.substr(0, nl);
            cmds.erase(0, nl + 1);
            if (c.rfind("A ", 0) == 0) {
                awaited = c.substr(2);
                since = nowMs();
            } else if (c == "Q") {
                std::fprintf(res, "C %d %d\n", load.closed(), load.loggedIn());
                std::fflush(res);
                load.closeAll();
                _exit(0);
            }
        }
    }
}

struct Worker {
    pid_t pid = -1;
    int cmd = -1;
    FILE* res = nullptr;

    void say(const std::string& line) const {
        const std::string text = line + "\n";
        if (::write(cmd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) die("a worker is gone");
    }
    std::string hear() const {
        char* line = nullptr;
        std::size_t cap = 0;
        const ssize_t n = ::getline(&line, &cap, res);
        std::string out = n > 0 ? std::string(line, static_cast<std::size_t>(n)) : std::string();
        std::free(line);
        return out;
    }
};

// ---------------------------------------------------------------- logins

double loginsPerSecond(const std::vector<int>& ports, int threads, int seconds, const std::string& request,
                       std::atomic<int>& nextAddr) {
    std::atomic<long> ok{0}, failed{0};
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, port = ports[static_cast<std::size_t>(t) % ports.size()]] {
            int fd = -1, used = 0;
            while (Clock::now() < until) {
                if (fd < 0 || used == kPerAddress) {
                    if (fd >= 0) ::close(fd);
                    fd = connectFrom(loopbackAddress(2, nextAddr++), port, true);
                    used = 0;
                    if (fd < 0) continue;
                }
                ++used;
                const auto body = httpGet(fd, request);
                if (!body) {
                    ::close(fd);
                    fd = -1;
                    ++failed;
                    continue;
                }
                if (cf::webapi::decodeReply(*body, kKey).code == 1)
                    ++ok;
                else
                    ++failed;
            }
            if (fd >= 0) ::close(fd);
        });
    for (std::thread& t : pool) t.join();
    if (failed > 0) std::fprintf(stderr, "bench_service_load: %ld logins refused or failed\n", failed.load());
    return static_cast<double>(ok) / seconds;
}

void raiseDescriptors(rlim_t want) {
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    if (lim.rlim_cur >= want) return;
    lim.rlim_cur = want;
    if (lim.rlim_max < want) lim.rlim_max = want;
    if (::setrlimit(RLIMIT_NOFILE, &lim) == 0) return;
    // Without the privilege only the soft limit goes up, to the hard one.
    ::getrlimit(RLIMIT_NOFILE, &lim);
    lim.rlim_cur = lim.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &lim);
}

}  // namespace

int main(int argc, char** argv) {
    int sessions = 20000, draws = 5, loginSeconds = 5, instances = 1;
    std::string database;
    bool keep = false;
    fs::path service = fs::canonical("/proc/self/exe").parent_path() / "chengfeng-service";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) die(a + " needs a value");
            return argv[++i];
        };
        if (a == "--sessions")
            sessions = std::atoi(value().c_str());
        else if (a == "--draws")
            draws = std::atoi(value().c_str());
        else if (a == "--login-seconds")
            loginSeconds = std::atoi(value().c_str());
        else if (a == "--service")
            service = value();
        else if (a == "--db")
            database = value();
        else if (a == "--instances")
            instances = std::atoi(value().c_str());
        else if (a == "--keep")
            keep = true;
        else
            die("usage: bench_service_load [--sessions N] [--draws K] [--login-seconds S] [--service PATH]\n"
                "                          [--db postgresql://... --instances I] [--keep]");
    }
    if (sessions < 1 || draws < 1 || loginSeconds < 1 || instances < 1) die("counts must be positive");
    if (instances > 1 && database.empty()) die("several instances share a database: --db postgresql://...");
    ::signal(SIGPIPE, SIG_IGN);
    // The service holds every session's socket (the workers of this program
    // share them out); it inherits the limit.
    raiseDescriptors(static_cast<rlim_t>(sessions) + 4096);

    const fs::path dir = fs::temp_directory_path() / ("cf-load-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string db = database.empty() ? (dir / "load.db").string() : database;
    if (runToEnd(service, {"--db", db, "--add-user", std::string(kUser) + ":" + kPassword, "--demo-history", "100",
                           "--seed", "1", "--setup-only"}) != 0)
        die("setting up the store failed");
    std::vector<Service> services(static_cast<std::size_t>(instances));
    std::vector<int> httpPorts;
    for (std::size_t i = 0; i < services.size(); ++i) {
        services[i].log = dir / ("service-" + std::to_string(i + 1) + ".log");
        services[i].start(service, {"--db", db, "--http-port", "0", "--data-port", "0", "--draw-clock", "off"});
        httpPorts.push_back(services[i].httpPort);
    }
    const auto rssKiB = [&] {
        std::int64_t sum = 0;
        for (const Service& x : services) sum += x.rssKiB();
        return sum;
    };
    Service& svc = services.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    // One web login makes the account's data logins valid.
    const std::string stamp = serverStamp(svc.httpPort);
    const std::string loginTarget =
        "/api/SoftApi/ServerData?Rp=" +
        cf::webapi::encryptParam(cf::webapi::serverDataParams(kUser, kPassword, stamp, stamp, 1), kKey);
    std::string userId;
    {
        const int fd = connectFrom(htonl(INADDR_LOOPBACK), svc.httpPort, true);
        const auto body = httpGet(fd, loginTarget);
        ::close(fd);
        const auto r = body ? cf::webapi::readServerData(cf::webapi::decodeReply(*body, kKey), kUser)
                            : cf::webapi::ServerDataResult{};
        if (r.info.Msg != 1) die("the web login failed");
        userId = std::to_string(r.info.UserID);
    }

    const std::int64_t rssBefore = rssKiB();
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    const int perWorker = static_cast<int>(std::min<rlim_t>(10000, lim.rlim_cur - 256));
    std::vector<Worker> workers;
    const auto t0 = Clock::now();
    for (int first = 0; first < sessions; first += perWorker) {
        const int share = std::min(perWorker, sessions - first);
        int cmd[2], res[2];
        if (::pipe(cmd) != 0 || ::pipe(res) != 0) die("pipe");
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0) die("fork");
        if (pid == 0) {
            g_services.clear();
            ::close(cmd[1]);
            ::close(res[0]);
            for (const Worker& w : workers) {
                ::close(w.cmd);
                std::fclose(w.res);
            }
            // The workers share the sessions out over the instances.
            const Service& to = services[workers.size() % services.size()];
            runWorker(share, to.dataPort, userId, first / kPerAddress + 1, cmd[0], ::fdopen(res[1], "w"));
        }
        ::close(cmd[0]);
        ::close(res[1]);
        workers.push_back({pid, cmd[1], ::fdopen(res[0], "r")});
    }
    int held = 0;
    for (const Worker& w : workers) held += std::atoi(w.hear().c_str() + 2);
    const double openSecs = std::chrono::duration<double>(Clock::now() - t0).count();
    std::fprintf(stderr, "bench_service_load: %d of %d sessions logged in in %.1f s by %zu processes\n", held,
                 sessions, openSecs, workers.size());
    if (held < sessions)
        std::fprintf(stderr, "bench_service_load: the service refused the rest; see the logs in %s\n",
                     dir.c_str());
    // Idle for a heartbeat round, so every session has sent and been answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(kHeartbeatMs + 1000));
    const std::int64_t rssHeld = rssKiB();
    const int heldIdle = held;

    // Draws stored as `draw add` stores them; timed from the commit.
    std::vector<double> lat;
    int missedTotal = 0;
    {
        cf::service::Store store(db);
        std::string issue = store.newestDraw()->issue;
        for (int k = 0; k < draws; ++k) {
            issue = cf::nextIssue(issue);
            const std::string number = std::to_string(10000 + k);
            for (const Worker& w : workers) w.say("A " + issue + "," + number);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const auto taken = cf::service::takeDraws(store, {{1, issue, number}});
            const double stored = nowUs();
            if (taken.count(cf::service::Taken::Stored) != 1) die("the draw was not stored");
            for (const Worker& w : workers) {
                std::istringstream in(w.hear().substr(2));
                int missed = 0;
                std::size_t n = 0;
                in >> missed >> n;
                missedTotal += missed;
                for (double v; n > 0 && in >> v; --n) lat.push_back(v - stored);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2000));
        }
    }

    // Web logins, with the sessions held (the workers go on with heartbeats).
    std::atomic<int> nextAddr{0};
    std::vector<std::pair<int, double>> rates;
    for (int threads : {1, 4, 16})
        rates.emplace_back(threads, loginsPerSecond(httpPorts, threads, loginSeconds, loginTarget, nextAddr));
    const std::int64_t rssEnd = rssKiB();
    int closed = 0;
    held = 0;
    for (const Worker& w : workers) {
        w.say("Q");
        std::istringstream in(w.hear().substr(2));
        int c = 0, h = 0;
        in >> c >> h;
        closed += c;
        held += h;
        ::waitpid(w.pid, nullptr, 0);
    }
    for (Service& x : services) x.stop();

    const double perSession = static_cast<double>(rssHeld - rssBefore) / std::max(1, heldIdle);
    std::printf("| Measure | Result | Target |\n|---|---|---|\n");
    std::printf("| data sessions logged in and held (heartbeat every 5 s)%s | %d of %d (%d closed by the service) | %d |\n",
                instances > 1 ? (", on " + std::to_string(instances) + " instances sharing one database").c_str() : "",
                held, sessions, closed, sessions);
    std::printf("| a pushed draw, from its commit to every session: p50 / p99 / max (%d draws, %zu arrivals, %d "
                "missed) | %.0f / %.0f / %.0f ms | p99 ≤ 1000 ms |\n",
                draws, lat.size(), missedTotal, percentile(lat, 0.5) / 1000, percentile(lat, 0.99) / 1000,
                percentile(lat, 1.0) / 1000);
    std::printf("| resident memory of the service (all instances): before, with the sessions held, after the logins | %.1f / %.1f / "
                "%.1f MiB | |\n",
                rssBefore / 1024.0, rssHeld / 1024.0, rssEnd / 1024.0);
    std::printf("| resident memory per idle session | %.1f KiB | ≤ 16 KiB |\n", perSession);
    for (const auto& [threads, rate] : rates)
        // One at a time uses one core; the target is for logins at once.
        std::printf("| web logins per second (ServerData, password hash), %d at once | %.0f | %s |\n", threads, rate,
                    threads > 1 ? "≥ 600" : "");
    if (!keep)
        fs::remove_all(dir);
    else
        std::fprintf(stderr, "bench_service_load: kept %s\n", dir.c_str());
    return 0;
}
