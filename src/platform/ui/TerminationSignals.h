#pragma once
// How the system asks a program to end: SIGTERM (a session ending, a service
// manager stopping it), SIGINT (Ctrl+C) and SIGHUP (its terminal gone). They
// arrive here as a Qt signal on the main thread, so the program can end the
// way a confirmed exit does instead of dying with its files half written.
//
// Windows has no such signals. A client started from a console gets the
// console's control events instead: Ctrl+C (SIGINT), Ctrl+Break (SIGBREAK)
// and the console closing, the user logging off or the system shutting down
// (all SIGTERM); for the last three the handler holds the process for up to
// four seconds while the main thread ends its run. A window program without
// a console is asked to end by the session's end (Qt's commitDataRequest,
// which the main window answers) and by the close message of its window.
// On other systems without these signals nothing is watched.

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
