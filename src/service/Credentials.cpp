/*
 * Hashes and checks passwords with PBKDF2-HMAC-SHA256 through nettle, draws random bytes from
 * getrandom, and recodes UTF-8 text through Latin-1 bytes. hashPassword draws a 16-byte salt and
 * returns "pbkdf2-sha256$iterations$salt$hash" with the salt and hash in lowercase hex.
 * verifyPassword splits such a string, checks each part, recomputes the hash with the stored salt
 * and iteration count, and compares the two 32-byte results.
 */
#include "service/Credentials.h"

#include <nettle/hmac.h>
#include <nettle/memops.h>
#include <nettle/sha2.h>
#include <sys/random.h>

#include <charconv>
#include <cstring>
#include <random>
#include <stdexcept>

namespace cf::service {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr std::size_t kSaltLen = 16;
constexpr std::size_t kHashLen = 32;

// Each byte becomes two lowercase digits, high nibble first: 0xA5 gives "a5".
std::string toHex(const std::uint8_t* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        s.push_back(digits[p[i] >> 4]);
        s.push_back(digits[p[i] & 15]);
    }
    return s;
}

bool fromHex(std::string_view hex, std::vector<std::uint8_t>& out) {
    // Odd lengths fail; either letter case is accepted, and an empty string yields no bytes and
    // succeeds.
    if (hex.size() % 2) return false;
    out.clear();
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = val(hex[i]), lo = val(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

}  // namespace

void pbkdf2Sha256(std::string_view password, const std::uint8_t* salt, std::size_t saltLen, unsigned iterations,
                  std::uint8_t (&out)[32]) {
    // One block of output: U1 = HMAC(P, S || 1), Ui = HMAC(P, Ui-1), the
    // result their XOR. The HMAC's inner and outer states after the key are
    // worked out once; each round is then two hashes of 32 bytes, without
    // the generic HMAC's copies and calls around them. (Every login hashes:
    // this is what a login costs.)
    hmac_sha256_ctx key;
    hmac_sha256_set_key(&key, password.size(), reinterpret_cast<const std::uint8_t*>(password.data()));
    // The block index is 1 in big-endian order; one block is enough because the 32-byte output is
    // one SHA-256 digest.
    static const std::uint8_t kBlockOne[4] = {0, 0, 0, 1};
    std::uint8_t u[SHA256_DIGEST_SIZE];
    hmac_sha256_update(&key, saltLen, salt);
    hmac_sha256_update(&key, sizeof kBlockOne, kBlockOne);
    hmac_sha256_digest(&key, sizeof u, u);
    std::memcpy(out, u, sizeof u);
    // With 1 iteration, or 0, the loop does not run and the result is U1 alone.
    for (unsigned i = 1; i < iterations; ++i) {
        // Each round starts from a copy of the saved state, so key stays unchanged for the next
        // round.
        sha256_ctx h = key.inner;
        sha256_update(&h, sizeof u, u);
        sha256_digest(&h, sizeof u, u);
        h = key.outer;
        sha256_update(&h, sizeof u, u);
        sha256_digest(&h, sizeof u, u);
        for (std::size_t k = 0; k < sizeof u; ++k) out[k] ^= u[k];
    }
}

std::vector<std::uint8_t> randomBytes(std::size_t n) {
    std::vector<std::uint8_t> out(n);
    std::size_t got = 0;
    while (got < n) {
        // getrandom may return fewer bytes than asked, so the loop continues from got; an error or
        // a zero return ends it.
        const ssize_t r = getrandom(out.data() + got, n - got, 0);
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    if (got < n) {
        // Any bytes still missing come from random_device, one byte (the low 8 bits of each
        // result) per call.
        std::random_device rd;
        for (; got < n; ++got) out[got] = static_cast<std::uint8_t>(rd());
    }
    return out;
}

std::uint32_t randomU32() {
    const auto b = randomBytes(4);
    // Bytes are assembled little-endian: 01 02 03 04 gives 0x04030201.
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::string hashPassword(std::string_view password, unsigned iterations) {
    const auto salt = randomBytes(kSaltLen);
    std::uint8_t hash[kHashLen];
    pbkdf2Sha256(password, salt.data(), salt.size(), iterations, hash);
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + toHex(salt.data(), salt.size()) + "$" +
           toHex(hash, sizeof hash);
}

bool verifyPassword(std::string_view password, std::string_view stored) {
    std::string_view parts[4];
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three parts end at a "$" and the fourth runs to the end; fewer than three "$"
        // fails.
        const std::size_t end = i < 3 ? stored.find('$', start) : stored.size();
        if (end == std::string_view::npos) return false;
        parts[i] = stored.substr(start, end - start);
        start = end + 1;
    }
    if (parts[0] != kScheme) return false;
    unsigned iterations = 0;
    const auto [p, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // The count must use the whole field and lie between 1 and ten million, which bounds the work
    // one stored string can ask for.
    if (ec != std::errc() || p != parts[1].data() + parts[1].size() || iterations == 0 || iterations > 10'000'000)
        return false;
    std::vector<std::uint8_t> salt, want;
    // The stored hash must decode to exactly 32 bytes; the salt may be any length.
    if (!fromHex(parts[2], salt) || !fromHex(parts[3], want) || want.size() != kHashLen) return false;
    std::uint8_t got[kHashLen];
    pbkdf2Sha256(password, salt.data(), salt.size(), iterations, got);
    // memeql_sec returns nonzero when equal and reads all 32 bytes instead of stopping at the
    // first difference.
    return memeql_sec(got, want.data(), kHashLen) != 0;
}

// Each byte is taken as code point U+0000 to U+00FF: bytes below 0x80 stay as they are, others
// become two bytes, so 0xE9 gives C3 A9.
std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// UTF-8 is decoded to code points, each UTF-16 unit keeps only its low 8 bits, and the bytes are
// re-encoded by latin1ToUtf8: "é" stays C3 A9, while "中" (U+4E2D) becomes "-" (0x2D).
std::string webApiForm(std::string_view s) {
    std::string latin1;
    std::size_t i = 0;
    auto cont = [&](std::size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c, len = 1;
        } else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
            cp = (c & 0x1Fu) << 6 | (s[i + 1] & 0x3F), len = 2;
        } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            cp = (c & 0x0Fu) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F), len = 3;
        } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = (c & 0x07u) << 18 | (s[i + 1] & 0x3F) << 12 | (s[i + 2] & 0x3F) << 6 | (s[i + 3] & 0x3F), len = 4;
        } else {
            // A byte that does not start a complete sequence is taken as the code point of its own
            // value.
            cp = c, len = 1;  // a stray byte stands for itself
        }
        i += len;
        // U+1F600 gives units D83D and DE00, kept as the bytes 3D and 00.
        if (cp >= 0x10000) {  // a surrogate pair: two UTF-16 units
            cp -= 0x10000;
            latin1.push_back(static_cast<char>((0xD800 + (cp >> 10)) & 0xFF));
            latin1.push_back(static_cast<char>((0xDC00 + (cp & 0x3FF)) & 0xFF));
        } else {
            latin1.push_back(static_cast<char>(cp & 0xFF));
        }
    }
    return latin1ToUtf8(latin1);
}

}  // namespace cf::service
