/*
 * Computes CRC-32 values with zlib's crc32_z, either of bytes in memory or of a file read in 64
 * KiB chunks, and parses and compares the decimal text an update reply gives for one.
 */
#include "update/Crc32.h"

#include <zlib.h>

#include <charconv>
#include <fstream>
#include <vector>

namespace cf::update {

std::uint32_t crc32Of(std::string_view bytes) {
    return static_cast<std::uint32_t>(crc32_z(0L, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

std::uint32_t fileCrc32(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // An unopenable file gives 0, the same value as an empty file.
    if (!in) return 0;
    std::vector<char> chunk(64 * 1024);
    uLong crc = crc32_z(0L, Z_NULL, 0);
    while (in) {
        in.read(chunk.data(), std::streamsize(chunk.size()));
        const std::streamsize got = in.gcount();
        // A read that ends the file early still reports what it got, so the last partial chunk is
        // added before the loop stops.
        if (got <= 0) break;
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(chunk.data()), std::size_t(got));
    }
    return static_cast<std::uint32_t>(crc);
}

std::optional<std::uint32_t> parseCrcText(std::string_view text) {
    std::string_view digits = text;
    // from_chars does not accept a leading '+', so it is stripped here, and only when a digit
    // follows it, so "+-5" and "+" stay refused.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // Taking the low 32 bits maps a negative value onto its unsigned form, e.g. -1 becomes
    // 0xFFFFFFFF.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}

CrcCheck checkCrc(std::uint32_t crc, std::string_view text) {
    const auto expected = parseCrcText(text);
    if (!expected) return CrcCheck::NotInteger;
    return *expected == crc ? CrcCheck::Match : CrcCheck::Mismatch;
}

}  // namespace cf::update
