/*
 * Counts unanswered history requests and holds pushed draws meanwhile, dropping the oldest beyond
 * 1000, until the count reaches zero.
 */
#include "net/DrawOrder.h"

#include <utility>

namespace cf::net {

void TDrawOrder::reset() {
    m_loginAccepted = false;
    m_requestsOpen = 0;
    m_held.clear();
}

void TDrawOrder::historyAnswered() {
    // The guard keeps the count at zero when a late reply arrives after loginReplied.
    if (m_requestsOpen > 0) --m_requestsOpen;
}

bool TDrawOrder::holdPush(const DrawText& d) {
    if (m_requestsOpen == 0) return false;
    if (m_held.size() == kMostHeld) m_held.erase(m_held.begin());
    m_held.push_back(d);
    return true;
}

std::vector<DrawText> TDrawOrder::release() {
    if (m_requestsOpen > 0) return {};
    return std::exchange(m_held, {});
}

}  // namespace cf::net
