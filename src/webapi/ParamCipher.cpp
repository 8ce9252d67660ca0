/*
 * Implements the web API's parameter cipher and reply handling. Texts become UTF-16 code units,
 * are cut to their low bytes, NUL-padded to whole DES blocks, encrypted block by block and written
 * as hex. Replies take the reverse path and are read back as one character per byte before JSON
 * parsing. decodeReply chains decryptReply and the JSON parser and turns every cipher or parse
 * failure into an empty ApiReply; readServerData then reads that reply through splitReplyFields
 * and the status-word table. The parameter builders only join fields with "|"; the only state kept
 * between calls is the word list that statusWords builds once.
 */
#include "webapi/ParamCipher.h"

#include <nettle/des.h>
#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cstring>

namespace cf::webapi {

namespace {

// UTF-8 to UTF-16 code units. A byte that does not start a well-formed
// sequence stands for the character of the same code (U+0080..U+00FF), so
// no input is refused here.
std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        char32_t cp = 0;
        // The lead byte fixes the sequence length; 0x80..0xC1 and 0xF5..0xFF fall through with len
        // 0, so they are always taken as single characters.
        if (b0 < 0x80) {
            len = 1;
            cp = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            cp = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07;
        }
        // A sequence cut off by the end of the input fails here and falls back below.
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                ok = false;
            else
                cp = cp << 6 | (b & 0x3F);
        }
        // Rejects overlong 3- and 4-byte forms, UTF-16 surrogate values and code points past
        // U+10FFFF; for example, "é" as C3 A9 passes with cp = 0x03 << 6 | 0x29 = 0xE9.
        if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                   (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
            ok = false;
        // Only the lead byte is consumed, and its followers are examined again as new leads, so a
        // lone 0xFF becomes U+00FF.
        if (!ok) {
            out.push_back(char16_t(b0));
            ++i;
            continue;
        }
        // Above the BMP a surrogate pair is written: U+1F600 gives 0xF600 after the subtraction,
        // so 0xD83D then 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += len;
    }
    return out;
}

// Characters of code 0..255 (one per byte) as UTF-8.
std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            // Two-byte form of a code 0x80..0xFF: 0xE9 gives C3 A9.
            out.push_back(char(0xC0 | c >> 6));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Each code unit keeps only its low 8 bits: U+00E9 gives 0xE9, but U+4E2D gives 0x2D, and the
// upper byte is not carried through the cipher.
std::string lowBytes(std::u16string_view s) {
    std::string out(s.size(), '\0');
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = char(s[i] & 0xFF);
    return out;
}

// The DES key: the low bytes of the key text's first 8 characters, NUL-filled.
// Parity bits are ignored; weak keys are used as they are.
des_ctx makeKey(std::string_view keyText) {
    const std::u16string units = toUtf16(keyText);
    std::array<std::uint8_t, DES_KEY_SIZE> key{};
    // A key text "abc" gives 61 62 63 followed by five zero bytes; characters after the eighth are
    // ignored.
    for (std::size_t i = 0; i < key.size() && i < units.size(); ++i) key[i] = std::uint8_t(units[i] & 0xFF);
    des_ctx ctx;
    des_set_key(&ctx, key.data());
    return ctx;
}

// Returns -1 for anything that is not a hex digit, non-ASCII characters included.
int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// Floating-point numbers, booleans, null, arrays and objects all give "".
std::string jsonText(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    return {};
}

}  // namespace

std::string encryptBytes(std::string_view bytes, std::string_view key) {
    // Decryption strips trailing NULs, so a message ending in NUL could not come back unchanged;
    // it is refused instead.
    if (!bytes.empty() && bytes.back() == '\0') throw CipherError(std::string(kLastCharNulText));
    std::string plain(bytes);
    // Rounds up to a whole block: 5 bytes become 8, 16 stay 16, and 0 stays 0, so "" encrypts to
    // "".
    plain.resize((plain.size() + DES_BLOCK_SIZE - 1) / DES_BLOCK_SIZE * DES_BLOCK_SIZE, '\0');
    const des_ctx ctx = makeKey(key);
    std::string cipher(plain.size(), '\0');
    // ECB: des_encrypt handles every block on its own.
    des_encrypt(&ctx, plain.size(), reinterpret_cast<std::uint8_t*>(cipher.data()),
                reinterpret_cast<const std::uint8_t*>(plain.data()));
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(cipher.size() * 2);
    // Two upper-case digits per byte, high nibble first: 0x3A gives "3A".
    for (unsigned char c : cipher) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 0x0F]);
    }
    return hex;
}

std::string decryptBytes(std::string_view hexText, std::string_view key) {
    const std::u16string hex = toUtf16(hexText);
    std::string cipher;
    cipher.reserve(hex.size() / 2);
    // Reads pairs only, so a final odd digit is skipped; the first non-hex pair throws before any
    // decryption.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]);
        const int lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) throw CipherError(std::string(kNotHexText));
        cipher.push_back(char(hi << 4 | lo));
    }
    // Drops a partial last block: 18 digits give 9 bytes, and only 8 are decrypted.
    cipher.resize(cipher.size() / DES_BLOCK_SIZE * DES_BLOCK_SIZE);
    const des_ctx ctx = makeKey(key);
    std::string plain(cipher.size(), '\0');
    des_decrypt(&ctx, cipher.size(), reinterpret_cast<std::uint8_t*>(plain.data()),
                reinterpret_cast<const std::uint8_t*>(cipher.data()));
    // Strips the padding; a plain text that is all NULs gives "".
    const std::size_t end = plain.find_last_not_of('\0');
    plain.resize(end == std::string::npos ? 0 : end + 1);
    return plain;
}

std::string encryptParam(std::u16string_view text, std::string_view key) {
    // Only a last unit of U+0000 is caught here; a last unit such as U+0100, whose low byte is 0,
    // is refused by encryptBytes.
    if (!text.empty() && text.back() == 0) throw CipherError(std::string(kLastCharNulText));
    return encryptBytes(lowBytes(text), key);
}

std::string encryptParam(std::string_view text, std::string_view key) {
    // toUtf16 never fails: an invalid byte becomes U+0080..U+00FF, so its own byte value survives
    // lowBytes.
    return encryptParam(std::u16string_view(toUtf16(text)), key);
}

std::string decryptReply(std::string_view hex, std::string_view key) {
    // Each decrypted byte is read as the character of that code: byte 0xE9 gives "é" as C3 A9.
    return latin1ToUtf8(decryptBytes(hex, key));
}

ApiReply decodeReply(std::string_view body, std::string_view key) {
    ApiReply reply;
    std::string text;
    try {
        // Only a non-hex pair throws here; an empty or short body simply decrypts to "".
        text = decryptReply(body, key);
    } catch (const CipherError&) {
        return reply;
    }
    // With exceptions off, invalid text yields a discarded value, which is not an object, so the
    // reply stays empty.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return reply;
    reply.isObject = true;
    // is_number_integer is also true for unsigned values, which are read through uint64_t first.
    if (auto it = j.find("code"); it != j.end() && it->is_number_integer())
        reply.code = it->is_number_unsigned() ? std::int64_t(it->get<std::uint64_t>()) : it->get<std::int64_t>();
    if (auto it = j.find("data"); it != j.end()) reply.data = jsonText(*it);
    if (auto it = j.find("crc"); it != j.end()) reply.crc = jsonText(*it);
    // A "crc" that is "" or of a type jsonText does not read counts as absent.
    reply.hasCrc = !reply.crc.empty();
    return reply;
}

std::string encodeReply(std::string_view jsonObjectText, std::string_view key) {
    const nlohmann::json j = nlohmann::json::parse(jsonObjectText, nullptr, false);
    if (j.is_discarded()) throw std::invalid_argument("encodeReply: not a JSON text");
    return encryptBytes(j.dump(-1, ' ', true), key);
}

bool hostCheckPassed(std::string_view body) {
    // Blanks, line breaks and other control characters.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!body.empty() && blank(body.front())) body.remove_prefix(1);
    while (!body.empty() && blank(body.back())) body.remove_suffix(1);
    return body == kHostOkBody;
}

std::string hostOfUrl(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    const std::size_t start = scheme + 3;
    const std::size_t slash = url.find('/', start);
    if (slash == std::string_view::npos) return {};
    std::string_view host = url.substr(start, slash - start);
    if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) host = host.substr(0, colon);
    return std::string(host);
}

namespace {

struct StatusWord {
    std::string_view word;
    std::string_view message;
};

// Looked up linearly by exact, case-sensitive match.
constexpr StatusWord kStatusWords[] = {
    {"error", "参数错误"},
    {"timeout", "登陆超时，请重新登陆"},
    {"loginagain", "用户在其他地方登陆,此处已下线！"},
    {"loginerr", "用户名或密码错误！"},
    {"versionerr", "您当前版本太低，请升级新版本，客服QQ："},
};

}  // namespace

std::string statusWordMessage(std::string_view word) {
    for (const auto& s : kStatusWords)
        if (s.word == word) {
            std::string msg(s.message);
            // Only "versionerr" gets the support contact appended.
            if (word == "versionerr") msg += kSupportContact;
            return msg;
        }
    return {};
}

const std::vector<std::string_view>& statusWords() {
    // Built once on first use; the views point into the constant table, so they stay valid for the
    // whole run.
    static const std::vector<std::string_view> words = [] {
        std::vector<std::string_view> w;
        for (const auto& s : kStatusWords) w.push_back(s.word);
        return w;
    }();
    return words;
}

std::string serverDataParams(std::string_view userName, std::string_view password, std::string_view firstStamp,
                             std::string_view latestStamp, int loginStatus) {
    std::string s;
    // Gives, for example, "user|pw|5|s1|s2|1"; a "|" inside a field would add a field.
    s.append(userName).append("|").append(password).append("|");
    s.append(std::to_string(kProductCode)).append("|");
    s.append(firstStamp).append("|").append(latestStamp).append("|");
    s.append(std::to_string(loginStatus));
    return s;
}

std::string userLoginParams(std::string_view userName, std::string_view password, std::string_view im,
                            std::string_view mobile, std::string_view email) {
    std::string s;
    s.append(userName).append("|").append(password).append("|").append(im).append("|");
    s.append(mobile).append("|").append(email).append("|").append(std::to_string(kProductCode));
    return s;
}

std::string updateParams(int productCode, std::string_view version) {
    return std::to_string(productCode) + "|" + std::string(version);
}

std::vector<std::string> splitReplyFields(std::string_view data) {
    std::vector<std::string> fields;
    if (data.empty()) return fields;
    std::string current;
    // "a|b\r\nc" gives "a", "b", "c"; "\r\r" gives three empty fields, since each lone CR is its
    // own break.
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '|' || c == '\n' || c == '\r') {
            fields.push_back(std::move(current));
            current.clear();
            // A CR directly followed by LF counts as one break.
            if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
        } else {
            current.push_back(c);
        }
    }
    // The last field is always pushed, so "a|" gives "a" and "".
    fields.push_back(std::move(current));
    return fields;
}

namespace {

// The value of a text that is wholly a 32-bit integer (optional sign), else 0.
std::int32_t int32OrZero(std::string_view s) {
    // from_chars does not accept a leading "+", so it is stripped here; "+-5" is refused rather
    // than read as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return 0;
    }
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Out-of-range values, trailing text such as "12a", and an empty text all give 0.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return 0;
    return v;
}

}  // namespace

ServerDataResult readServerData(const ApiReply& reply, std::string_view userName) {
    ServerDataResult r;
    r.info.Clear();
    r.info.UserName = userName;
    if (reply.code == 1) {
        r.accepted = true;
        const std::vector<std::string> fields = splitReplyFields(reply.data);
        // Code 1 with fewer than 5 fields stays accepted but leaves Msg 0 and MsgInfo empty.
        if (fields.size() >= 5) {
            r.info.Msg = 1;
            r.latestStamp = fields[2];
            r.info.UserID = int32OrZero(fields[4]);
        }
    } else {
        r.info.Msg = 0;
        // On a refusal, "data" is read as a status word; an unknown word gives an empty message.
        r.info.MsgInfo = statusWordMessage(reply.data);
    }
    return r;
}

}  // namespace cf::webapi
