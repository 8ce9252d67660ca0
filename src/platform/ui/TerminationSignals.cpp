#include "platform/ui/TerminationSignals.h"

#include <QSocketNotifier>

#if defined(Q_OS_WIN)
#include <csignal>
#include <mutex>
#include <windows.h>
#elif defined(Q_OS_UNIX)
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

void TTerminationSignals::readSignal() {
    unsigned char b = 0;
    while (::read(g_fds[0], &b, 1) == 1) emit terminationRequested(b);
}

#elif defined(Q_OS_WIN)
namespace {

// The console's control events arrive on a thread of their own.
std::mutex g_mutex;
TTerminationSignals* g_self = nullptr;
HANDLE g_ended = nullptr;  // set once the object is gone (the run has ended)

BOOL WINAPI onConsoleControl(DWORD type) {
    int sig = 0;
    switch (type) {
        case CTRL_C_EVENT: sig = SIGINT; break;
        case CTRL_BREAK_EVENT: sig = SIGBREAK; break;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT: sig = SIGTERM; break;
        default: return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (!g_self) return FALSE;
        TTerminationSignals* self = g_self;
        QMetaObject::invokeMethod(
            self, [self, sig] { emit self->terminationRequested(sig); }, Qt::QueuedConnection);
    }
    // The system ends the process as soon as these return: give the main
    // thread a few seconds to end its run the ordinary way.
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && g_ended) ::WaitForSingleObject(g_ended, 4000);
    return TRUE;
}

}  // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent) {
    std::lock_guard<std::mutex> guard(g_mutex);
    if (g_self) return;
    g_self = this;
    if (!g_ended) g_ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::ResetEvent(g_ended);
    ::SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

TTerminationSignals::~TTerminationSignals() {
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        if (g_self != this) return;
        g_self = nullptr;
    }
    ::SetConsoleCtrlHandler(onConsoleControl, FALSE);
    if (g_ended) ::SetEvent(g_ended);
}

void TTerminationSignals::readSignal() {}

#else

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent) {}
TTerminationSignals::~TTerminationSignals() = default;
void TTerminationSignals::readSignal() {}

#endif

}  // namespace cf
