#pragma once
// The application object: an exception that escapes an event handler is
// reported through the general error handler and the program keeps running.

#include "shell/dialogs/ui/ErrorReport.h"

#include <QApplication>

namespace cf {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    // Delivers the event; an exception thrown by the receiver is reported
    // with reportError and the event counts as handled.
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace cf
