#pragma once
// TOpenIE: opens a web address in the user's default browser through the
// URL opener. The desktop starts the browser on its own, so the caller
// (a page event of a notice, a button) never waits for it.

#include <QUrl>

namespace cf {

class IUrlOpener;

class TOpenIE {
public:
    // False when the address could not be handed to a browser (the opener
    // takes only web addresses).
    static bool Open(IUrlOpener& opener, const QUrl& url);
};

}  // namespace cf
