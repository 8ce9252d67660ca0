/*
 * Refuses an invalid or empty address, otherwise returns the opener's answer.
 */
#include "notice/ui/OpenIE.h"

#include "platform/ui/UrlOpener.h"

namespace cf {

bool TOpenIE::Open(IUrlOpener& opener, const QUrl& url) {
    if (!url.isValid() || url.isEmpty()) return false;
    return opener.open(url);
}

}  // namespace cf
