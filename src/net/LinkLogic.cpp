/*
 * Implements the link's parameter helpers and its timing rules. The worker calls period() on its
 * tick and command() for each queued record, and both reach the connection only through
 * ILinkConnection. Every send goes through sendMessage(), which restamps m_lastSend; the heartbeat
 * rule and the login-retry rule both measure from that one clock.
 */
#include "net/LinkLogic.h"

#include "net/MsgCodec.h"

namespace cf::net {

// An empty string gives one empty piece, and "a&&b" gives "a", "" and "b". Only blanks at the
// front of a piece are dropped.
std::vector<std::string> splitParas(std::string_view para) {
    std::vector<std::string> pieces;
    for (;;) {
        const std::size_t amp = para.find('&');
        std::string_view piece = para.substr(0, amp);
        while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
        pieces.emplace_back(piece);
        if (amp == std::string_view::npos) break;
        para.remove_prefix(amp + 1);
    }
    return pieces;
}

std::string paraValue(const std::vector<std::string>& pieces, std::string_view key) {
    std::string wanted(key);
    wanted += '=';
    for (const std::string& piece : pieces) {
        if (piece.find(wanted) == std::string::npos) continue;
        return piece.substr(piece.find('=') + 1);
    }
    return {};
}

std::string loginParas(std::string_view userName, std::string_view userId, std::string_view accessWord) {
    std::string s = "u=";
    s.append(userName).append("&uid=").append(userId).append("&p=").append(accessWord);
    return s;
}

std::string historyParas(std::int64_t issueKey) {
    return "lastdate=" + std::to_string(issueKey);
}

TLinkLogic::TLinkLogic(ILinkConnection& connection, std::uint32_t now) : m_conn(connection), m_lastSend(now) {}

void TLinkLogic::period(std::uint32_t now) {
    // Unsigned subtraction copes with the wrap. A last send of 0xFFFFF000 and a now of 0x400
    // differ by 5120, which is above 5000.
    if (_bLogined && now - m_lastSend > kHeartbeatAfterMs) {
        if (m_conn.active()) {
            SendHeartbeat(now);
        } else {
            _bLogined = false;
            SendLogin(_parau, _parauid, _parap, now);
        }
        // Returning here stops the retry branch from trying a second blocking connect in the same
        // period once the flag has just been dropped.
        return;
    }
    if (!_bLogined && hasLoginParameters() && now - m_lastSend > kLoginRetryMs) {
        // The time is taken before the attempt because SendLogin stamps it only when it actually
        // sends. A failed connect therefore still waits the full 10 s.
        m_lastSend = now;
        SendLogin(_parau, _parauid, _parap, now);
    }
}

void TLinkLogic::command(const TParas& paras, std::uint32_t now) {
    const std::vector<std::string> pieces = splitParas(paras.para);
    switch (paras.cmd) {
        case kNetCmdMarkLogined:
            _bLogined = true;
            break;
        case kNetCmdForgetLogin:
            _bLogined = false;
            _parau.clear();
            _parauid.clear();
            _parap.clear();
            break;
        // The receiver is attached before connecting, so the service's reply to this login reaches
        // the main window.
        case kNetCmdLogin:
            m_conn.attachReceiver();
            _parau = paraValue(pieces, "u");
            _parauid = paraValue(pieces, "uid");
            _parap = paraValue(pieces, "p");
            SendLogin(_parau, _parauid, _parap, now);
            break;
        case kNetCmdHistory:
            // A history command also marks the link logged in, which turns on heartbeats. Its
            // request id is the record's userid.
            _bLogined = true;
            SendHistoryRequest(paras.userid, paraValue(pieces, "lastdate"), now);
            break;
        default:
            break;
    }
}

void TLinkLogic::SendLogin(const std::string& user, const std::string& userId, const std::string& word,
                           std::uint32_t now) {
    if (m_conn.active()) return;
    m_conn.open();
    if (!m_conn.active()) return;
    sendMessage(buildLogin(user, userId, word), now);
}

void TLinkLogic::SendHistoryRequest(const std::string& requestId, const std::string& last, std::uint32_t now) {
    sendMessage(buildHistoryRequest(requestId, last), now);
}

void TLinkLogic::SendHeartbeat(std::uint32_t now) {
    sendMessage(buildHeartbeat(), now);
}

// The stamp is taken even when an inactive connection drops the payload.
void TLinkLogic::sendMessage(const std::string& payload, std::uint32_t now) {
    m_conn.send(payload);
    m_lastSend = now;
}

}  // namespace cf::net
