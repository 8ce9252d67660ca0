#pragma once
// CRC-32 (IEEE 802.3, zlib's crc32) of update archives, and the check of a
// file against the "crc" text of an update reply.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace cf::update {

// CRC-32 of all bytes of the file, read in chunks; 0 when it cannot be opened.
std::uint32_t fileCrc32(const std::filesystem::path& file);

// CRC-32 of bytes in memory.
std::uint32_t crc32Of(std::string_view bytes);

// The low 32 bits of the integer value of a decimal "crc" text (optional
// sign, digits, within the 64-bit range); nothing when it is not an integer.
// So both the unsigned form "3735928559" and the signed 32-bit form
// "-559038737" give 0xDEADBEEF.
std::optional<std::uint32_t> parseCrcText(std::string_view text);

enum class CrcCheck { Match, Mismatch, NotInteger };
// Compares a CRC value with a "crc" text.
CrcCheck checkCrc(std::uint32_t crc, std::string_view text);

}  // namespace cf::update
