#pragma once
// The shell's log category, off by default; QT_LOGGING_RULES="cf.shell.info=true"
// shows when the main window is shown, hidden and closed.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)
