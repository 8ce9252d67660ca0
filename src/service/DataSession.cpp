#include "service/DataSession.h"

#include "history/DrawRecord.h"
#include "net/MsgCodec.h"
#include "service/Credentials.h"

#include <nettle/memops.h>

#include <algorithm>
#include <charconv>

namespace cf::service {
namespace {

bool sameSecret(std::string_view a, std::string_view b) {
    return a.size() == b.size() && memeql_sec(a.data(), b.data(), a.size()) != 0;
}

std::optional<std::int64_t> strictId(std::string_view s) {
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v <= 0) return std::nullopt;
    return v;
}

}  // namespace

DataSession::DataSession(Store& store, const DataConfig& config, Clock clock)
    : store_(store), config_(config), clock_(std::move(clock)) {}

std::string DataSession::drawPushFrame(const Draw& draw) {
    return net::encodeFrame(net::buildDrawPush(net::joinDrawText(draw.issue, draw.number)));
}

bool DataSession::receive(std::string_view bytes, std::string& out) {
    if (loggedIn_) return feed(bytes, out);
    // Before a login only frames of a login's size are taken: the bytes go
    // in no further than one such frame could reach, and a frame still
    // incomplete at that size is too large.
    const std::size_t cap = net::kFrameHeaderSize + config_.loginFrameLimit;
    do {
        if (!loggedIn_ && decoder_.bufferedBytes() >= cap) return false;
        const std::size_t piece = loggedIn_ ? bytes.size() : std::min(bytes.size(), cap - decoder_.bufferedBytes());
        if (!feed(bytes.substr(0, piece), out)) return false;
        bytes.remove_prefix(piece);
    } while (!bytes.empty());
    return loggedIn_ || decoder_.bufferedBytes() < cap;
}

bool DataSession::feed(std::string_view bytes, std::string& out) {
    const auto onMessage = [&](std::string_view payload) { handle(payload, out); };
    net::FrameStatus st = decoder_.feed(bytes, onMessage);
    // A header with length 0 ends a feed early; go on with what follows it so
    // that the buffer never holds more than one incomplete frame.
    while (st == net::FrameStatus::NeedMoreData && decoder_.bufferedBytes() >= net::kFrameHeaderSize) {
        const std::size_t before = decoder_.bufferedBytes();
        st = decoder_.feed({}, onMessage);
        if (decoder_.bufferedBytes() == before) break;
    }
    if (st == net::FrameStatus::FramingError || st == net::FrameStatus::ChecksumError || closing_) return false;
    return decoder_.bufferedBytes() <= net::kFrameHeaderSize + net::kMaxFramePayload;
}

void DataSession::handle(std::string_view payload, std::string& out) {
    ++frames_;
    const auto msg = net::MsgReader::parse(payload);
    if (!msg) return;
    try {
        answer(*msg, out);
    } catch (const StoreError& e) {
        // Unanswered, a login would never be tried again on this connection:
        // it is closed, and the client connects and logs in anew.
        storeError_ = e.what();
        closing_ = true;
    }
}

void DataSession::answer(const net::MsgReader& msg, std::string& out) {
    switch (msg.cmdIndex()) {
        case net::kCmdHeartbeat: {
            net::encodeFrame(net::buildHeartbeat(), out);
            break;
        }
        case net::kCmdLogin: {
            if (closing_ || (loginGate_ && !loginGate_())) {
                closing_ = true;
                break;
            }
            const net::LoginRequest req = net::readLogin(msg);
            loggedIn_ = false;
            userId_ = 0;
            const auto account = store_.findAccount(webApiForm(req.userName));
            const auto id = strictId(req.userId);
            std::string_view refusal;
            if (!account || !id || *id != account->id || !sameSecret(req.accessWord, config_.accessWord))
                refusal = kMsgLoginRefused;
            else if (account->session.empty() || clock_() - account->lastSeen > config_.webLoginTtl)
                refusal = kMsgNoWebLogin;
            if (refusal.empty()) {
                loggedIn_ = true;
                userId_ = account->id;
            }
            loginAnswered_ = true;
            net::encodeFrame(net::buildLoginReply(req.requestId, refusal.empty() ? 0 : -1, refusal), out);
            break;
        }
        case net::kCmdHistory: {
            if (!loggedIn_) break;
            // Each request can bring the whole history: once the replies of
            // this read reach the limit, the peer is asking for more than it
            // could be sending for, and the link is closed.
            if (out.size() >= config_.maxUnsentBytes) {
                closing_ = true;
                break;
            }
            historyReply(net::readHistoryRequest(msg).last, out);
            break;
        }
        default:
            break;
    }
}

void DataSession::historyReply(std::string_view lastText, std::string& out) {
    std::int64_t last = 0;
    std::from_chars(lastText.data(), lastText.data() + lastText.size(), last);
    // One reply, one frame. Draws that do not fit are the oldest ones: the
    // peer holds the newest then, and its next request asks after them.
    // Every stored draw is an 11-digit issue and five digits, so no more rows
    // than this can fit.
    const std::size_t entryFloor = net::historyEntryBytes("20000101001,00000");
    const std::vector<Draw> newest = store_.newestDrawsAfter(last, config_.maxReplyPayload / entryFloor + 1);
    std::vector<std::string> texts;
    texts.reserve(newest.size());
    std::size_t entries = 0;
    for (const Draw& d : newest) {
        std::string text = net::joinDrawText(d.issue, d.number);
        const std::size_t more = net::historyEntryBytes(text);
        if (net::historyReplyBytes(texts.size() + 1) + entries + more > config_.maxReplyPayload) break;
        entries += more;
        texts.push_back(std::move(text));
    }
    std::reverse(texts.begin(), texts.end());
    net::encodeFrame(net::buildHistoryReply(texts), out);
}

}  // namespace cf::service
