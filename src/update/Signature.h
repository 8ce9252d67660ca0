#pragma once
// Proof of origin for downloaded archives: an Ed25519 signature (RFC 8032,
// the 64 raw bytes `openssl pkeyutl -sign -rawin` writes) over the whole
// archive, made with the publisher's private key and checked against the
// public key built into the program. The signature travels as a file of its
// own at the archive's address followed by ".sig".

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cf::update {

inline constexpr std::size_t kPublicKeySize = 32;
inline constexpr std::size_t kSignatureSize = 64;
inline constexpr std::string_view kSignatureSuffix = ".sig";

using PublicKey = std::array<std::uint8_t, kPublicKeySize>;

// 64 hexadecimal digits (either case) as a key; nothing for any other text.
std::optional<PublicKey> parsePublicKey(std::string_view hex);

// The publisher's key this program was built with (the build setting
// CF_UPDATE_PUBLIC_KEY); nothing when the build has none, and then no update
// is ever downloaded.
std::optional<PublicKey> builtInPublicKey();

// True only for a signature of exactly 64 bytes that the key made over
// exactly these bytes.
bool verifySignature(const PublicKey& key, std::string_view message, std::string_view signature);

}  // namespace cf::update
