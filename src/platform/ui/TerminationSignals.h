#pragma once
// How the system asks a program to end: SIGTERM (a session ending, a service
// manager stopping it), SIGINT (Ctrl+C) and SIGHUP (its terminal gone). They
// arrive here as a Qt signal on the main thread, so the program can end the
// way a confirmed exit does instead of dying with its files half written.
//
// Windows has no such signals, and nothing is watched there: the client is a
// window program without a console, so the console's control events
// (Ctrl+C, the console closing) never reach it either. Windows asks it to
// end only when the session ends, which arrives as Qt's commitDataRequest
// and is answered by the main window as on Linux; the close message of its
// window (taskkill without /F) hides it, as a click on its close button does.

#include <QObject>

class QSocketNotifier;

namespace cf {

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object per program.
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

signals:
    // The number of the signal that arrived.
    void terminationRequested(int signalNumber);

private:
    void readSignal();
    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace cf
