#pragma once
// The custom messages between the workers and the main window. Each number is
// fixed and doubles as the QEvent type of the event that carries it, so a
// worker posts TMsgEvent(WM_NETDATA, ...) to the main window with
// QCoreApplication::postEvent and the handler runs on the main thread.

#include <QEvent>
#include <QVariant>

namespace cf {

inline constexpr int WM_UPDATEPROGRESS = 2044;  // update worker: wParam 1 begin, 2 progress, 3 end
inline constexpr int WM_USERINFO = 3043;        // web login result: wParam 1 success, 0 failure
inline constexpr int WM_NETCMD = 3142;          // main window -> data-service thread: a request
inline constexpr int WM_NETDATA = 3143;         // data-service link -> main window: a message
inline constexpr int WM_SHOWINSTANCE = 34779;   // second program start -> running instance: show
// The close request another process may send to the running instance, as a
// window's close message would be; it is handled like the title-bar close.
// Below the user range of event types: never used as a QEvent type.
inline constexpr int WM_CLOSE = 16;

constexpr QEvent::Type msgType(int number) {
    return static_cast<QEvent::Type>(number);
}

// A message: its number is the event type; wParam and lParam as the sender
// fills them (lParam holds whatever payload the message names).
class TMsgEvent : public QEvent {
public:
    explicit TMsgEvent(int number, qint64 wParam = 0, QVariant lParam = {})
        : QEvent(msgType(number)), m_wParam(wParam), m_lParam(std::move(lParam)) {}

    int number() const { return static_cast<int>(type()); }
    qint64 wParam() const { return m_wParam; }
    const QVariant& lParam() const { return m_lParam; }

private:
    qint64 m_wParam;
    QVariant m_lParam;
};

}  // namespace cf
