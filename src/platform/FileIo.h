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

// Reads one of the program's own data files whole. Unlike readWholeFile it
// never waits on the file: anything but a regular file (a FIFO, a device, a
// directory, a socket) is refused at once, and so is a file of more than
// maxSize bytes, each with a StreamError that names the file.
std::vector<std::uint8_t> readDataFile(const std::filesystem::path& file, std::uintmax_t maxSize);

// Replaces the file with the given bytes: they are written to a temporary file
// beside it ("<name>.saving-XXXXXX"), flushed to disk and renamed over the
// target, so a crash or a full disk leaves either the old or the new file,
// never a torn one. A symbolic link is written through: its target is
// replaced and the link stays. The new file keeps the old one's permission
// bits (and owner, where the system allows). A target that exists but is not
// a regular file is refused. Throws StreamError; the old file is then
// untouched. Temporary files of earlier, interrupted saves are removed first.
void writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);
void writeFileAtomically(const std::filesystem::path& file, const std::string& bytes);

// Removes the temporary files that interrupted saves of `file` left beside
// it. A temporary file that a save is still writing is left alone. Never
// throws; what cannot be removed stays.
void removeInterruptedSaves(const std::filesystem::path& file);

// The marker between a file's name and the random part of its temporary
// files' names.
inline constexpr const char* kSavingMarker = ".saving-";

}  // namespace cf
