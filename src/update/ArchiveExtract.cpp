/*
 * Extracts a zip archive into a destination folder in three stages, stopping at the first problem.
 * A check pass reads each entry's name, attributes, encryption and size, matches it against the
 * other entries and against what already stands on disk, and refuses the whole archive before
 * anything is written. A write pass creates folder entries and writes each file into a temporary
 * file beside its target, sharing one byte budget across all files. A rename pass then moves each
 * temporary file over its target. libzip is reached only through the zl() table, and the archive
 * handle is closed by ZipPtr on every return.
 */
#include "update/ArchiveExtract.h"

#include "update/ZipLibrary.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

namespace cf::update {

namespace fs = std::filesystem;

namespace {

// Unix file types in the upper half of the external attributes.
constexpr std::uint32_t kTypeMask = 0170000;
constexpr std::uint32_t kTypeFile = 0100000;
constexpr std::uint32_t kTypeFolder = 0040000;
constexpr std::uint32_t kTypeLink = 0120000;
// DOS attributes in the low byte (and the reparse point of NTFS).
constexpr std::uint32_t kDosReadOnly = 0x01;
constexpr std::uint32_t kDosFolder = 0x10;
constexpr std::uint32_t kDosReparsePoint = 0x400;

// One archive entry as the check pass accepted it; the write pass reopens its data by index.
struct Entry {
    zip_uint64_t index = 0;
    std::string name;  // as stored, for messages
    EntryPath path;
    std::uint64_t size = 0;
    // Left empty when the archive gives no usable mode; writeEntry then gives the file owner read
    // and write and read for group and others.
    std::optional<fs::perms> perms;  // from the archive, when it says
};

// libzip; extractArchive has made sure it is there.
const ZipLibrary& zl() {
    return *zipLibrary();
}

// Closes the archive through the library's discard when the ZipPtr leaves scope, so every early
// return of extractArchive releases the handle.
struct ZipCloser {
    void operator()(zip_t* z) const { zl().discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

// Joins the first count parts with '/', e.g. {"a","b","c"} with count 2 gives "a/b" and count 0
// gives "". The same text serves as the key in extractArchive's kinds map and in messages.
std::string joined(const std::vector<std::string>& parts, std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count; ++i) {
        if (i) s += '/';
        s += parts[i];
    }
    return s;
}

// The name as Windows would open it: trailing dots and blanks dropped,
// letters folded to lower case.
std::string foldedName(std::string_view name) {
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Only a single-part path (a name at the top of the destination) can match, so "sub/data.txt" is
// never reserved. Both the entry and each reserved name are folded before they are compared.
bool isReserved(const EntryPath& path, const std::vector<std::string>& reserved) {
    if (path.parts.size() != 1) return false;
    const std::string name = foldedName(path.parts.front());
    return std::any_of(reserved.begin(), reserved.end(), [&](const std::string& r) { return foldedName(r) == name; });
}

// Prefixes the reason with the quoted entry name as stored, for refusals found in the check pass.
ExtractResult refused(const std::string& entry, const std::string& why) {
    ExtractResult r;
    r.error = "the archive is refused: entry \"" + entry + "\" " + why;
    return r;
}

ExtractResult failed(const std::string& what) {
    ExtractResult r;
    r.error = what;
    return r;
}

// The entry's kind and permissions from its external attributes. False with
// the reason for links and special files.
bool readAttributes(zip_t* z, Entry& e, std::string& why) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    // When the library cannot give the attributes, the entry is kept with the kind its name gives
    // and no permissions.
    if (zl().file_get_external_attributes(z, e.index, 0, &opsys, &attr) != 0) return true;
    if (opsys == ZIP_OPSYS_UNIX || opsys == ZIP_OPSYS_OS_X) {
        // The Unix mode lives in the upper 16 bits, e.g. a regular file with mode 0100644 gives
        // type 0100000 and permissions 0644.
        const std::uint32_t mode = attr >> 16;
        const std::uint32_t type = mode & kTypeMask;
        if (type == kTypeLink) return why = "is a symbolic link", false;
        // A type of 0 means no type is stored; such an entry is accepted and takes its kind from
        // its name.
        if (type != 0 && type != kTypeFile && type != kTypeFolder) return why = "is not a file or a folder", false;
        if (type == kTypeFolder) e.path.folder = true;
        // The name ends with a slash but the mode says file, so the two disagree.
        if (type == kTypeFile && e.path.folder) return why = "is a file with a folder's name", false;
        // Masking with 0777 drops the set-id and sticky bits; a mode of 0 leaves the permissions
        // empty.
        if (mode != 0) e.perms = static_cast<fs::perms>(mode & 0777);
    } else if (opsys == ZIP_OPSYS_DOS || opsys == ZIP_OPSYS_WINDOWS_NTFS || opsys == ZIP_OPSYS_VFAT) {
        if (attr & kDosReparsePoint) return why = "is a link (reparse point)", false;
        if (attr & kDosFolder) e.path.folder = true;
        // Read for everyone and write for no one; any other DOS bit is ignored.
        if (attr & kDosReadOnly) e.perms = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    }
    return true;
}

// Refuses a path that would go through a link or a file on disk, or put a
// file where a folder is.
bool placeOnDiskIsSafe(const fs::path& dest, const Entry& e, std::string& why) {
    // Walks from the destination one part at a time, using symlink_status so no link on the way is
    // followed. For "a/b/c.txt", with "a" a folder and "b" a link, the walk stops at "b" and
    // refuses with "a/b".
    fs::path cur = dest;
    const auto& parts = e.path.parts;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        cur /= parts[k];
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(cur, ec);
        // A part that cannot be looked at counts as absent, and so does everything below it.
        if (ec || !fs::exists(st)) return true;  // nothing there: the rest is new
        const bool last = k + 1 == parts.size();
        if (fs::is_symlink(st)) {
            // A file replaces a link by renaming over it; nothing goes through it.
            if (last && !e.path.folder) return true;
            return why = "would pass through the symbolic link \"" + joined(parts, k + 1) + "\"", false;
        }
        // Every part before the last, and the last one of a folder entry, must already be a
        // folder; the last part of a file entry may only be a regular file.
        if (!last || e.path.folder) {
            if (!fs::is_directory(st))
                return why = "needs a folder where \"" + joined(parts, k + 1) + "\" is not one", false;
        } else if (fs::is_directory(st)) {
            return why = "would replace the folder \"" + joined(parts, k + 1) + "\"", false;
        } else if (!fs::is_regular_file(st)) {
            return why = "would replace \"" + joined(parts, k + 1) + "\", which is not a file", false;
        }
    }
    return true;
}

struct Temp {
    // The temporary file written in the first pass, and the place it is renamed to in the second.
    fs::path tmp;
    fs::path target;
    std::string rel;  // the target relative to the destination
};

// Removal errors are ignored. The rename pass passes its failing index, so files already renamed
// stay in place and only the rest are removed.
void removeTemps(const std::vector<Temp>& temps, std::size_t from = 0) {
    for (std::size_t i = from; i < temps.size(); ++i) {
        std::error_code ec;
        fs::remove(temps[i].tmp, ec);
    }
}

// Writes the entry into tmp. An error text, or "" on success.
std::string writeEntry(zip_t* z, const Entry& e, const fs::path& tmp, std::uint64_t& budget) {
    std::error_code ec;
    // The write must create a new file here rather than open whatever the name points to.
    fs::remove(tmp, ec);  // a link left there is removed, not followed
    zip_file_t* zf = zl().fopen_index(z, e.index, 0);
    if (!zf) return "cannot read entry \"" + e.name + "\": " + zl().strerror(z);
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
        zl().fclose(zf);
        return "cannot write " + tmp.string();
    }
    std::vector<char> buf(64 * 1024);
    std::uint64_t total = 0;
    std::string error;
    for (;;) {
        const zip_int64_t n = zl().fread(zf, buf.data(), buf.size());
        if (n < 0) {
            error = "cannot read entry \"" + e.name + "\": " + zl().file_strerror(zf);
            break;
        }
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // The declared size and the remaining budget bound the read; the chunk that crosses either
        // bound is never written.
        if (total > e.size || total > budget) {
            error = "entry \"" + e.name + "\" holds more bytes than it declares";
            break;
        }
        out.write(buf.data(), static_cast<std::streamsize>(n));
        if (!out) {
            error = "cannot write " + tmp.string();
            break;
        }
    }
    zl().fclose(zf);
    out.close();
    // Checked only after a clean end of data, so a short entry is reported even when every read
    // succeeded.
    if (error.empty() && total != e.size) error = "entry \"" + e.name + "\" holds fewer bytes than it declares";
    // Closing flushes, and a failed flush shows here as a failed stream.
    if (error.empty() && !out) error = "cannot write " + tmp.string();
    if (!error.empty()) return error;
    // The budget shrinks only by files written whole, so it bounds the total bytes on disk across
    // all entries.
    budget -= total;
    // A failure to set permissions is ignored; the file stays with what the stream created.
    fs::permissions(tmp,
                    e.perms.value_or(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                     fs::perms::others_read),
                    ec);
    return {};
}

}  // namespace

// Backslashes become slashes, then empty and "." parts are skipped, e.g. "a\\.\\b//c/" gives parts
// a, b, c with folder set, while "./" leaves no part and "names no file".
std::optional<EntryPath> entryPath(std::string_view name, std::string* why) {
    auto refuse = [why](const char* reason) -> std::optional<EntryPath> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (name.empty()) return refuse("has an empty name");
    std::string n(name);
    std::replace(n.begin(), n.end(), '\\', '/');
    if (n.find('\0') != std::string::npos) return refuse("has a NUL character in its name");
    // "//host/x" and "\\x" also start with a slash once backslashes are replaced.
    if (n.front() == '/') return refuse("has an absolute path");
    if (n.find(':') != std::string::npos) return refuse("has an absolute path or a drive (\":\")");
    EntryPath p;
    p.folder = n.back() == '/';
    std::size_t start = 0;
    // The loop runs to start == n.size() so that the text after the last slash is taken as a part
    // too.
    while (start <= n.size()) {
        const std::size_t end = std::min(n.find('/', start), n.size());
        const std::string part = n.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return refuse("climbs out of the program directory (\"..\")");
        p.parts.push_back(part);
    }
    if (p.parts.empty()) return refuse("names no file");
    return p;
}

ExtractResult extractArchive(const fs::path& zip, const fs::path& dest, const ExtractLimits& limits) {
    std::error_code ec;
    // Checked before libzip is loaded, so a bad destination is reported even where archives cannot
    // be read.
    if (!fs::is_directory(dest, ec)) return failed("the destination " + dest.string() + " is not a folder");

    std::string noLibrary;
    if (!zipLibrary(&noLibrary)) return failed("archives cannot be read: " + noLibrary);
    int err = 0;
    // Opened read-only with libzip's consistency check, so an archive whose directory does not
    // hold together fails here.
    ZipPtr z(zl().open(zip.string().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!z) {
        zip_error_t ze;
        // Turns libzip's open error code into its text for the message.
        zl().error_init_with_code(&ze, err);
        ExtractResult r = failed("cannot open the archive " + zip.string() + ": " + zl().error_strerror(&ze));
        zl().error_fini(&ze);
        return r;
    }
    const zip_int64_t count = zl().get_num_entries(z.get(), 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries)
        return failed("the archive is refused: it holds more than " + std::to_string(limits.maxEntries) + " entries");

    // Look at every entry before anything is written.
    std::vector<Entry> entries;
    std::map<std::string, bool> kinds;  // joined path -> is a folder
    std::uint64_t totalBytes = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zl().stat_init(&st);
        // An entry without a name cannot be placed, so it refuses the archive like an unreadable
        // one.
        if (zl().stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return failed("the archive is refused: entry " + std::to_string(i) + " cannot be read");
        Entry e;
        e.index = static_cast<zip_uint64_t>(i);
        e.name = st.name;
        std::string why;
        auto path = entryPath(e.name, &why);
        if (!path) return refused(e.name, why);
        e.path = std::move(*path);
        // The reserved check needs the parsed path, and the attribute check runs after it because
        // it may mark the entry a folder.
        if (isReserved(e.path, limits.reservedNames)) return refused(e.name, "is one of the program's own data files");
        if (!readAttributes(z.get(), e, why)) return refused(e.name, why);
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return refused(e.name, "is encrypted");
        if (!(st.valid & ZIP_STAT_SIZE)) return refused(e.name, "has no size");
        // A folder counts as 0 bytes whatever its stat says. Checking the single size as well as
        // the sum catches one oversized entry even where the sum would wrap.
        e.size = e.path.folder ? 0 : st.size;
        totalBytes += e.size;
        if (e.size > limits.maxTotalBytes || totalBytes > limits.maxTotalBytes)
            return failed("the archive is refused: it unpacks to more than " + std::to_string(limits.maxTotalBytes) +
                          " bytes");
        const std::string key = joined(e.path.parts, e.path.parts.size());
        const auto [it, added] = kinds.emplace(key, e.path.folder);
        // A second entry for the same key is allowed only when both are folders, e.g. "a/" twice
        // passes, while "a" and "a/" (both key "a") are refused.
        if (!added && !(it->second && e.path.folder)) return refused(e.name, "names a path a second time");
        if (!placeOnDiskIsSafe(dest, e, why)) return refused(e.name, why);
        entries.push_back(std::move(e));
    }
    // Runs after all entries are collected because a file entry may come after the entries that
    // lie below it; each proper prefix of each path is looked up.
    for (const Entry& e : entries)
        for (std::size_t k = 1; k < e.path.parts.size(); ++k)
            if (auto it = kinds.find(joined(e.path.parts, k)); it != kinds.end() && !it->second)
                return refused(e.name, "lies under \"" + it->first + "\", which another entry makes a file");

    // First pass: folders, and every file into a temporary file beside its place.
    std::vector<Temp> temps;
    std::uint64_t budget = limits.maxTotalBytes;
    for (const Entry& e : entries) {
        fs::path target = dest;
        for (const std::string& part : e.path.parts) target /= part;
        if (e.path.folder) {
            // Folder entries are created here with their parents; they get no temporary file and
            // are not listed in the result.
            fs::create_directories(target, ec);
            if (ec) {
                removeTemps(temps);
                return failed("cannot create the folder " + target.string() + ": " + ec.message());
            }
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            removeTemps(temps);
            return failed("cannot create the folder " + target.parent_path().string() + ": " + ec.message());
        }
        fs::path tmp = target;
        // E.g. entry 7 "sub/a.txt" is written to "sub/a.txt.extract-7"; the index keeps temporary
        // names apart, and staying in the target's folder keeps the later rename within one
        // folder.
        tmp += ".extract-" + std::to_string(e.index);
        temps.push_back({tmp, target, joined(e.path.parts, e.path.parts.size())});
        if (std::string error = writeEntry(z.get(), e, tmp, budget); !error.empty()) {
            removeTemps(temps);
            return failed(error);
        }
    }

    // Second pass: every file into its place.
    ExtractResult result;
    // A failing rename leaves earlier files already replaced; result.files lists only those
    // renamed before it.
    for (std::size_t i = 0; i < temps.size(); ++i) {
        fs::rename(temps[i].tmp, temps[i].target, ec);
        if (ec) {
            removeTemps(temps, i);
            result.error = "cannot replace " + temps[i].target.string() + ": " + ec.message();
            return result;
        }
        result.files.push_back(temps[i].rel);
    }
    // Set only after every rename succeeded.
    result.ok = true;
    return result;
}

}  // namespace cf::update
