#include "net/FrameCodec.h"

#include <algorithm>

namespace cf::net {

namespace {

std::uint32_t readLe32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::int32_t readBe32(const unsigned char* p) {
    return static_cast<std::int32_t>(std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
                                     std::uint32_t(p[3]));
}

// How many bytes the frame at the head of `buf` needs before one decoding
// step can decide about it: the header, then header and payload. A header
// that is decided by itself (bad flag, empty or oversized length) needs no
// more than its 10 bytes.
std::size_t bytesToDecide(std::string_view buf) {
    if (buf.size() < kFrameHeaderSize) return kFrameHeaderSize;
    const auto* p = reinterpret_cast<const unsigned char*>(buf.data());
    const std::uint16_t flag = std::uint16_t(p[0] | p[1] << 8);
    const std::int32_t len = readBe32(p + 6);
    if (flag != kFrameFlag || len <= 0 || std::size_t(len) > kMaxFramePayload) return kFrameHeaderSize;
    return kFrameHeaderSize + std::size_t(len);
}

// Compaction of the receive buffer gives back memory after a very large
// frame, so one big message does not pin 10 MB for the rest of the run.
constexpr std::size_t kKeepCapacity = 1 << 20;

}  // namespace

FrameTooLarge::FrameTooLarge()
    : std::runtime_error("数据包太大,请在业务层分拆发送,最大数据包[" + std::to_string(kMaxFramePayload) + "]!") {}

std::uint32_t frameChecksum(std::string_view payload) {
    std::uint32_t sum = 0;
    for (unsigned char c : payload) sum += c;
    return sum;
}

void encodeFrame(std::string_view payload, std::string& out) {
    if (payload.size() > kMaxFramePayload) throw FrameTooLarge();
    const std::uint32_t sum = frameChecksum(payload);
    const auto len = static_cast<std::uint32_t>(payload.size());
    const char header[kFrameHeaderSize] = {
        char(kFrameFlag & 0xFF), char(kFrameFlag >> 8), char(sum & 0xFF), char(sum >> 8 & 0xFF),
        char(sum >> 16 & 0xFF),  char(sum >> 24),       char(len >> 24),  char(len >> 16 & 0xFF),
        char(len >> 8 & 0xFF),   char(len & 0xFF),
    };
    out.reserve(out.size() + kFrameHeaderSize + payload.size());
    out.append(header, kFrameHeaderSize);
    out.append(payload);
}

std::string encodeFrame(std::string_view payload) {
    std::string out;
    encodeFrame(payload, out);
    return out;
}

FrameResult decodeFrame(std::string_view buffer, std::size_t& consumed) {
    consumed = 0;
    if (buffer.size() < kFrameHeaderSize) return {FrameStatus::NeedMoreData, {}};
    const auto* p = reinterpret_cast<const unsigned char*>(buffer.data());
    if (std::uint16_t(p[0] | p[1] << 8) != kFrameFlag) return {FrameStatus::FramingError, {}};
    const std::uint32_t sum = readLe32(p + 2);
    const std::int32_t len = readBe32(p + 6);
    if (len <= 0) {
        consumed = kFrameHeaderSize;  // an empty header carries nothing
        return {FrameStatus::NeedMoreData, {}};
    }
    if (std::size_t(len) > kMaxFramePayload) return {FrameStatus::FramingError, {}};
    if (buffer.size() - kFrameHeaderSize < std::size_t(len)) return {FrameStatus::NeedMoreData, {}};
    const std::string_view payload = buffer.substr(kFrameHeaderSize, std::size_t(len));
    consumed = kFrameHeaderSize + std::size_t(len);
    if (frameChecksum(payload) != sum) return {FrameStatus::ChecksumError, {}};
    return {FrameStatus::Message, payload};
}

FrameStatus FrameDecoder::feed(std::string_view bytes, const MessageHandler& onMessage) {
    if (failed()) return m_error;

    auto deliver = [&](std::string_view payload) {
        try {
            onMessage(payload);
        } catch (...) {
            // A failing handler must not hold up the frames behind it.
        }
    };
    auto fail = [&](FrameStatus status) {
        m_error = status;
        m_buf.clear();
        m_buf.shrink_to_fit();
        m_pos = 0;
        return status;
    };
    // Keeps the unconsumed buffered bytes plus `rest` for the next call.
    auto stash = [&](std::string_view rest) {
        if (m_pos > 0) {
            m_buf.erase(0, m_pos);
            m_pos = 0;
        }
        m_buf.append(rest);
        return FrameStatus::NeedMoreData;
    };

    // Bytes left over from earlier reads come first. The buffer is topped
    // up only as far as the frame at its head needs, so it never grows past
    // one frame.
    while (m_pos < m_buf.size()) {
        for (;;) {
            const std::string_view head(m_buf.data() + m_pos, m_buf.size() - m_pos);
            const std::size_t need = bytesToDecide(head);
            if (head.size() >= need) break;
            const std::size_t take = std::min(need - head.size(), bytes.size());
            if (take == 0) return FrameStatus::NeedMoreData;
            m_buf.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
        }
        std::size_t consumed = 0;
        const std::string_view head(m_buf.data() + m_pos, m_buf.size() - m_pos);
        const FrameResult r = decodeFrame(head, consumed);
        m_pos += consumed;
        switch (r.status) {
            case FrameStatus::Message:
                deliver(r.payload);
                break;
            case FrameStatus::NeedMoreData:
                // Only an empty header gets here; it is consumed whole and
                // decoding goes on with what follows it.
                break;
            case FrameStatus::FramingError:
            case FrameStatus::ChecksumError:
                return fail(r.status);
        }
    }
    m_buf.clear();
    m_pos = 0;
    if (m_buf.capacity() > kKeepCapacity) m_buf.shrink_to_fit();

    // Then straight from the new bytes, without copying complete frames.
    for (;;) {
        std::size_t consumed = 0;
        const FrameResult r = decodeFrame(bytes, consumed);
        bytes.remove_prefix(consumed);
        switch (r.status) {
            case FrameStatus::Message:
                deliver(r.payload);
                break;
            case FrameStatus::NeedMoreData:
                // An empty header (consumed, nothing delivered) is skipped
                // and the bytes behind it are decoded now; only the
                // incomplete frame at the end is kept.
                if (consumed > 0) break;
                return stash(bytes);
            case FrameStatus::FramingError:
            case FrameStatus::ChecksumError:
                return fail(r.status);
        }
    }
}

void FrameDecoder::reset() {
    m_buf.clear();
    m_buf.shrink_to_fit();
    m_pos = 0;
    m_error = FrameStatus::NeedMoreData;
}

}  // namespace cf::net
