/*
 * Turns a hexadecimal public key text into a 32-byte Ed25519 key and checks a 64-byte signature
 * over a message with nettle's Ed25519 verification.
 */
#include "update/Signature.h"

#include <nettle/eddsa.h>

#ifndef CF_UPDATE_PUBLIC_KEY
#define CF_UPDATE_PUBLIC_KEY ""
#endif

namespace cf::update {

// Ties this file's key and signature sizes to nettle's, so a mismatch stops the build.
static_assert(kPublicKeySize == ED25519_KEY_SIZE && kSignatureSize == ED25519_SIGNATURE_SIZE);

std::optional<PublicKey> parsePublicKey(std::string_view hex) {
    // Only exactly 64 characters are read; every character is checked, and any that is not a
    // hexadecimal digit gives nothing.
    if (hex.size() != 2 * kPublicKeySize) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    PublicKey key{};
    for (std::size_t i = 0; i < kPublicKeySize; ++i) {
        const int hi = nibble(hex[2 * i]);
        const int lo = nibble(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The first digit of each pair is the high nibble, e.g. "a5" gives 0xA5.
        key[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return key;
}

std::optional<PublicKey> builtInPublicKey() {
    return parsePublicKey(CF_UPDATE_PUBLIC_KEY);
}

bool verifySignature(const PublicKey& key, std::string_view message, std::string_view signature) {
    if (signature.size() != kSignatureSize) return false;
    // nettle returns 1 only for a valid signature, so any other result counts as false.
    return ed25519_sha512_verify(key.data(), message.size(), reinterpret_cast<const std::uint8_t*>(message.data()),
                                 reinterpret_cast<const std::uint8_t*>(signature.data())) == 1;
}

}  // namespace cf::update
