#pragma once
// In which order the draws the data service sends may reach the history,
// apart from the window and the link's worker.
//
// The history only grows at its end, so a draw appended by a push would make
// it refuse every older draw of a history reply still on its way: a gap for
// good. While history requests are unanswered, pushed draws are therefore
// held (in order, the newest 1000 at most) and released once the last reply
// has come. Requests of an earlier connection are never answered: a login
// reply starts the count afresh. History replies and pushes before an
// accepted login are not taken at all.

#include "net/MsgCodec.h"

#include <cstddef>
#include <vector>

namespace cf::net {

class TDrawOrder {
public:
    static constexpr std::size_t kMostHeld = 1000;

    // A new connection: no login accepted, nothing asked, nothing held (the
    // next login asks after the newest draw held, which comes before them).
    void reset();
    // A login reply came, whatever it says: the requests sent before it are
    // not answered any more.
    void loginReplied() { m_requestsOpen = 0; }
    // The service accepted or refused the login.
    void setLoginAccepted(bool accepted) { m_loginAccepted = accepted; }
    // Whether history replies and pushes may be taken.
    bool loginAccepted() const { return m_loginAccepted; }

    void historyRequested() { ++m_requestsOpen; }
    void historyAnswered();

    // A pushed draw while history is on its way: held, and true. Otherwise
    // false, and the draw may take its path now.
    bool holdPush(const DrawText& d);
    // The held draws, in order, once no request is open (none before).
    std::vector<DrawText> release();

private:
    bool m_loginAccepted = false;
    int m_requestsOpen = 0;  // history requests since the last login reply
    std::vector<DrawText> m_held;
};

}  // namespace cf::net
