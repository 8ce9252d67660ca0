/*
 * Turns SIGTERM, SIGINT and SIGHUP into terminationRequested with a self-pipe. The handler writes
 * the signal number as one byte into a socket pair, and a QSocketNotifier on the read end calls
 * readSignal from the event loop. The pair and the handlers are process-wide, so only the first
 * object installs them, and only that object's destructor restores the default actions.
 */
#include "platform/ui/TerminationSignals.h"

#include <QSocketNotifier>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace cf {

#if defined(Q_OS_UNIX)
namespace {

int g_fds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe work here: one byte into the pipe.
extern "C" void onTerminationSignal(int sig) {
    // errno is put back because write may change it under the interrupted code.
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = ::write(g_fds[1], &b, 1);
    errno = saved;
}

}  // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent) {
    if (g_fds[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0) {
        g_fds[0] = g_fds[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(g_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TTerminationSignals::readSignal);
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals) ::sigaction(s, &sa, nullptr);
}

TTerminationSignals::~TTerminationSignals() {
    if (!m_notifier) return;
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals) ::sigaction(s, &sa, nullptr);
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

// Reads until the nonblocking socket is empty, emitting once per byte, so signals that arrive
// together are each reported.
void TTerminationSignals::readSignal() {
    unsigned char b = 0;
    while (::read(g_fds[0], &b, 1) == 1) emit terminationRequested(b);
}

#else

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent) {}
TTerminationSignals::~TTerminationSignals() = default;
void TTerminationSignals::readSignal() {}

#endif

}  // namespace cf
