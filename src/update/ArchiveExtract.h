#pragma once
// Extraction of a downloaded zip archive into the program directory, with
// libzip. Every entry is looked at before anything is written; the whole
// archive is refused when one entry
//   - has an absolute path ("/x", "\x", "C:x", "//host/x") or a ":" in it,
//   - has a ".." step (climbs out, or could),
//   - is a symbolic link, or any other kind of entry than a file or a folder,
//   - is encrypted,
//   - names one of the reserved files (ExtractLimits::reservedNames),
//   - names a path twice, or a file where another entry needs a folder,
//   - would pass through, or be, a symbolic link or a non-folder already on
//     disk, or would replace a folder with a file,
// or when the archive cannot be read, or holds more entries or bytes than
// the limits. Then nothing has been written.
//
// An accepted archive is written in two passes: every file goes to a
// temporary file beside its place first; only when all of them are written
// are they renamed over their places (existing files are replaced). A
// failure in the first pass removes the temporary files again. Stored
// sub-folders are recreated. Permission bits stored by a Unix zipper are
// kept (without set-id and sticky bits); a DOS read-only attribute makes the
// file read-only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cf::update {

struct ExtractLimits {
    std::uint64_t maxEntries = 10000;
    std::uint64_t maxTotalBytes = 1024ull * 1024 * 1024;  // uncompressed, all entries together
    // File names an archive may not write at the top of the destination
    // (the program's own data files); compared without regard to case and
    // to trailing dots and blanks, as Windows names files. An entry naming
    // one refuses the whole archive.
    std::vector<std::string> reservedNames;
};

struct ExtractResult {
    bool ok = false;
    // Why the archive was refused or the extraction failed, naming the entry.
    std::string error;
    // The files written, relative to the destination ("sub/a.txt").
    std::vector<std::string> files;
};

ExtractResult extractArchive(const std::filesystem::path& zip, const std::filesystem::path& dest,
                             const ExtractLimits& limits = {});

// The relative path an entry name stands for ("a/b/", "a\\b" -> "a/b"), or
// nothing with the reason when the name is absolute, has a ":" or a ".."
// step, or is empty.
struct EntryPath {
    std::vector<std::string> parts;
    bool folder = false;  // the name ends with a slash
};
std::optional<EntryPath> entryPath(std::string_view name, std::string* why = nullptr);

}  // namespace cf::update
