/*
 * Wraps event delivery so that an exception thrown by any receiver is reported through reportError
 * instead of ending the program.
 */
#include "app/ui/Application.h"

#include "shell/dialogs/ui/ErrorReport.h"

namespace cf {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportError(describeException(e));
    } catch (...) {
        reportError(QStringLiteral("未知错误"));
    }
    return true;
}

}  // namespace cf
