#include "update/UpdaterVersion.h"

#include <cstdint>
#include <fstream>
#include <system_error>

namespace cf::update {

namespace {

std::uint32_t le32(std::string_view b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;
constexpr std::uint32_t kFixedInfoVersion = 0x00010000;

}  // namespace

std::string fileVersionOf(std::string_view bytes) {
    // Signature, structure version, file version (most significant half).
    for (std::size_t at = 0; at + 12 <= bytes.size(); at += 4) {
        if (le32(bytes, at) != kFixedInfoSignature || le32(bytes, at + 4) != kFixedInfoVersion) continue;
        const std::uint32_t ms = le32(bytes, at + 8);
        return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF);
    }
    return "0";
}

std::string updaterVersion(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return "0";
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > kMaxVersionScanBytes) return "0";
    std::ifstream in(file, std::ios::binary);
    if (!in) return "0";
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return fileVersionOf(bytes);
}

}  // namespace cf::update
