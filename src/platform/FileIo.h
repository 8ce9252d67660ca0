#pragma once
// Whole-file reading and crash-safe whole-file writing. Errors surface as
// StreamError with the texts the rest of the program shows to the user.

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace cf {

// A file that could not be read or written. what() is the short text
// ("Stream read error", "Stream write error"); path() names the file.
class StreamError : public std::runtime_error {
public:
    StreamError(const std::string& text, std::filesystem::path path, std::string detail = {});
    const std::filesystem::path& path() const { return m_path; }
    const std::string& detail() const { return m_detail; }
    // One line for a message box or a log: text, file and system reason.
    std::string describe() const;

private:
    std::filesystem::path m_path;
    std::string m_detail;
};

inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";

// Reads the whole file. Throws StreamError when it cannot be opened or read.
std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& file);

// Replaces the file with the given bytes: they are written to a temporary file
// in the same directory, flushed to disk and renamed over the target, so a
// crash or a full disk leaves either the old or the new file, never a torn
// one. Throws StreamError; the old file is then untouched.
void writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);
void writeFileAtomically(const std::filesystem::path& file, const std::string& bytes);

}  // namespace cf
