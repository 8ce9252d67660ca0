#pragma once
// The general error handler: an error that escapes an event handler, or one
// found where nothing can answer it (a damaged settings file found at start),
// is reported in a message box and the program keeps running. Expected
// conditions are shown by the windows themselves.

#include <QString>

#include <exception>
#include <functional>

namespace cf {

// The text shown for an exception: StreamError with its file and reason,
// other exceptions by what().
QString describeException(const std::exception& e);

// Reports an error to the user. The box is shown from the event loop, after
// the current handler has returned, so a report never blocks the code that
// makes it; reports that come while one is on screen wait their turn.
void reportError(const QString& text);

// Replaces what reportError does (tests collect the texts instead of showing
// boxes). An empty function restores the message box.
void setErrorReporter(std::function<void(const QString&)> reporter);

}  // namespace cf
