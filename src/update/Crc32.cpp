#include "update/Crc32.h"

namespace cf::update {

std::uint32_t fileCrc32(const std::filesystem::path&) { return 0; }
std::uint32_t crc32Of(std::string_view) { return 0; }
std::optional<std::uint32_t> parseCrcText(std::string_view) { return std::nullopt; }
CrcCheck checkCrc(std::uint32_t, std::string_view) { return CrcCheck::NotInteger; }

}  // namespace cf::update
