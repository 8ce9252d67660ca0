/*
 * Finds the updater's file version by scanning its bytes for a fixed-file-info record.
 * updaterVersion reads the file whole and hands the bytes to fileVersionOf, which turns the first
 * matching record into "major.minor". A read that throws StreamError gives "0".
 */
#include "update/UpdaterVersion.h"

#include "platform/FileIo.h"

#include <cstdint>
#include <vector>

namespace cf::update {

namespace {

// Reads a little-endian 32-bit value at `at`; callers keep at + 4 within the bytes.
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
        // Both the signature and the structure version must match, so a lone signature value is
        // passed over.
        if (le32(bytes, at) != kFixedInfoSignature || le32(bytes, at + 4) != kFixedInfoVersion) continue;
        const std::uint32_t ms = le32(bytes, at + 8);
        // The high half is the major number and the low half the minor: ms 0x00020005 gives "2.5".
        return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF);
    }
    // No match, including input shorter than 12 bytes, gives "0".
    return "0";
}

std::string updaterVersion(const std::filesystem::path& file) {
    try {
        const std::vector<std::uint8_t> bytes = readDataFile(file, kMaxVersionScanBytes);
        return fileVersionOf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const StreamError&) {
        return "0";
    }
}

}  // namespace cf::update
