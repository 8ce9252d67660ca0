#pragma once
// The frame that wraps every message on the data-service connection:
//
//   offset 0  2 bytes  flag 0x0D10, little-endian (bytes 10 0D)
//   offset 2  4 bytes  checksum: sum of the payload bytes (0..255 each)
//                      modulo 2^32, little-endian
//   offset 6  4 bytes  payload length, signed, BIG-endian
//   offset 10          payload (one MessagePack message)
//
// Frames follow each other back to back, without trailer or escaping.
// Payload bytes travel in std::string / std::string_view (one char per byte).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cf::net {

inline constexpr std::uint16_t kFrameFlag = 0x0D10;
inline constexpr std::size_t kFrameHeaderSize = 10;
// Largest payload, inclusive (0xA00000).
inline constexpr std::size_t kMaxFramePayload = 10485760;

// Thrown by encodeFrame for a payload above kMaxFramePayload; what() is
// "数据包太大,请在业务层分拆发送,最大数据包[10485760]!".
class FrameTooLarge : public std::runtime_error {
public:
    FrameTooLarge();
};

// Sum of the bytes as unsigned values, wrapping at 2^32.
std::uint32_t frameChecksum(std::string_view payload);

// Appends flag, checksum, length and payload to out (a send buffer).
// Throws FrameTooLarge, leaving out unchanged, when the payload is too big.
void encodeFrame(std::string_view payload, std::string& out);
std::string encodeFrame(std::string_view payload);

enum class FrameStatus {
    NeedMoreData,   // nothing usable yet
    Message,        // one complete frame; payload set
    FramingError,   // wrong flag or length above the limit
    ChecksumError,  // the payload arrived whole but its sum differs
};

struct FrameResult {
    FrameStatus status = FrameStatus::NeedMoreData;
    std::string_view payload;  // for Message: a view into the decoded buffer
};

// One decoding step over the bytes not yet consumed. `consumed` is set to
// the number of bytes the step used up:
//  - fewer than 10 bytes, or a header whose payload is still incomplete:
//    NeedMoreData, consumed 0 (the header is read again later);
//  - a header with length 0 or negative: NeedMoreData, consumed 10 (such a
//    header carries nothing and is skipped);
//  - a complete frame: Message (or ChecksumError), consumed 10 + length;
//  - FramingError: consumed 0; the connection is to be closed.
FrameResult decodeFrame(std::string_view buffer, std::size_t& consumed);

// Incremental receive side of one connection. The receive path hands every
// chunk it reads to feed(); complete frames are delivered to the callback in
// order, directly from the chunk where possible. Only the incomplete frame at
// the end of a chunk is kept, so the decoder never holds more than one
// maximal frame.
//
// Errors are sticky: after a framing or a checksum error every later feed()
// returns the same error without delivering anything, until reset(). The
// link closes the connection on either error and drops what is buffered.
class FrameDecoder {
public:
    using MessageHandler = std::function<void(std::string_view payload)>;

    // Decodes frames from the buffered bytes followed by `bytes`, calling
    // onMessage with each payload (valid during the call only), until a step
    // reports need-more-data or an error, which is returned (NeedMoreData
    // when all went well). A header with length 0 is consumed whole and
    // skipped; decoding goes on with the bytes after it in the same call
    // (a peer sending nothing but empty headers costs no memory).
    // An exception thrown by onMessage is swallowed and decoding goes on
    // with the next frame.
    FrameStatus feed(std::string_view bytes, const MessageHandler& onMessage);

    // Forgets buffered bytes and a sticky error (new connection).
    void reset();

    std::size_t bufferedBytes() const { return m_buf.size() - m_pos; }
    bool failed() const { return m_error != FrameStatus::NeedMoreData; }
    FrameStatus error() const { return m_error; }

private:
    std::string m_buf;  // bytes received but not yet consumed, from m_pos
    std::size_t m_pos = 0;
    FrameStatus m_error = FrameStatus::NeedMoreData;
};

}  // namespace cf::net
