/*
 * Implements the lock file. acquireFile opens or creates the file and tries a non-blocking
 * exclusive lock. While the lock is refused, it reads the holder's tag to decide how long to keep
 * retrying, with growing pauses. Once it holds the lock, it overwrites the file with its own tag.
 * release truncates the tag before dropping the lock, and moves hand the handle over so that only
 * one object ever releases it.
 */
#include "platform/DirectoryLock.h"

#include "platform/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace cf {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kClientTag = "client";
constexpr const char* kCommandTag = "command";

std::string tagFor(DirectoryLock::Holder self) {
    // A tag reads like "client 1234" plus a newline: the kind, then the process id.
    std::string tag = self == DirectoryLock::Holder::Client ? kClientTag : kCommandTag;
#ifdef _WIN32
    tag += " " + std::to_string(::GetCurrentProcessId());
#else
    tag += " " + std::to_string(::getpid());
#endif
    return tag + "\n";
}

DirectoryLock::Holder holderOf(const std::string& tag) {
    // Only a tag starting with "client" counts as the client; an empty or unreadable tag counts as
    // a command.
    if (tag.rfind(kClientTag, 0) == 0) return DirectoryLock::Holder::Client;
    return DirectoryLock::Holder::Command;
}

#ifdef _WIN32
// Windows locks are mandatory: the lock covers one byte far beyond the tag,
// so that the tag stays readable.
OVERLAPPED lockRange() {
    OVERLAPPED ov{};
    ov.Offset = 0;
    // An OffsetHigh of 1 puts the locked byte at 2^32, 4 GiB into the file, far past any tag, so
    // reading the tag's bytes is never blocked.
    ov.OffsetHigh = 1;
    return ov;
}
#endif

}  // namespace

DirectoryLock::~DirectoryLock() {
    release();
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept {
    *this = std::move(other);
}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
    if (this != &other) {
        release();
#ifdef _WIN32
        m_handle = std::exchange(other.m_handle, nullptr);
#else
        m_fd = std::exchange(other.m_fd, -1);
#endif
        // The source is left unheld and untagged, so its destructor releases nothing.
        m_tagged = std::exchange(other.m_tagged, false);
        m_busyWith = std::exchange(other.m_busyWith, Holder::None);
    }
    return *this;
}

bool DirectoryLock::held() const {
#ifdef _WIN32
    return m_handle != nullptr;
#else
    return m_fd >= 0;
#endif
}

DirectoryLock DirectoryLock::acquire(const std::filesystem::path& dir, Holder self, Waits waits) {
    return acquireFile(dir / FileName, self, waits);
}

DirectoryLock DirectoryLock::acquireFile(const std::filesystem::path& file, Holder self, Waits waits) {
    const std::string tag = tagFor(self);
    const auto start = Clock::now();
    auto pause = std::chrono::milliseconds(2);
    DirectoryLock lock;

#ifdef _WIN32
    bool writable = true;
    HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Falls back to a read-only open when the file cannot be opened for writing; such a holder
        // locks but never writes a tag.
        writable = false;
        h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE)
        throw StreamError(kStreamWriteError, file, "error " + std::to_string(::GetLastError()));
    for (;;) {
        OVERLAPPED ov = lockRange();
        // LOCKFILE_FAIL_IMMEDIATELY turns waiting into the retry loop below, instead of a block
        // with no time limit.
        if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) break;
        char buf[64] = {};
        DWORD got = 0;
        OVERLAPPED at{};
        ::ReadFile(h, buf, sizeof buf - 1, &got, &at);
        // The tag is read at offset 0 through the OVERLAPPED, whatever the handle's position. A
        // failed read leaves got at 0, giving an empty tag, which counts as a command.
        const Holder holder = holderOf(std::string(buf, got));
        const auto limit = holder == Holder::Client ? waits.forClient : waits.forCommand;
        // The limit is measured from the first attempt, so it bounds the whole wait, not each
        // pause.
        if (Clock::now() - start >= limit) {
            ::CloseHandle(h);
            lock.m_busyWith = holder;
            return lock;
        }
        std::this_thread::sleep_for(pause);
        // Pauses double from 2 ms: 2, 4, 8, 16, then 25 ms from then on.
        pause = std::min(pause * 2, std::chrono::milliseconds(25));
    }
    lock.m_handle = h;
    if (writable) {
        DWORD wrote = 0;
        OVERLAPPED at{};
        // The tag is written from offset 0, and the file is then cut after what was written,
        // dropping the end of any longer older tag.
        lock.m_tagged = ::WriteFile(h, tag.data(), static_cast<DWORD>(tag.size()), &wrote, &at) != 0;
        ::SetFilePointer(h, static_cast<LONG>(wrote), nullptr, FILE_BEGIN);
        ::SetEndOfFile(h);
    }
#else
    bool writable = true;
    // Never waits in open: a FIFO put in the lock file's place cannot hold
    // the program up.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    // Only permission and read-only errors fall back to a read-only open; any other error throws
    // below.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // A lock file this user may not write still locks.
        writable = false;
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    }
    if (fd < 0) throw StreamError(kStreamWriteError, file, std::strerror(errno));
    struct stat st {};
    // Refuses anything but a regular file at that name, such as a directory or FIFO.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw StreamError(kStreamWriteError, file, "not a regular file");
    }
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        // An interrupted flock is retried at once.
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
            const std::string why = std::strerror(errno);
            ::close(fd);
            throw StreamError(kStreamWriteError, file, why);
        }
        char buf[64];
        const ssize_t got = ::pread(fd, buf, sizeof buf, 0);
        // A failed or empty read gives an empty tag, which counts as a command.
        const Holder holder = holderOf(std::string(buf, got > 0 ? static_cast<std::size_t>(got) : 0));
        const auto limit = holder == Holder::Client ? waits.forClient : waits.forCommand;
        if (Clock::now() - start >= limit) {
            ::close(fd);
            lock.m_busyWith = holder;
            return lock;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(25));
    }
    lock.m_fd = fd;
    // The file is truncated first, then written at offset 0, so no bytes of an older, longer tag
    // remain.
    if (writable && ::ftruncate(fd, 0) == 0)
        lock.m_tagged = ::pwrite(fd, tag.data(), tag.size(), 0) == static_cast<ssize_t>(tag.size());
#endif
    return lock;
}

void DirectoryLock::release() {
    // The tag is cleared while the lock is still held.
#ifdef _WIN32
    if (!m_handle) return;
    HANDLE h = static_cast<HANDLE>(m_handle);
    if (m_tagged) {
        ::SetFilePointer(h, 0, nullptr, FILE_BEGIN);
        ::SetEndOfFile(h);
    }
    OVERLAPPED ov = lockRange();
    ::UnlockFileEx(h, 0, 1, 0, &ov);
    ::CloseHandle(h);
    m_handle = nullptr;
#else
    if (m_fd < 0) return;
    // Clearing before unlocking means a waiter never finds the lock free with this holder's stale
    // tag still in the file.
    if (m_tagged) (void)::ftruncate(m_fd, 0);
    ::close(m_fd);
    m_fd = -1;
#endif
    m_tagged = false;
}

}  // namespace cf
