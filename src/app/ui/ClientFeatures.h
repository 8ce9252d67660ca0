#pragma once
// The one place where the client's features are made and wired to the main
// window and to each other. Nothing here is included by the main window, so
// a change inside one feature rebuilds only that feature and this file.

#include <QObject>

#include <memory>

namespace cf {

class Tfmshmain;

// Every feature's controller, as children of the returned object; hand it to
// fm.setFeatures(), which frees it before the stores.
std::unique_ptr<QObject> createClientFeatures(Tfmshmain& fm);

}  // namespace cf
