#pragma once
// A FIFO for tests of code that must never wait on one. Should the code
// under test open or read it and wait, the guard opens and closes the other
// end after a few seconds, so the test fails on its time check instead of
// hanging.

#if defined(__unix__)

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cf::test {

class FifoGuard {
public:
    explicit FifoGuard(std::filesystem::path fifo) : m_fifo(std::move(fifo)) {
        m_made = ::mkfifo(m_fifo.c_str(), 0600) == 0;
        m_thread = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (m_cv.wait_for(lock, std::chrono::seconds(3), [this] { return m_done; })) return;
            const int fd = ::open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        });
    }
    ~FifoGuard() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_one();
        m_thread.join();
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool made() const { return m_made; }

private:
    std::filesystem::path m_fifo;
    bool m_made = false;
    bool m_done = false;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::thread m_thread;
};

}  // namespace cf::test

#endif
