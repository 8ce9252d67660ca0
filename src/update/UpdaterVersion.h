#pragma once
// The version of the updater program as the web API is told it: the major
// and minor number of the file version in its version resource
// (VS_FIXEDFILEINFO: the two halves of the most significant 32 bits),
// joined by a point ("1.2"); "0" when the file is missing, is not a regular
// file, or carries no such resource.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace cf::update {

// The file is read whole; files above this size count as having no version.
inline constexpr std::uintmax_t kMaxVersionScanBytes = 64u * 1024 * 1024;

std::string updaterVersion(const std::filesystem::path& file);

// The same over bytes in memory: the first well-formed VS_FIXEDFILEINFO
// (its signature 0xFEEF04BD, structure version 1.0, on a 4-byte boundary).
std::string fileVersionOf(std::string_view bytes);

}  // namespace cf::update
