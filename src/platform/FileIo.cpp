/*
 * Reads and replaces whole files. The readers size their buffer from the file and grow it;
 * readDataFile adds a size cap and refuses non-regular files. writeFileAtomically first follows
 * symbolic links, so a link stays and its target changes. It then writes into a uniquely named
 * temporary beside the target (locked on POSIX) and renames it over the target.
 * removeInterruptedSaves runs before each write and deletes temporaries left by saves that died;
 * on POSIX it tells them from live saves by the lock each live save holds. Errors become
 * StreamError, carrying the path and a system message.
 */
#include "platform/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cf {

StreamError::StreamError(const std::string& text, std::filesystem::path path, std::string detail)
    : std::runtime_error(text), m_path(std::move(path)), m_detail(std::move(detail)) {}

// The result is the text, then ": " and the path, then the detail in parentheses; the parentheses
// are left out when there is no detail.
std::string StreamError::describe() const {
    std::string s = what();
    s += ": ";
    s += m_path.string();
    if (!m_detail.empty()) {
        s += " (";
        s += m_detail;
        s += ")";
    }
    return s;
}

namespace {

namespace fs = std::filesystem;

constexpr int kRandomChars = 6;

std::string lastErrorText() {
    return std::strerror(errno);
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openFile(const fs::path& file, const char* mode) {
#ifdef _WIN32
    std::wstring wmode(mode, mode + std::strlen(mode));
    // The narrow mode is widened char by char, which is enough for ASCII mode letters.
    return FilePtr(_wfopen(file.c_str(), wmode.c_str()));
#else
    return FilePtr(std::fopen(file.c_str(), mode));
#endif
}

// The file a path finally names, following symbolic links (a link that
// points nowhere gives the path it points to).
fs::path resolveLinks(const fs::path& file) {
    fs::path p = file;
    // 40 hops bounds a loop of links; beyond that, the save is refused.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        // A path that cannot be inspected, or is not a link, is returned as it is.
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        fs::path target = fs::read_symlink(p, ec);
        if (ec) return p;
        // A relative link target is taken from the link's own directory.
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    throw StreamError(kStreamWriteError, file, "too many levels of symbolic links");
}

std::string randomPart() {
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 gen{std::random_device{}()};
    // sizeof digits counts the terminating NUL, hence the -2: the index runs 0..35, one of the 36
    // letters and digits.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof digits) - 2);
    std::string s(kRandomChars, 'a');
    for (char& c : s) c = digits[pick(gen)];
    return s;
}

bool isTemporaryOf(const std::string& name, const std::string& prefix) {
    // The name must be the prefix followed by exactly kRandomChars characters from the set
    // randomPart draws from, so files that merely share the prefix are never taken for
    // temporaries.
    if (name.size() != prefix.size() + kRandomChars || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

#ifndef _WIN32

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

std::string kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

bool writeAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A partial write advances the pointer, and the rest is written on the next pass.
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Creates and locks a new temporary file beside target. The lock tells
// removeInterruptedSaves that the file is being written; a cleaner that got
// in between creating and locking has removed it, so that name is given up.
int createTemporary(const fs::path& target, fs::path& tmp) {
    const std::string prefix = target.filename().string() + kSavingMarker;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp = target.parent_path() / (prefix + randomPart());
        // O_EXCL makes creation fail on an existing name instead of reusing another save's file; a
        // collision just tries a new random name.
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw StreamError(kStreamWriteError, target, lastErrorText());
        }
        struct stat mine {
        }, named{};
        // Waits for the lock, retrying when a signal interrupts it.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        // The same device and inode means the name still refers to the file we hold. Otherwise a
        // cleaner unlinked it, and the next attempt uses a new name.
        if (::fstat(fd, &mine) == 0 && ::stat(tmp.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
            mine.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    throw StreamError(kStreamWriteError, target, "no temporary file could be created");
}

void syncDirectory(const fs::path& dir) {
    // An empty parent means the current directory. Syncing the directory makes the rename itself
    // durable; a directory that cannot be opened is skipped.
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

#endif

}  // namespace

std::vector<std::uint8_t> readWholeFile(const fs::path& file) {
    std::error_code ec;
    // Directories are refused up front, before any open or read is attempted.
    if (fs::is_directory(file, ec)) throw StreamError(kStreamReadError, file, "is a directory");
    FilePtr f = openFile(file, "rb");
    if (!f) throw StreamError(kStreamReadError, file, lastErrorText());
    // Read straight into the buffer, sized from the file and grown if the
    // file turns out longer than it said.
    const auto size = fs::file_size(file, ec);
    // An unknown size, or one of 1 TiB or more, starts from an empty buffer and relies on growth.
    std::size_t capacity = (!ec && size < (std::uintmax_t{1} << 40)) ? static_cast<std::size_t>(size) : 0;
    // One spare byte: a read that stops short of the buffer's end means the end of the file was
    // reached. For a 100-byte file the buffer is 101 bytes, fread returns 100, and the loop ends
    // after one pass.
    std::vector<std::uint8_t> out(capacity + 1);
    std::size_t used = 0;
    for (;;) {
        used += std::fread(out.data() + used, 1, out.size() - used, f.get());
        if (used < out.size()) break;
        // A full buffer means more may follow: 101 bytes grow to 101*2+4096 = 4298.
        out.resize(out.size() * 2 + 4096);
    }
    out.resize(used);
    // ferror tells a read error from a normal end of file, since both end the loop.
    if (std::ferror(f.get())) throw StreamError(kStreamReadError, file, lastErrorText());
    return out;
}

std::vector<std::uint8_t> readDataFile(const fs::path& file, std::uintmax_t maxSize) {
    const auto tooLarge = [&](std::uintmax_t size) {
        return StreamError(
            kStreamReadError, file,
            std::to_string(size) + " bytes, more than such a file can hold (" + std::to_string(maxSize) + ")");
    };
#ifdef _WIN32
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    if (ec) throw StreamError(kStreamReadError, file, ec.message());
    if (!fs::is_regular_file(st)) throw StreamError(kStreamReadError, file, "not a regular file");
    const std::uintmax_t size = fs::file_size(file, ec);
    // The size is checked before reading when it is known, and again after reading in case the
    // file grew.
    if (!ec && size > maxSize) throw tooLarge(size);
    std::vector<std::uint8_t> out = readWholeFile(file);
    if (out.size() > maxSize) throw tooLarge(out.size());
    return out;
#else
    // Opened without waiting, so a FIFO without a writer cannot hold us up.
    Fd fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd < 0) throw StreamError(kStreamReadError, file, lastErrorText());
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) throw StreamError(kStreamReadError, file, lastErrorText());
    if (!S_ISREG(st.st_mode)) throw StreamError(kStreamReadError, file, kindOf(st.st_mode) + ", not a regular file");
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    // A file already larger than maxSize is refused before any byte is read.
    if (size > maxSize) throw tooLarge(size);
    // The file may change size while it is read: read to its end, never
    // beyond maxSize.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == out.size()) {
            // A full buffer that is already larger than maxSize means the file holds more than
            // maxSize bytes.
            if (out.size() > maxSize) throw tooLarge(out.size());
            // Growth is capped at maxSize+1, so one byte past the limit is enough to detect a file
            // that is too large. With a maxSize of 1000 and a 10-byte file, the buffer goes from
            // 11 to 1001 bytes, and a full buffer of 1001 throws.
            out.resize(std::min<std::uintmax_t>(out.size() * 2 + 4096, maxSize + 1));
        }
        const ssize_t r = ::read(fd.fd, out.data() + used, out.size() - used);
        if (r < 0) {
            if (errno == EINTR) continue;
            throw StreamError(kStreamReadError, file, lastErrorText());
        }
        if (r == 0) break;
        used += static_cast<std::size_t>(r);
    }
    // Catches a file that filled exactly maxSize+1 bytes and then ended.
    if (used > maxSize) throw tooLarge(used);
    out.resize(used);
    return out;
#endif
}

void removeInterruptedSaves(const fs::path& file) {
    try {
        // Temporaries live beside the file a link points to, so the search follows links the same
        // way the write does.
        const fs::path target = resolveLinks(file);
        const std::string prefix = target.filename().string() + kSavingMarker;
        const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        std::error_code ec;
        // An error while listing ends the scan quietly; cleaning is best effort, and every
        // exception is swallowed below.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path p = it->path();
            if (!isTemporaryOf(p.filename().string(), prefix)) continue;
#ifdef _WIN32
            // A file that a save still has open cannot be removed.
            std::error_code ignored;
            fs::remove(p, ignored);
#else
            Fd fd(::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
            if (fd.fd < 0) continue;
            struct stat st {};
            // Only regular files are removed; O_NOFOLLOW makes the open fail on a link that
            // carries a temporary's name.
            if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
            // Held by a save that is still writing it: not ours to remove.
            if (::flock(fd.fd, LOCK_EX | LOCK_NB) != 0) continue;
            ::unlink(p.c_str());
#endif
        }
    } catch (...) {
    }
}

void writeFileAtomically(const fs::path& file, std::span<const std::uint8_t> bytes) {
    // Cleaning first keeps leftovers of dead saves from piling up beside the target.
    removeInterruptedSaves(file);
    const fs::path target = resolveLinks(file);
#ifdef _WIN32
    std::error_code ec;
    const fs::file_status st = fs::status(target, ec);
    // A missing target is accepted: the rename creates it.
    if (fs::exists(st) && !fs::is_regular_file(st)) throw StreamError(kStreamWriteError, file, "not a regular file");
    fs::path tmp = target;
    tmp += kSavingMarker + randomPart();
    {
        // The "x" flag creates the file exclusively, failing if the name exists.
        FilePtr f = openFile(tmp, "wbx");
        if (!f) throw StreamError(kStreamWriteError, file, lastErrorText());
        bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
        // fflush hands the data to the system, and _commit forces it to disk before the rename
        // makes it visible.
        ok = ok && std::fflush(f.get()) == 0 && _commit(_fileno(f.get())) == 0;
        std::string why = ok ? std::string() : lastErrorText();
        // A failing fclose also fails the save, but the message of an earlier error is kept.
        if (std::fclose(f.release()) != 0 && ok) {
            ok = false;
            why = lastErrorText();
        }
        if (!ok) {
            fs::remove(tmp, ec);
            throw StreamError(kStreamWriteError, file, why);
        }
    }
    fs::rename(tmp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        throw StreamError(kStreamWriteError, file, ec.message());
    }
#else
    struct stat old {};
    // A missing target is created with the temporary's default mode; an existing one passes on its
    // owner and mode.
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && !S_ISREG(old.st_mode))
        throw StreamError(kStreamWriteError, file, kindOf(old.st_mode) + ", not a regular file");

    fs::path tmp;
    // The Fd closes the temporary, and with it the lock, on every way out of this function.
    Fd fd(createTemporary(target, tmp));
    const auto fail = [&](const std::string& why) {
        ::unlink(tmp.c_str());
        return StreamError(kStreamWriteError, file, why);
    };
    if (existed) {
        // The owner first: a change of owner may clear the set-id bits that
        // the mode then puts back. Only the mode must succeed.
        if (::fchown(fd.fd, old.st_uid, old.st_gid) != 0) {
            // Another owner needs privileges; the group alone may still do.
            (void)::fchown(fd.fd, static_cast<uid_t>(-1), old.st_gid);
        }
        // 07777 keeps the permission and set-id bits and drops the file-type bits.
        if (::fchmod(fd.fd, old.st_mode & 07777) != 0) throw fail(lastErrorText());
    }
    // fsync comes before the rename, so after a crash the target is either the old file or the
    // complete new one.
    if (!writeAll(fd.fd, bytes.data(), bytes.size()) || ::fsync(fd.fd) != 0) throw fail(lastErrorText());
    // The lock on the temporary file is kept until the rename is done.
    if (::rename(tmp.c_str(), target.c_str()) != 0) throw fail(lastErrorText());
    // Syncs the parent so the new directory entry survives a crash; nothing is reported if this
    // fails.
    syncDirectory(target.parent_path());
#endif
}

void writeFileAtomically(const fs::path& file, const std::string& bytes) {
    // Passes the string's own bytes to the byte overload.
    writeFileAtomically(
        file, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace cf
