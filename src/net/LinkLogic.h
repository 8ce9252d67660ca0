#pragma once
// The data-service link's decisions, apart from sockets and threads: the
// command record the main window posts, the lookup of its parameters, and
// the worker's loop (log in, heartbeat, reconnect, retry, history requests)
// as a function of time and events. The worker thread runs one period of it
// every 200 ms and hands it each command it takes from its queue.
//
// Time is a millisecond tick count that wraps at 2^32; differences are taken
// modulo 2^32, so the wrap does not disturb the rules.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cf::net {

// Command numbers of the worker.
inline constexpr int kNetCmdMarkLogined = 3;  // the service accepted the login; nothing is sent
// The service refused the login: the stored login parameters are dropped,
// so the link makes no further attempt of its own and waits for the next
// connect command (the next successful web login). Our service keeps a
// refused connection open, and the link sends nothing on it; but a service
// that closes it would otherwise be asked again every 10 s with a login it
// has just refused, while after a new web login the attempt can succeed.
inline constexpr int kNetCmdForgetLogin = 4;
inline constexpr int kNetCmdLogin = 11;    // "u=NAME&uid=ID&p=WORD": connect and log in
inline constexpr int kNetCmdHistory = 12;  // "lastdate=KEY": ask for the draws after KEY

inline constexpr std::uint32_t kLinkPeriodMs = 200;
inline constexpr std::uint32_t kHeartbeatAfterMs = 5000;
inline constexpr std::uint32_t kLoginRetryMs = 10000;

// The command record.
struct TParas {
    int cmd = 0;
    std::string userid;  // request id of a history request
    std::string para;    // key=value pieces joined by "&"

    // cmd 0 and no parameters; the request id stays.
    void Clear() {
        cmd = 0;
        para.clear();
    }
};

// `para` cut at every "&"; leading blanks of a piece are skipped.
std::vector<std::string> splitParas(std::string_view para);
// The text after the first "=" of the first piece that holds key + "="
// anywhere; "" when no piece does.
std::string paraValue(const std::vector<std::string>& pieces, std::string_view key);

// "u=" + name + "&uid=" + id + "&p=" + access word. Nothing is escaped: a
// name holding "&" is cut there when it is looked up.
std::string loginParas(std::string_view userName, std::string_view userId, std::string_view accessWord);
// "lastdate=" + the issue key in decimal.
std::string historyParas(std::int64_t issueKey);

// What the link needs from its connection.
class ILinkConnection {
public:
    virtual ~ILinkConnection() = default;
    virtual bool active() const = 0;
    // Connects to the host and port, blocking for at most the connection's
    // time-out. Failures are not reported; active() tells the outcome.
    virtual void open() = 0;
    // Frames the payload and queues it for sending; dropped when inactive.
    virtual void send(const std::string& payload) = 0;
    // Decoded payloads from now on go to the main window.
    virtual void attachReceiver() = 0;
};

class TLinkLogic {
public:
    TLinkLogic(ILinkConnection& connection, std::uint32_t now);

    // Steps 2 and 3 of a period (the sleep before them is the caller's):
    //  - logged in and more than 5 s since the last send: a heartbeat while
    //    the connection is active; otherwise the link is not logged in any
    //    more and connects and logs in again at once;
    //  - else, not logged in, with login parameters, and more than 10 s
    //    since the last send: the last-send time becomes now, then a login.
    void period(std::uint32_t now);
    // Step 4: one command taken from the queue.
    void command(const TParas& paras, std::uint32_t now);

    // Connects unless the connection is active, then sends the login. While
    // the connection stays open nothing is sent, so a refused login is not
    // repeated on the same connection.
    void SendLogin(const std::string& user, const std::string& userId, const std::string& word, std::uint32_t now);
    void SendHistoryRequest(const std::string& requestId, const std::string& last, std::uint32_t now);
    void SendHeartbeat(std::uint32_t now);

    bool logined() const { return _bLogined; }
    bool hasLoginParameters() const { return !_parau.empty() && !_parauid.empty() && !_parap.empty(); }
    std::uint32_t lastSend() const { return m_lastSend; }
    const std::string& userName() const { return _parau; }

private:
    void sendMessage(const std::string& payload, std::uint32_t now);

    ILinkConnection& m_conn;
    std::uint32_t m_lastSend;
    bool _bLogined = false;
    std::string _parau, _parauid, _parap;
};

}  // namespace cf::net
