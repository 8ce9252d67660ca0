#pragma once
// Messages of the data-service link: MessagePack maps with string keys.
// A dotted key names a path ("params.last" is the key "last" of the map held
// by the key "params" of the root map). Writing builds the intermediate maps
// and keeps keys in the order they were first set; every value is written in
// its shortest MessagePack form.
//
// Reading rules the handlers rely on:
//  - integer(): a missing key, or a value that is not an integer, reads 0;
//  - text(): a missing key reads ""; an integer reads as its decimal digits;
//    a string (or binary) value reads as its bytes; any other type reads "".
// `cmdIndex` decides what a message is.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cf::net {

// Command numbers (`cmdIndex`).
inline constexpr std::int64_t kCmdHeartbeat = 0;
inline constexpr std::int64_t kCmdLogin = 11;
inline constexpr std::int64_t kCmdHistory = 12;
inline constexpr std::int64_t kCmdDrawPush = 13;

inline constexpr std::string_view kLoginRequestId = "login";

// ---------------------------------------------------------------- writing

// A value of a message under construction.
class MsgValue {
public:
    enum class Kind { Nil, Bool, Int, UInt, Float, Text, Binary, Array, Map };

    MsgValue() = default;  // nil
    static MsgValue nil() { return {}; }
    static MsgValue boolean(bool b);
    static MsgValue integer(std::int64_t v);
    static MsgValue unsignedInteger(std::uint64_t v);
    static MsgValue floating(double v);
    static MsgValue text(std::string_view s);
    static MsgValue binary(std::string_view bytes);
    static MsgValue array(std::vector<MsgValue> items = {});
    static MsgValue map();

    Kind kind() const { return m_kind; }

    // Map access by dotted path. set() creates intermediate maps (replacing
    // a non-map value on the way) and replaces an existing value in place.
    // Only valid on a Map value.
    MsgValue& set(std::string_view path, MsgValue value);
    MsgValue& set(std::string_view path, std::int64_t v) { return set(path, integer(v)); }
    MsgValue& set(std::string_view path, int v) { return set(path, integer(v)); }
    MsgValue& set(std::string_view path, std::string_view s) { return set(path, text(s)); }
    MsgValue& set(std::string_view path, const char* s) { return set(path, text(s)); }

    // Array access. Only valid on an Array value.
    MsgValue& push(MsgValue item);

    // Appends the MessagePack bytes of this value to out.
    void encodeTo(std::string& out) const;
    std::string encode() const;

private:
    Kind m_kind = Kind::Nil;
    bool m_bool = false;
    std::int64_t m_int = 0;
    std::uint64_t m_uint = 0;
    double m_float = 0;
    std::string m_bytes;                                      // Text, Binary
    std::vector<MsgValue> m_items;                            // Array
    std::vector<std::pair<std::string, MsgValue>> m_entries;  // Map, in order
};

// The builder of one outgoing message (a root map). Reused for every message
// the link sends: clear(), set the keys, encode().
class MsgBuilder {
public:
    void clear() { m_root = MsgValue::map(); }
    MsgBuilder& set(std::string_view path, MsgValue value) {
        m_root.set(path, std::move(value));
        return *this;
    }
    MsgBuilder& set(std::string_view path, std::int64_t v) {
        m_root.set(path, v);
        return *this;
    }
    MsgBuilder& set(std::string_view path, int v) {
        m_root.set(path, v);
        return *this;
    }
    MsgBuilder& set(std::string_view path, std::string_view s) {
        m_root.set(path, s);
        return *this;
    }
    MsgBuilder& set(std::string_view path, const char* s) {
        m_root.set(path, s);
        return *this;
    }
    std::string encode() const { return m_root.encode(); }
    const MsgValue& root() const { return m_root; }

private:
    MsgValue m_root = MsgValue::map();
};

// ---------------------------------------------------------------- reading

// A non-owning view of one value inside a decoded message; valid while the
// MsgReader it came from lives. A default view is "missing".
class MsgView {
public:
    MsgView() = default;

    bool exists() const { return m_obj != nullptr; }
    bool isMap() const;
    bool isArray() const;
    bool isInteger() const;
    bool isText() const;

    // The value at a dotted path below this map (missing if any step is
    // missing or not a map).
    MsgView get(std::string_view path) const;
    // Array elements; size() is 0 for anything but an array.
    std::size_t size() const;
    MsgView at(std::size_t i) const;

    // Reading rules above.
    std::int64_t asInteger() const;
    std::string asText() const;
    std::int64_t integer(std::string_view path) const { return get(path).asInteger(); }
    std::string text(std::string_view path) const { return get(path).asText(); }

private:
    friend class MsgReader;
    explicit MsgView(const void* obj) : m_obj(obj) {}
    const void* m_obj = nullptr;  // const msgpack::object*
};

// One decoded message. parse() returns nothing for bytes that are not
// MessagePack (such a payload is dropped like an unknown `cmdIndex`); bytes
// after the first complete value are ignored.
class MsgReader {
public:
    static std::optional<MsgReader> parse(std::string_view payload);

    MsgReader(MsgReader&&) noexcept;
    MsgReader& operator=(MsgReader&&) noexcept;
    ~MsgReader();

    MsgView root() const;
    MsgView get(std::string_view path) const { return root().get(path); }
    std::int64_t integer(std::string_view path) const { return root().integer(path); }
    std::string text(std::string_view path) const { return root().text(path); }
    std::int64_t cmdIndex() const { return integer("cmdIndex"); }

private:
    struct Impl;
    explicit MsgReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// ------------------------------------------------------ concrete messages

// Client to service.
std::string buildHeartbeat();                      // cmdIndex 0
std::string buildLogin(std::string_view userName,  // cmdIndex 11, requestID "login",
                       std::string_view userId,    // user.name, user.id, user.paw
                       std::string_view accessWord);
std::string buildHistoryRequest(std::string_view requestId,  // cmdIndex 12, requestID,
                                std::string_view last);      // params.last

// Service to client.
std::string buildLoginReply(std::string_view requestId,                    // cmdIndex 11, requestID,
                            std::int64_t code,                             // result.code (0 accepted, -1 refused),
                            std::string_view msg);                         // result.msg
std::string buildHistoryReply(const std::vector<std::string>& drawTexts);  // cmdIndex 12, list[].data
std::string buildDrawPush(std::string_view drawText);                      // cmdIndex 13, params.msg
// The size of buildHistoryReply(texts) is historyReplyBytes(texts.size())
// plus historyEntryBytes(t) for every text t: what a sender needs to fill a
// reply up to the frame limit without encoding it twice.
std::size_t historyReplyBytes(std::size_t entries);
std::size_t historyEntryBytes(std::string_view drawText);

struct LoginRequest {
    std::string requestId, userName, userId, accessWord;
};
struct HistoryRequest {
    std::string requestId, last;
};
struct LoginReply {
    std::string requestId;
    std::int64_t code = 0;
    std::string msg;
};

// The readers apply the reading rules; they do not check `cmdIndex`.
LoginRequest readLogin(const MsgReader& m);
HistoryRequest readHistoryRequest(const MsgReader& m);
LoginReply readLoginReply(const MsgReader& m);
// The `data` text of every entry of `list`, in order (empty when `list` is
// missing or not an array; an entry that is not a map gives "").
std::vector<std::string> readHistoryReply(const MsgReader& m);
// `params.msg` of a draw push.
std::string readDrawPush(const MsgReader& m);

// A draw text "20190101023,37251" cut at the first comma. Without a comma
// both parts are empty (the handlers ignore such a text).
struct DrawText {
    std::string issue;
    std::string number;
};
DrawText splitDrawText(std::string_view text);
// issue + "," + number.
std::string joinDrawText(std::string_view issue, std::string_view number);

}  // namespace cf::net
