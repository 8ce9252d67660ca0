#include "net/MsgCodec.h"

#include <msgpack.hpp>

namespace cf::net {

MsgValue MsgValue::boolean(bool) { return {}; }
MsgValue MsgValue::integer(std::int64_t) { return {}; }
MsgValue MsgValue::unsignedInteger(std::uint64_t) { return {}; }
MsgValue MsgValue::floating(double) { return {}; }
MsgValue MsgValue::text(std::string_view) { return {}; }
MsgValue MsgValue::binary(std::string_view) { return {}; }
MsgValue MsgValue::array(std::vector<MsgValue>) { return {}; }
MsgValue MsgValue::map() { return {}; }
MsgValue& MsgValue::set(std::string_view, MsgValue) { return *this; }
MsgValue& MsgValue::push(MsgValue) { return *this; }
void MsgValue::encodeTo(std::string&) const {}
std::string MsgValue::encode() const { return {}; }

bool MsgView::isMap() const { return false; }
bool MsgView::isArray() const { return false; }
bool MsgView::isInteger() const { return false; }
bool MsgView::isText() const { return false; }
MsgView MsgView::get(std::string_view) const { return {}; }
std::size_t MsgView::size() const { return 0; }
MsgView MsgView::at(std::size_t) const { return {}; }
std::int64_t MsgView::asInteger() const { return 0; }
std::string MsgView::asText() const { return {}; }

struct MsgReader::Impl {
    msgpack::object_handle handle;
};
std::optional<MsgReader> MsgReader::parse(std::string_view) { return std::nullopt; }
MsgReader::MsgReader(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
MsgReader::MsgReader(MsgReader&&) noexcept = default;
MsgReader& MsgReader::operator=(MsgReader&&) noexcept = default;
MsgReader::~MsgReader() = default;
MsgView MsgReader::root() const { return {}; }

std::string buildHeartbeat() { return {}; }
std::string buildLogin(std::string_view, std::string_view, std::string_view) { return {}; }
std::string buildHistoryRequest(std::string_view, std::string_view) { return {}; }
std::string buildLoginReply(std::string_view, std::int64_t, std::string_view) { return {}; }
std::string buildHistoryReply(const std::vector<std::string>&) { return {}; }
std::string buildDrawPush(std::string_view) { return {}; }
LoginRequest readLogin(const MsgReader&) { return {}; }
HistoryRequest readHistoryRequest(const MsgReader&) { return {}; }
LoginReply readLoginReply(const MsgReader&) { return {}; }
std::vector<std::string> readHistoryReply(const MsgReader&) { return {}; }
std::string readDrawPush(const MsgReader&) { return {}; }
DrawText splitDrawText(std::string_view) { return {}; }
std::string joinDrawText(std::string_view, std::string_view) { return {}; }

}  // namespace cf::net
