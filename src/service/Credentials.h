#pragma once
// Passwords are kept as salted PBKDF2-HMAC-SHA256 hashes, never in the clear:
//   "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cf::service {

// n bytes from the system's random source.
std::vector<std::uint8_t> randomBytes(std::size_t n);
std::uint32_t randomU32();

std::string hashPassword(std::string_view password, unsigned iterations = 20000);
// PBKDF2-HMAC-SHA256 (RFC 8018) with one block, 32 bytes, of output.
void pbkdf2Sha256(std::string_view password, const std::uint8_t* salt, std::size_t saltLen, unsigned iterations,
                  std::uint8_t (&out)[32]);
// Constant-time comparison; false for a malformed stored text.
bool verifyPassword(std::string_view password, std::string_view stored);

// The text as the web API sees it: the parameter cipher keeps only the low
// byte of each UTF-16 unit, so a name typed with characters above U+00FF
// arrives reduced. This reduces UTF-8 text the same way and returns the
// resulting Latin-1 characters as UTF-8, the form names are stored in.
std::string webApiForm(std::string_view utf8);
// Latin-1 bytes (as the parameter cipher delivers them) as UTF-8.
std::string latin1ToUtf8(std::string_view latin1);

}  // namespace cf::service
