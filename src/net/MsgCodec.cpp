/*
 * Builds and reads the link's MessagePack messages on top of msgpack-c. Writing assembles a
 * MsgValue tree through dotted-path set() calls and walks it once in encodeTo(), handing each node
 * to a msgpack packer that appends to a std::string. Reading runs two passes over a payload: first
 * a visitor that bounds the announced container sizes and the nesting, then the real unpack. The
 * unpacked object tree is owned by MsgReader and seen through non-owning MsgView pointers. The
 * concrete build and read functions and the byte counts for history replies sit on top of both.
 */
#include "net/MsgCodec.h"

#include <msgpack.hpp>
#ifdef DrawText
// On Windows msgpack brings <windows.h>, whose DrawText macro would rename
// the draw text of MsgCodec.h.
#undef DrawText
#endif

#include <cstring>
#include <stdexcept>

namespace cf::net {

namespace {

// msgpack::packer emits bytes by calling write(data, size). Each call appends to the bound string,
// which the sink does not own.
struct StringSink {
    std::string& out;
    void write(const char* data, std::size_t size) { out.append(data, size); }
};

// Splits a dotted path into its keys.
template <typename F>
void forEachKey(std::string_view path, F&& f) {
    // For "user.name", f gets ("user", false) and then ("name", true). A path without dots gives
    // one call with last set, and "a." ends with an empty key.
    for (;;) {
        const std::size_t dot = path.find('.');
        if (dot == std::string_view::npos) {
            f(path, true);
            return;
        }
        f(path.substr(0, dot), false);
        path.remove_prefix(dot + 1);
    }
}

}  // namespace

// ---------------------------------------------------------------- writing

MsgValue MsgValue::boolean(bool b) {
    MsgValue v;
    v.m_kind = Kind::Bool;
    v.m_bool = b;
    return v;
}

MsgValue MsgValue::integer(std::int64_t i) {
    // Non-negative values are stored as UInt, so 5 packs as a positive fixint. Only negative
    // values reach pack_int64.
    if (i >= 0) return unsignedInteger(std::uint64_t(i));
    MsgValue v;
    v.m_kind = Kind::Int;
    v.m_int = i;
    return v;
}

MsgValue MsgValue::unsignedInteger(std::uint64_t u) {
    MsgValue v;
    v.m_kind = Kind::UInt;
    v.m_uint = u;
    return v;
}

MsgValue MsgValue::floating(double d) {
    MsgValue v;
    v.m_kind = Kind::Float;
    v.m_float = d;
    return v;
}

MsgValue MsgValue::text(std::string_view s) {
    MsgValue v;
    v.m_kind = Kind::Text;
    v.m_bytes = s;
    return v;
}

MsgValue MsgValue::binary(std::string_view bytes) {
    MsgValue v;
    v.m_kind = Kind::Binary;
    v.m_bytes = bytes;
    return v;
}

MsgValue MsgValue::array(std::vector<MsgValue> items) {
    MsgValue v;
    v.m_kind = Kind::Array;
    v.m_items = std::move(items);
    return v;
}

MsgValue MsgValue::map() {
    MsgValue v;
    v.m_kind = Kind::Map;
    return v;
}

MsgValue& MsgValue::set(std::string_view path, MsgValue value) {
    if (m_kind != Kind::Map) throw std::logic_error("MsgValue::set on a value that is not a map");
    MsgValue* node = this;
    // Each key is found by a linear search of the current map. An unknown key is appended as an
    // empty map, which keeps first-set order. The last key's value is moved in, replacing an
    // existing value at its place.
    forEachKey(path, [&](std::string_view key, bool last) {
        MsgValue* found = nullptr;
        for (auto& [k, v] : node->m_entries)
            if (k == key) {
                found = &v;
                break;
            }
        if (!found) {
            node->m_entries.emplace_back(std::string(key), MsgValue::map());
            found = &node->m_entries.back().second;
        }
        // On the way, a non-map value is overwritten with an empty map: after set("user", "x"),
        // set("user.name", "ann") leaves user as {name: "ann"}.
        if (last)
            *found = std::move(value);
        else if (found->m_kind != Kind::Map)
            *found = MsgValue::map();
        // node points into its parent's entry vector, which this walk does not touch again, so the
        // pointer stays valid for the next key.
        node = found;
    });
    return *this;
}

MsgValue& MsgValue::push(MsgValue item) {
    if (m_kind != Kind::Array) throw std::logic_error("MsgValue::push on a value that is not an array");
    m_items.push_back(std::move(item));
    return *this;
}

void MsgValue::encodeTo(std::string& out) const {
    StringSink sink{out};
    msgpack::packer<StringSink> pk(sink);
    // Recursion over the value tree; the tree is built by this program, so
    // its depth is small.
    struct Packer {
        msgpack::packer<StringSink>& pk;
        StringSink& sink;
        void operator()(const MsgValue& v) const {
            switch (v.m_kind) {
                case Kind::Nil:
                    pk.pack_nil();
                    break;
                case Kind::Bool:
                    v.m_bool ? pk.pack_true() : pk.pack_false();
                    break;
                case Kind::Int:
                    pk.pack_int64(v.m_int);
                    break;
                case Kind::UInt:
                    pk.pack_uint64(v.m_uint);
                    break;
                case Kind::Float: {
                    // Always float64: the packer would turn whole numbers into
                    // integers.
                    std::uint64_t bits;
                    // The double's bits are copied out with memcpy. The loop writes them most
                    // significant byte first after the 0xCB marker, so 1.0 becomes CB 3F F0 00 00
                    // 00 00 00 00.
                    std::memcpy(&bits, &v.m_float, sizeof bits);
                    char buf[9] = {char(0xCB)};
                    for (int i = 0; i < 8; ++i) buf[1 + i] = char(bits >> (56 - 8 * i) & 0xFF);
                    sink.write(buf, sizeof buf);
                    break;
                }
                case Kind::Text:
                    // Text and map keys are written as str and Binary as bin. Each header is sized
                    // to the length and is followed by the raw bytes.
                    pk.pack_str(static_cast<std::uint32_t>(v.m_bytes.size()));
                    pk.pack_str_body(v.m_bytes.data(), static_cast<std::uint32_t>(v.m_bytes.size()));
                    break;
                case Kind::Binary:
                    pk.pack_bin(static_cast<std::uint32_t>(v.m_bytes.size()));
                    pk.pack_bin_body(v.m_bytes.data(), static_cast<std::uint32_t>(v.m_bytes.size()));
                    break;
                case Kind::Array:
                    pk.pack_array(static_cast<std::uint32_t>(v.m_items.size()));
                    for (const auto& item : v.m_items) (*this)(item);
                    break;
                case Kind::Map:
                    pk.pack_map(static_cast<std::uint32_t>(v.m_entries.size()));
                    for (const auto& [key, value] : v.m_entries) {
                        pk.pack_str(static_cast<std::uint32_t>(key.size()));
                        pk.pack_str_body(key.data(), static_cast<std::uint32_t>(key.size()));
                        (*this)(value);
                    }
                    break;
            }
        }
    };
    Packer{pk, sink}(*this);
}

std::string MsgValue::encode() const {
    std::string out;
    encodeTo(out);
    return out;
}

// ---------------------------------------------------------------- reading

namespace {

// MsgView stores a const void*; this turns it back into the msgpack object it points to.
const msgpack::object* obj(const void* p) {
    return static_cast<const msgpack::object*>(p);
}

// Nesting limit shared by the shape check and by the unpack limits in parse().
constexpr std::size_t kMaxDepth = 64;

// A first pass over the bytes that refuses what would make the unpacker
// reserve memory out of proportion to the payload: every element a
// container announces takes at least one byte (a map entry two), so a valid
// message never announces more elements in total than it has bytes. The
// unpacker reserves the announced room up front, so this has to be known
// before it runs.
class ShapeCheck : public msgpack::null_visitor {
public:
    // The budget is the payload length in bytes.
    explicit ShapeCheck(std::size_t budget) : m_budget(budget) {}
    bool start_array(std::uint32_t n) { return open(std::size_t(n)); }
    bool end_array() {
        --m_depth;
        return true;
    }
    // A map of n entries claims 2n elements, one key and one value each.
    bool start_map(std::uint32_t n) { return open(std::size_t(n) * 2); }
    bool end_map() {
        --m_depth;
        return true;
    }

private:
    bool open(std::size_t elements) {
        // m_claimed never exceeds m_budget, so the subtraction cannot wrap. In a 10-byte payload,
        // an array announcing 1000 elements is refused, and the false return ends the first pass.
        if (++m_depth > kMaxDepth || elements > m_budget - m_claimed) return false;
        m_claimed += elements;
        return true;
    }
    std::size_t m_budget;
    std::size_t m_claimed = 0;
    std::size_t m_depth = 0;
};

}  // namespace

bool MsgView::isMap() const {
    return m_obj && obj(m_obj)->type == msgpack::type::MAP;
}
bool MsgView::isArray() const {
    return m_obj && obj(m_obj)->type == msgpack::type::ARRAY;
}
bool MsgView::isText() const {
    return m_obj && obj(m_obj)->type == msgpack::type::STR;
}

bool MsgView::isInteger() const {
    return m_obj &&
           (obj(m_obj)->type == msgpack::type::POSITIVE_INTEGER || obj(m_obj)->type == msgpack::type::NEGATIVE_INTEGER);
}

MsgView MsgView::get(std::string_view path) const {
    const msgpack::object* node = obj(m_obj);
    // Every step needs the current node to be a map. Once a step misses, node stays null through
    // the remaining keys, so the result is missing.
    forEachKey(path, [&](std::string_view key, bool) {
        if (!node || node->type != msgpack::type::MAP) {
            node = nullptr;
            return;
        }
        const msgpack::object_map& m = node->via.map;
        const msgpack::object* found = nullptr;
        for (std::uint32_t i = 0; i < m.size; ++i) {
            const msgpack::object& k = m.ptr[i].key;
            // Only string keys are compared, and when a map repeats a key the first equal one
            // wins.
            if (k.type == msgpack::type::STR && std::string_view(k.via.str.ptr, k.via.str.size) == key) {
                found = &m.ptr[i].val;
                break;
            }
        }
        node = found;
    });
    return MsgView(node);
}

std::size_t MsgView::size() const {
    return isArray() ? obj(m_obj)->via.array.size : 0;
}

MsgView MsgView::at(std::size_t i) const {
    // An index past the end, or any index on a non-array (whose size() is 0), gives a missing
    // view.
    if (i >= size()) return {};
    return MsgView(&obj(m_obj)->via.array.ptr[i]);
}

std::int64_t MsgView::asInteger() const {
    // A missing value, a float and any other non-integer type read 0.
    if (!m_obj) return 0;
    const msgpack::object& o = *obj(m_obj);
    if (o.type == msgpack::type::POSITIVE_INTEGER) return static_cast<std::int64_t>(o.via.u64);
    if (o.type == msgpack::type::NEGATIVE_INTEGER) return o.via.i64;
    return 0;
}

std::string MsgView::asText() const {
    if (!m_obj) return {};
    const msgpack::object& o = *obj(m_obj);
    switch (o.type) {
        case msgpack::type::STR:
            return std::string(o.via.str.ptr, o.via.str.size);
        case msgpack::type::BIN:
            return std::string(o.via.bin.ptr, o.via.bin.size);
        // Integers become their decimal digits: -5 reads "-5".
        case msgpack::type::POSITIVE_INTEGER:
            return std::to_string(o.via.u64);
        case msgpack::type::NEGATIVE_INTEGER:
            return std::to_string(o.via.i64);
        default:
            return {};
    }
}

// The handle owns the decoded object tree. Because it sits behind the unique_ptr, it does not move
// when a MsgReader is moved, so views taken earlier stay valid.
struct MsgReader::Impl {
    msgpack::object_handle handle;
};

std::optional<MsgReader> MsgReader::parse(std::string_view payload) {
    if (payload.empty()) return std::nullopt;
    try {
        ShapeCheck check(payload.size());
        std::size_t off = 0;
        // Parsing stops with false when the shape check refuses a container, and the payload is
        // then dropped.
        if (!msgpack::parse(payload.data(), payload.size(), off, check)) return std::nullopt;
        // The second pass caps array, map, str, bin and ext sizes at the payload length and
        // nesting at kMaxDepth. Exceeding a cap throws, and the catch below turns that into
        // nothing.
        const msgpack::unpack_limit limit(payload.size(), payload.size(), payload.size(), payload.size(),
                                          payload.size(), kMaxDepth);
        // off is reset because the first pass advanced it past the value.
        off = 0;
        auto impl = std::make_unique<Impl>();
        impl->handle = msgpack::unpack(payload.data(), payload.size(), off, nullptr, nullptr, limit);
        return MsgReader(std::move(impl));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

MsgReader::MsgReader(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
MsgReader::MsgReader(MsgReader&&) noexcept = default;
MsgReader& MsgReader::operator=(MsgReader&&) noexcept = default;
MsgReader::~MsgReader() = default;

MsgView MsgReader::root() const {
    return MsgView(&m_impl->handle.get());
}

// ------------------------------------------------------ concrete messages

std::string buildHeartbeat() {
    MsgBuilder b;
    b.set("cmdIndex", kCmdHeartbeat);
    return b.encode();
}

std::string buildLogin(std::string_view userName, std::string_view userId, std::string_view accessWord) {
    MsgBuilder b;
    b.set("cmdIndex", kCmdLogin)
        .set("requestID", kLoginRequestId)
        .set("user.name", userName)
        .set("user.id", userId)
        .set("user.paw", accessWord);
    return b.encode();
}

std::string buildHistoryRequest(std::string_view requestId, std::string_view last) {
    MsgBuilder b;
    b.set("cmdIndex", kCmdHistory).set("requestID", requestId).set("params.last", last);
    return b.encode();
}

std::string buildLoginReply(std::string_view requestId, std::int64_t code, std::string_view msg) {
    MsgBuilder b;
    b.set("cmdIndex", kCmdLogin).set("requestID", requestId).set("result.code", code).set("result.msg", msg);
    return b.encode();
}

std::string buildHistoryReply(const std::vector<std::string>& drawTexts) {
    std::vector<MsgValue> items;
    items.reserve(drawTexts.size());
    for (const auto& text : drawTexts) items.push_back(MsgValue::map().set("data", std::string_view(text)));
    MsgBuilder b;
    b.set("cmdIndex", kCmdHistory).set("list", MsgValue::array(std::move(items)));
    return b.encode();
}

namespace {

std::size_t strBytes(std::size_t n) {
    // MessagePack str sizes: fixstr holds up to 31 bytes, then str8, str16 and str32 add headers
    // of 2, 3 and 5 bytes. A 17-byte text takes 18.
    return n < 32 ? 1 + n : n < 256 ? 2 + n : n <= 0xFFFF ? 3 + n : 5 + n;
}

std::size_t containerHeaderBytes(std::size_t n) {
    // fixarray and fixmap hold up to 15 elements in one byte; 16-bit and 32-bit counts take 3 and
    // 5 bytes.
    return n <= 15 ? 1 : n <= 0xFFFF ? 3 : 5;
}

}  // namespace

// Sums a 1-byte map header, "cmdIndex" (9 bytes), the fixint 12 (1 byte), "list" (5 bytes) and the
// array header. That gives 17 bytes for 3 entries and 19 for 20.
std::size_t historyReplyBytes(std::size_t entries) {
    // {"cmdIndex": 12, "list": [...]}
    return containerHeaderBytes(2) + strBytes(8) + 1 + strBytes(4) + containerHeaderBytes(entries);
}

// Adds a 1-byte map header, "data" (5 bytes) and the text: "20190101023,37251" (17 bytes) gives 1
// + 5 + 18 = 24.
std::size_t historyEntryBytes(std::string_view drawText) {
    // {"data": text}
    return containerHeaderBytes(1) + strBytes(4) + strBytes(drawText.size());
}

std::string buildDrawPush(std::string_view drawText) {
    MsgBuilder b;
    b.set("cmdIndex", kCmdDrawPush).set("params.msg", drawText);
    return b.encode();
}

LoginRequest readLogin(const MsgReader& m) {
    // Fields follow the struct's member order, and absent keys come back empty.
    return {m.text("requestID"), m.text("user.name"), m.text("user.id"), m.text("user.paw")};
}

HistoryRequest readHistoryRequest(const MsgReader& m) {
    return {m.text("requestID"), m.text("params.last")};
}

LoginReply readLoginReply(const MsgReader& m) {
    return {m.text("requestID"), m.integer("result.code"), m.text("result.msg")};
}

std::vector<std::string> readHistoryReply(const MsgReader& m) {
    const MsgView list = m.get("list");
    std::vector<std::string> out;
    out.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) out.push_back(list.at(i).text("data"));
    return out;
}

std::string readDrawPush(const MsgReader& m) {
    return m.text("params.msg");
}

DrawText splitDrawText(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) return {};
    // Only the first comma cuts: "a,b,c" gives issue "a" and number "b,c".
    return {std::string(text.substr(0, comma)), std::string(text.substr(comma + 1))};
}

std::string joinDrawText(std::string_view issue, std::string_view number) {
    std::string s;
    s.reserve(issue.size() + 1 + number.size());
    s.append(issue).append(1, ',').append(number);
    return s;
}

}  // namespace cf::net
