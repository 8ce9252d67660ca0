/*
 * Turns the machine off on request. makeSystemPowerOff picks the platform's way: on Windows the
 * process enables the shutdown privilege on its own token and calls ExitWindowsEx; elsewhere
 * logind's PowerOff is called asynchronously over the system D-Bus. Neither way waits for the
 * outcome or returns it to the caller; a refusal is only logged under cf.power.
 */
#include "platform/ui/SystemPower.h"

#include <QLoggingCategory>

#if defined(_WIN32)
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

Q_LOGGING_CATEGORY(lcPower, "cf.power", QtInfoMsg)

namespace cf {
namespace {

#if defined(_WIN32)

class TWindowsPowerOff : public IPowerOff {
public:
    void powerOff() override {
        // The privilege first; a failure here is not fatal (the request
        // below then fails, and is asked again later).
        HANDLE token = nullptr;
        // Adjusting a privilege needs TOKEN_ADJUST_PRIVILEGES on the token.
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
            TOKEN_PRIVILEGES tp{};
            // The privilege is named to the system by its LUID, looked up from its name.
            if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &tp.Privileges[0].Luid)) {
                tp.PrivilegeCount = 1;
                tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
                // The previous state is not asked for (zero length, null buffers).
                AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr);
            }
            // The token is closed whether or not the lookup succeeded.
            CloseHandle(token);
        }
        // Shut down, power off, close running programs without asking; a
        // planned shutdown for the system's log.
        if (!ExitWindowsEx(EWX_SHUTDOWN | EWX_POWEROFF | EWX_FORCE,
                           SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_MINOR_OTHER | SHTDN_REASON_FLAG_PLANNED))
            qCWarning(lcPower) << "power-off refused, error" << GetLastError();
    }
};

#else

class TLogindPowerOff : public IPowerOff {
public:
    void powerOff() override {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) {
            qCWarning(lcPower) << "power-off not possible: no system bus";
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                           QStringLiteral("/org/freedesktop/login1"),
                                                           QStringLiteral("org.freedesktop.login1.Manager"),
                                                           QStringLiteral("PowerOff"));
        // Not interactive: no password prompt; the policy decides.
        call << false;
        // asyncCall returns at once; the watcher has no parent and deletes itself once the reply
        // has arrived.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        // No context object: the handler runs from the event loop whenever the reply arrives.
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* w) {
            const QDBusPendingReply<> reply = *w;
            if (reply.isError()) qCWarning(lcPower) << "power-off refused:" << reply.error().message();
            w->deleteLater();
        });
        // Logged when the request is sent, before logind has answered.
        qCInfo(lcPower) << "power-off requested";
    }
};

#endif

}  // namespace

// The caller owns the returned object.
std::unique_ptr<IPowerOff> makeSystemPowerOff() {
#if defined(_WIN32)
    return std::make_unique<TWindowsPowerOff>();
#else
    return std::make_unique<TLogindPowerOff>();
#endif
}

}  // namespace cf
