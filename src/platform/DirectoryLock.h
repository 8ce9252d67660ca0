#pragma once
// The writers' lock of a program directory: a lock file beside the data,
// "chengfeng.lock", locked as a whole. Whoever changes the directory's files
// holds it: the client for its whole run, a command for the length of its
// change, reading the files afresh once it holds it. Readers take no lock;
// every file is replaced whole by a rename, so a reader sees the old file or
// the new one, never a torn one.
//
// The holder also writes what it is ("client" or "command") into the lock
// file, so that one who waits can tell how long waiting is worth it. The lock
// itself belongs to the open file: a holder that dies leaves the file behind
// but not the lock.

#include <chrono>
#include <filesystem>

namespace cf {

class DirectoryLock {
public:
    static constexpr const char* FileName = "chengfeng.lock";

    enum class Holder { None, Client, Command };

    // How long acquire waits while the lock is held, by the kind of holder.
    struct Waits {
        std::chrono::milliseconds forClient{0};
        std::chrono::milliseconds forCommand{0};
    };

    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(DirectoryLock&& other) noexcept;
    DirectoryLock& operator=(DirectoryLock&& other) noexcept;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Takes the lock of dir as `self`, waiting while another holds it for as
    // long as `waits` allows for the kind of holder seen (a holder that does
    // not say what it is counts as a command). Returns the lock held, or not
    // held when the wait ran out; busyWith() then says who had it. Throws
    // StreamError when the lock file can be neither opened nor created.
    static DirectoryLock acquire(const std::filesystem::path& dir, Holder self, Waits waits);
    // The same on a lock file of another name (the client's one-copy lock).
    static DirectoryLock acquireFile(const std::filesystem::path& file, Holder self, Waits waits);

    bool held() const;
    Holder busyWith() const { return m_busyWith; }
    // Lets the lock go (also done by the destructor).
    void release();

private:
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
    bool m_tagged = false;  // this holder wrote what it is into the file
    Holder m_busyWith = Holder::None;
};

}  // namespace cf
