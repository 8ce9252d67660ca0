/*
 * Tests the frame layer: frameChecksum, encodeFrame and the single-frame decodeFrame, then the
 * streaming FrameDecoder, which buffers partial input and hands each payload to a handler.
 * header() shows the layout the tests rely on. It has two flag bytes, a four-byte checksum stored
 * low byte first, and a four-byte signed length stored high byte first, ten bytes before the
 * payload. The decoder tests check delivery order, how much stays buffered, and which errors
 * persist.
 */
#include "net/FrameCodec.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace cf::net;

namespace {

// Builds a byte string from values 0 to 255 so byte sequences can be written as lists.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(char(b));
    return s;
}

const std::string kHeartbeatPayload = bytes({0x81, 0xA8, 0x63, 0x6D, 0x64, 0x49, 0x6E, 0x64, 0x65, 0x78, 0x00});
const std::string kHeartbeatFrame =
    bytes({0x10, 0x0D, 0x55, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B}) + kHeartbeatPayload;

// Copies each delivered payload into a string so it outlives the handler call.
struct Collector {
    std::vector<std::string> got;
    FrameDecoder::MessageHandler handler() {
        return [this](std::string_view p) { got.emplace_back(p); };
    }
};

// A bare header with any checksum and length, including lengths no encoder writes, used to feed
// the decoder empty or bad frames.
std::string header(std::uint32_t sum, std::int32_t len) {
    const auto l = static_cast<std::uint32_t>(len);
    return bytes({0x10, 0x0D, int(sum & 0xFF), int(sum >> 8 & 0xFF), int(sum >> 16 & 0xFF), int(sum >> 24),
                  int(l >> 24), int(l >> 16 & 0xFF), int(l >> 8 & 0xFF), int(l & 0xFF)});
}

}  // namespace

TEST(FrameCodec, HeartbeatFrameByteForByte) {
    EXPECT_EQ(frameChecksum(kHeartbeatPayload), 1109u);
    EXPECT_EQ(encodeFrame(kHeartbeatPayload), kHeartbeatFrame);

    // Preset to 99 so the check proves decodeFrame overwrote it with the frame's size.
    std::size_t consumed = 99;
    const FrameResult r = decodeFrame(kHeartbeatFrame, consumed);
    ASSERT_EQ(r.status, FrameStatus::Message);
    EXPECT_EQ(r.payload, kHeartbeatPayload);
    EXPECT_EQ(consumed, kHeartbeatFrame.size());
}

TEST(FrameCodec, EncodeAppendsToSendBuffer) {
    std::string out = "xy";
    encodeFrame(kHeartbeatPayload, out);
    EXPECT_EQ(out, "xy" + kHeartbeatFrame);
}

TEST(FrameCodec, ChecksumCountsBytesAsUnsigned) {
    // 0xFF adds 255, not -1: FF + 01 = 0x100.
    const std::string frame = encodeFrame(bytes({0xFF, 0x01}));
    // Bytes 2 to 5 are the checksum, low byte first: 0xFF + 0x01 = 0x100 gives 00 01 00 00.
    EXPECT_EQ(frame.substr(2, 4), bytes({0x00, 0x01, 0x00, 0x00}));
    // 65536 bytes of 255 sum to 255 × 0x10000 = 0xFF0000, which fits the 32-bit field.
    EXPECT_EQ(frameChecksum(std::string(0x10000, '\xFF')), 0xFF0000u);
}

TEST(FrameCodec, IncompleteInputConsumesNothing) {
    const std::string frame = kHeartbeatFrame;
    // The inputs are nothing, a partial header, a full header with no payload, and all but the
    // last byte. None completes a frame, so nothing may be consumed.
    for (std::size_t n : {std::size_t(0), std::size_t(9), std::size_t(10), frame.size() - 1}) {
        std::size_t consumed = 99;
        EXPECT_EQ(decodeFrame(std::string_view(frame).substr(0, n), consumed).status, FrameStatus::NeedMoreData) << n;
        EXPECT_EQ(consumed, 0u) << n;
    }
}

TEST(FrameCodec, EmptyOrNegativeLengthSkipsTheHeader) {
    // A header with length zero or below is consumed alone, ten bytes, and the call asks for more
    // even though a whole frame follows: one header per call.
    for (std::int32_t len : {0, -1, INT32_MIN}) {
        std::size_t consumed = 0;
        const std::string buf = header(0, len) + kHeartbeatFrame;
        EXPECT_EQ(decodeFrame(buf, consumed).status, FrameStatus::NeedMoreData);
        EXPECT_EQ(consumed, kFrameHeaderSize);
    }
}

TEST(FrameCodec, FramingErrors) {
    std::size_t consumed = 0;
    std::string badFlag = kHeartbeatFrame;
    badFlag[0] = 0x0D;
    badFlag[1] = 0x10;  // flag written big-endian
    EXPECT_EQ(decodeFrame(badFlag, consumed).status, FrameStatus::FramingError);

    // Above the limit: refused from the header alone.
    EXPECT_EQ(decodeFrame(header(0, kMaxFramePayload + 1), consumed).status, FrameStatus::FramingError);
    // The length is big-endian: 0B 00 00 00 is 184,549,376, far above the limit.
    const std::string littleEndianLength = bytes({0x10, 0x0D, 0x55, 0x04, 0, 0, 0x0B, 0, 0, 0}) + kHeartbeatPayload;
    EXPECT_EQ(decodeFrame(littleEndianLength, consumed).status, FrameStatus::FramingError);
}

TEST(FrameCodec, LargestPayloadAndOneByteMore) {
    const std::string largest(kMaxFramePayload, '\x01');
    const std::string frame = encodeFrame(largest);
    ASSERT_EQ(frame.size(), kMaxFramePayload + kFrameHeaderSize);
    // Bytes 6 to 9 hold the length, high byte first: 0x00A00000 is 10485760, the limit the error
    // message names.
    EXPECT_EQ(frame.substr(6, 4), bytes({0x00, 0xA0, 0x00, 0x00}));

    FrameDecoder dec;
    Collector c;
    // feed still returns NeedMoreData after delivering a frame; only the collector shows delivery.
    EXPECT_EQ(dec.feed(frame, c.handler()), FrameStatus::NeedMoreData);
    ASSERT_EQ(c.got.size(), 1u);
    EXPECT_EQ(c.got[0].size(), kMaxFramePayload);

    std::string out = "keep";
    try {
        encodeFrame(std::string(kMaxFramePayload + 1, '\x01'), out);
        FAIL() << "oversized payload was framed";
    } catch (const FrameTooLarge& e) {
        EXPECT_STREQ(e.what(), "数据包太大,请在业务层分拆发送,最大数据包[10485760]!");
    }
    EXPECT_EQ(out, "keep");

    FrameDecoder rx;
    // An oversized length is refused from the header alone, and the buffer is emptied.
    EXPECT_EQ(rx.feed(header(0, kMaxFramePayload + 1) + "abc", c.handler()), FrameStatus::FramingError);
    EXPECT_EQ(rx.bufferedBytes(), 0u);
}

// Three frames decoded whatever way the stream is cut: one read, every
// two-way split, and byte by byte.
TEST(FrameDecoder, DeliversInOrderAcrossAnySplit) {
    const std::vector<std::string> payloads = {kHeartbeatPayload, "x", std::string(300, '\xFF')};
    std::string stream;
    for (const auto& p : payloads) stream += encodeFrame(p);

    // cut runs from 0 to the full size, so each half is empty once. Every split must deliver all
    // three payloads once and in order.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        FrameDecoder dec;
        Collector c;
        EXPECT_EQ(dec.feed(std::string_view(stream).substr(0, cut), c.handler()), FrameStatus::NeedMoreData);
        EXPECT_EQ(dec.feed(std::string_view(stream).substr(cut), c.handler()), FrameStatus::NeedMoreData);
        EXPECT_EQ(c.got, payloads) << "cut at " << cut;
        EXPECT_EQ(dec.bufferedBytes(), 0u);
    }

    FrameDecoder dec;
    Collector c;
    for (char ch : stream) {
        EXPECT_EQ(dec.feed(std::string_view(&ch, 1), c.handler()), FrameStatus::NeedMoreData);
        // Byte-by-byte feeding never holds more than the largest frame, 10 + 300 bytes, so
        // delivered frames leave the buffer.
        EXPECT_LT(dec.bufferedBytes(), kFrameHeaderSize + 300);
    }
    EXPECT_EQ(c.got, payloads);
}

TEST(FrameDecoder, KeepsTheStartOfTheNextFrame) {
    FrameDecoder dec;
    Collector c;
    const std::string second = encodeFrame("second");
    // The 12 bytes are the next frame's header and its first two payload bytes; they stay buffered
    // until the rest arrives.
    dec.feed(kHeartbeatFrame + second.substr(0, 12), c.handler());
    ASSERT_EQ(c.got.size(), 1u);
    EXPECT_EQ(dec.bufferedBytes(), 12u);
    dec.feed(second.substr(12), c.handler());
    ASSERT_EQ(c.got.size(), 2u);
    EXPECT_EQ(c.got[1], "second");
}

TEST(FrameDecoder, EmptyHeadersAreSkippedWithoutBuffering) {
    FrameDecoder dec;
    Collector c;
    // A frame behind an empty header is delivered in the same read.
    EXPECT_EQ(dec.feed(header(0, 0) + kHeartbeatFrame, c.handler()), FrameStatus::NeedMoreData);
    EXPECT_EQ(c.got, std::vector<std::string>{kHeartbeatPayload});
    EXPECT_EQ(dec.bufferedBytes(), 0u);

    // A flood of empty (and negative) headers, cut anywhere, keeps at most
    // a partial header, and the frame after it still arrives.
    std::string flood;
    // Every third header has length −1. Chunks of 4093 bytes are not a multiple of ten, so the
    // cuts fall inside headers.
    for (int i = 0; i < 20000; ++i) flood += header(0, i % 3 == 0 ? -1 : 0);
    flood += kHeartbeatFrame;
    for (std::size_t at = 0; at < flood.size(); at += 4093) {
        dec.feed(std::string_view(flood).substr(at, 4093), c.handler());
        EXPECT_LT(dec.bufferedBytes(), kFrameHeaderSize + kHeartbeatFrame.size());
    }
    EXPECT_EQ(c.got.size(), 2u);
    EXPECT_EQ(dec.bufferedBytes(), 0u);
}

TEST(FrameDecoder, BuffersNoMoreThanOneFrame) {
    const std::string big = encodeFrame(std::string(kMaxFramePayload, 'a'));
    const std::string stream = big + big.substr(0, 5000);
    FrameDecoder dec;
    Collector c;
    const std::size_t chunk = 3 * 1024 * 1024 + 7;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        dec.feed(std::string_view(stream).substr(at, chunk), c.handler());
        EXPECT_LE(dec.bufferedBytes(), kFrameHeaderSize + kMaxFramePayload);
    }
    EXPECT_EQ(c.got.size(), 1u);
    // The remaining 5000 bytes are the next frame's header and 4990 payload bytes.
    EXPECT_EQ(dec.bufferedBytes(), 5000u);
}

TEST(FrameDecoder, ErrorsAreStickyUntilReset) {
    std::string corrupt = kHeartbeatFrame;
    corrupt.back() = 0x01;  // payload changed, checksum not

    FrameDecoder dec;
    Collector c;
    // The good frame after the corrupt one in the same read is not delivered. Once the decoder has
    // failed, every feed returns the same error until reset().
    EXPECT_EQ(dec.feed(corrupt + kHeartbeatFrame, c.handler()), FrameStatus::ChecksumError);
    EXPECT_TRUE(dec.failed());
    EXPECT_EQ(dec.feed(kHeartbeatFrame, c.handler()), FrameStatus::ChecksumError);
    EXPECT_TRUE(c.got.empty());
    EXPECT_EQ(dec.bufferedBytes(), 0u);

    dec.reset();
    EXPECT_EQ(dec.feed(kHeartbeatFrame, c.handler()), FrameStatus::NeedMoreData);
    EXPECT_EQ(c.got.size(), 1u);

    // A framing error after a good frame: the good one is delivered, the
    // rest dropped.
    FrameDecoder dec2;
    Collector c2;
    // The 15 trailing bytes form a header with the wrong flag. The good frame is handed over
    // first, then the buffer is cleared.
    EXPECT_EQ(dec2.feed(kHeartbeatFrame + "garbage-garbage", c2.handler()), FrameStatus::FramingError);
    EXPECT_EQ(c2.got.size(), 1u);
    EXPECT_EQ(dec2.bufferedBytes(), 0u);
}

TEST(FrameDecoder, FailingHandlerDoesNotStopLaterFrames) {
    FrameDecoder dec;
    int calls = 0;
    // The handler's exception must not escape feed, since an escaping exception would fail this
    // test, and both frames must still be handed over.
    dec.feed(kHeartbeatFrame + kHeartbeatFrame, [&](std::string_view) {
        ++calls;
        throw std::runtime_error("handler failed");
    });
    EXPECT_EQ(calls, 2);
}
