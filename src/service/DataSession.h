#pragma once
// One connection of the data service, apart from sockets: bytes in, bytes
// out, and whether to close.
//
//   Login (11)    -> login reply: code 0, or -1 with a message when the
//                    name is unknown, the id is not the name's, the access
//                    word differs, or the account has no current web login
//   History (12)  -> one history reply with the draws after params.last,
//                    only once logged in (ignored before): all of them when
//                    they fit in one frame, else the newest that fit, so
//                    that the peer's next request goes on from the newest
//                    it holds
//   Heartbeat (0) -> answered with a heartbeat
//   other / not MessagePack -> dropped
// A framing or a checksum error closes the connection, and so does a buffer
// that would grow beyond one maximal frame (before a login: beyond one frame
// of loginFrameLimit bytes), history requests in one read whose replies
// would go beyond maxUnsentBytes, or a login the login gate turns away.

#include "net/FrameCodec.h"
#include "net/MsgCodec.h"
#include "service/Store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cf::service {

struct DataConfig {
    std::string accessWord;
    std::int64_t webLoginTtl = 600;  // seconds a web login counts as current
    // Largest payload of a history reply; the frame's limit.
    std::size_t maxReplyPayload = net::kMaxFramePayload;
    // Replies a peer may leave unread before it is dropped; also the most
    // history one read may ask for beyond its first reply.
    std::size_t maxUnsentBytes = 32 * 1024 * 1024;
    // Largest payload taken before a login; a login is a few hundred bytes.
    std::size_t loginFrameLimit = 4096;

    // What the server around the sessions enforces (DataServer).
    std::int64_t idleTimeoutMs = 30 * 1000;   // no byte from the peer for so long
    std::int64_t loginTimeoutMs = 5 * 1000;   // no login sent so long after connecting
    std::int64_t frameTimeoutMs = 10 * 1000;  // a frame begun and not complete so long
    std::size_t maxConnections = 25000;       // at once, all addresses together
    std::size_t maxConnectionsPerAddress = 32;
    // Logins per address: so many at once, then one more every 60/N s;
    // beyond it the connection is closed.
    std::int64_t loginsPerMinute = 20;
    // Bytes of incomplete frames held for all connections together. Frames
    // below smallFrameBytes do not count against it.
    std::size_t maxPartialBytes = 64 * 1024 * 1024;
    std::size_t smallFrameBytes = 64 * 1024;
};

inline constexpr std::string_view kMsgLoginRefused = "用户验证失败！";
inline constexpr std::string_view kMsgNoWebLogin = "用户未登录或登录已过期，请重新登录！";

class DataSession {
public:
    using Clock = std::function<std::int64_t()>;  // UTC seconds

    DataSession(Store& store, const DataConfig& config, Clock clock);

    // Handles received bytes; appends the frames to send to out. Returns
    // false when the connection is to be closed (what is in out is still
    // worth sending first).
    bool receive(std::string_view bytes, std::string& out);

    // Asked before each login is looked at; false closes the connection
    // instead (the peer's address is over its rate).
    void setLoginGate(std::function<bool()> gate) { loginGate_ = std::move(gate); }

    bool loggedIn() const { return loggedIn_; }
    // A login was answered, accepted or not. A refused login leaves the
    // connection open: the peer does not repeat it there.
    bool loginAnswered() const { return loginAnswered_; }
    std::int64_t userId() const { return userId_; }
    // Bytes of an incomplete frame held until the rest arrives.
    std::size_t bufferedBytes() const { return decoder_.bufferedBytes(); }
    // Frames handled so far.
    std::uint64_t frames() const { return frames_; }
    // Why the store failed an answer (the connection is then closed), or
    // empty.
    const std::string& storeError() const { return storeError_; }

    // The frame of a draw push.
    static std::string drawPushFrame(const Draw& draw);

private:
    bool feed(std::string_view bytes, std::string& out);
    void handle(std::string_view payload, std::string& out);
    void answer(const net::MsgReader& msg, std::string& out);
    void historyReply(std::string_view last, std::string& out);

    Store& store_;
    const DataConfig& config_;
    Clock clock_;
    net::FrameDecoder decoder_;
    bool loggedIn_ = false;
    bool loginAnswered_ = false;
    bool closing_ = false;  // asked for more history than may be sent, or too many logins
    std::function<bool()> loginGate_;
    std::int64_t userId_ = 0;
    std::uint64_t frames_ = 0;
    std::string storeError_;
};

}  // namespace cf::service
