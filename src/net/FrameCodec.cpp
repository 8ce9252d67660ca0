#include "net/FrameCodec.h"

namespace cf::net {

FrameTooLarge::FrameTooLarge()
    : std::runtime_error("数据包太大,请在业务层分拆发送,最大数据包[10485760]!") {}

std::uint32_t frameChecksum(std::string_view) { return 0; }
void encodeFrame(std::string_view, std::string&) {}
std::string encodeFrame(std::string_view) { return {}; }
FrameResult decodeFrame(std::string_view, std::size_t& consumed) { consumed = 0; return {}; }
FrameStatus FrameDecoder::feed(std::string_view, const MessageHandler&) { return m_error; }
void FrameDecoder::reset() { m_buf.clear(); m_pos = 0; m_error = FrameStatus::NeedMoreData; }

}  // namespace cf::net
