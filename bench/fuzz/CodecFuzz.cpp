// Arbitrary bytes, cut at arbitrary places, into the frame decoder, and
// every payload (and the raw input itself) into the message decoder.
//
// Input layout: byte 0 gives the number of cuts (0..7), then two bytes per
// cut give its position; the rest is the byte stream.

#include "net/FrameCodec.h"
#include "net/MsgCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace cf::net;

namespace {

void readMessage(std::string_view payload) {
    const auto m = MsgReader::parse(payload);
    if (!m) return;
    switch (m->cmdIndex()) {
        case kCmdLogin: {
            const LoginReply r = readLoginReply(*m);
            const LoginRequest q = readLogin(*m);
            (void)r;
            (void)q;
            break;
        }
        case kCmdHistory:
            for (const auto& text : readHistoryReply(*m)) (void)splitDrawText(text);
            (void)readHistoryRequest(*m);
            break;
        case kCmdDrawPush:
            (void)splitDrawText(readDrawPush(*m));
            break;
        default:
            break;
    }
    // Walk a little of whatever shape came in.
    const MsgView root = m->root();
    (void)root.text("a.b.c");
    const MsgView list = root.get("list");
    for (std::size_t i = 0; i < list.size() && i < 64; ++i) (void)list.at(i).asText();
}

struct Run {
    std::vector<std::string> messages;
    FrameStatus status = FrameStatus::NeedMoreData;
};

Run decodeInPieces(std::string_view stream, const std::vector<std::size_t>& cuts) {
    Run run;
    FrameDecoder dec;
    std::size_t from = 0;
    auto handler = [&](std::string_view payload) {
        run.messages.emplace_back(payload);
        readMessage(payload);
    };
    for (std::size_t to : cuts) {
        run.status = dec.feed(stream.substr(from, to - from), handler);
        from = to;
        if (dec.failed() && dec.bufferedBytes() != 0) std::abort();
        if (dec.bufferedBytes() > stream.size()) std::abort();
    }
    run.status = dec.feed(stream.substr(from), handler);
    return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    readMessage(input);

    if (size == 0) return 0;
    const std::size_t ncuts = data[0] % 8;
    if (size < 1 + 2 * ncuts) return 0;
    const std::string_view stream = input.substr(1 + 2 * ncuts);
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < ncuts; ++i) {
        const std::size_t pos = std::size_t(data[1 + 2 * i]) | std::size_t(data[2 + 2 * i]) << 8;
        cuts.push_back(stream.empty() ? 0 : pos % (stream.size() + 1));
    }
    std::sort(cuts.begin(), cuts.end());

    const Run whole = decodeInPieces(stream, {});
    const Run pieces = decodeInPieces(stream, cuts);
    // Cutting the stream can only let more through (bytes held back after an
    // empty header are released by a later read), never something else.
    if (pieces.messages.size() < whole.messages.size() ||
        !std::equal(whole.messages.begin(), whole.messages.end(), pieces.messages.begin()))
        std::abort();
    if (whole.status != FrameStatus::NeedMoreData && pieces.status != whole.status) std::abort();

    // Whatever was delivered frames back to the same bytes.
    for (const auto& payload : pieces.messages) {
        std::size_t consumed = 0;
        const std::string frame = encodeFrame(payload);
        const FrameResult r = decodeFrame(frame, consumed);
        if (r.status != FrameStatus::Message || r.payload != payload || consumed != frame.size()) std::abort();
    }
    return 0;
}
