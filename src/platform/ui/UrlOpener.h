#pragma once
// Opens web pages in the user's default browser (the shell's "open" for a
// URL). Features get an opener from the client context; tests put one of
// their own in its place and see what would have been opened.

#include <QUrl>

namespace cf {

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // False when the page could not be handed to a browser.
    virtual bool open(const QUrl& url) = 0;
};

// The desktop's default browser. Only http and https addresses are opened:
// an address from a setting or a server never starts a program or opens a
// local file.
class TDesktopUrlOpener : public IUrlOpener {
public:
    bool open(const QUrl& url) override;
};

}  // namespace cf
