/*
 * Starts a child program with standard input from the null device and standard output and error
 * written to two files in a temporary directory of its own, so a test can wait for its exit code,
 * kill it, or read what it printed. On Windows each UTF-8 argument is widened and quoted into one
 * command line, and any extra environment entries go in front of a copy of the inherited block. On
 * Linux posix_spawn gets argv and envp arrays that point into string vectors owned by the
 * constructor. wait() stores the code the first time it runs, and the destructor kills and reaps a
 * child nobody waited for.
 */
#pragma once
// A program started by a test, the same on Linux and on Windows: its
// standard output and error go to files of its own, the test waits for its
// exit code or kills it. Arguments are UTF-8 (on Windows they reach the
// program through its wide command line).

#include "TempDir.h"

#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include "WindowsApi.h"
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace cf::test {

class Process {
public:
    // extraEnv: "NAME=value" entries put before the inherited environment.
    Process(const std::filesystem::path& exe, std::vector<std::string> args, std::vector<std::string> extraEnv = {}) {
        // One count is shared by every Process and numbers the pair of log file names, so the
        // first object writes out0 and err0 and the next writes out1 and err1.
        static int counter = 0;
        m_out = m_logs.path() / ("out" + std::to_string(counter));
        m_err = m_logs.path() / ("err" + std::to_string(counter++));
#ifdef _WIN32
        std::wstring cmd = quote(exe.wstring());
        for (const std::string& a : args) cmd += L" " + quote(wide(a));
        std::wstring env;
        // The block is built only when there are extra entries; an empty block passes nullptr, and
        // the child then inherits the parent's environment unchanged.
        if (!extraEnv.empty()) {
            for (const std::string& e : extraEnv) env += wide(e) + L'\0';
            if (wchar_t* block = ::GetEnvironmentStringsW()) {
                // In the inherited block each entry ends with its own NUL, and an empty entry ends
                // the block, so p moves by length plus one until it points at a NUL.
                for (const wchar_t* p = block; *p; p += std::wcslen(p) + 1) env += std::wstring(p) + L'\0';
                ::FreeEnvironmentStringsW(block);
            }
            // Each entry already ends in its own NUL, so this one makes the double NUL that ends a
            // Windows environment block.
            env += L'\0';
        }
        // The redirect handles must be inheritable so that CreateProcessW, called with inheritance
        // on, can hand them to the child as its standard handles.
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE out = ::CreateFileW(m_out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        HANDLE err = ::CreateFileW(m_err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
        HANDLE in = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                  nullptr);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = in;
        si.hStdOutput = out;
        si.hStdError = err;
        PROCESS_INFORMATION pi{};
        // The command line is passed through cmd.data() because CreateProcessW may write into that
        // buffer. CREATE_UNICODE_ENVIRONMENT is needed because the block is made of wide
        // characters.
        if (::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                             env.empty() ? nullptr : env.data(), nullptr, &si, &pi)) {
            // The process handle is kept for wait() and kill(); the thread handle is not used and
            // is closed at once.
            m_process = pi.hProcess;
            m_pid = pi.dwProcessId;
            ::CloseHandle(pi.hThread);
        }
        // The child holds its own inherited copies, so the parent closes its handles whether or
        // not the start succeeded. A failed CreateFileW gives INVALID_HANDLE_VALUE, which is
        // skipped.
        for (HANDLE h : {out, err, in})
            if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
#else
        // argv[0] is the program path. argv holds pointers into argStore, so argStore must stay
        // alive until posix_spawn returns.
        std::vector<std::string> argStore{exe.string()};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envStore(std::move(extraEnv));
        for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : envStore) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child before the program starts: descriptor 0 reads /dev/null,
        // and 1 and 2 are created or truncated with owner-only mode 0600.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        // If the spawn fails, m_pid stays -1, so started() is false and wait() returns -1.
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) m_pid = pid;
        posix_spawn_file_actions_destroy(&actions);
#endif
    }
    // A child that is still running is killed and reaped here, so it cannot outlive the test. The
    // log directory is destroyed after this body runs, so out() and err() must be read before the
    // object goes.
    ~Process() {
        if (started() && !m_ended) {
            kill();
            wait();
        }
#ifdef _WIN32
        if (m_process) ::CloseHandle(m_process);
#endif
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return m_pid > 0; }
    long pid() const { return m_pid; }

    // Ends it at once, without letting it clean up.
    void kill() {
#ifdef _WIN32
        // Under Windows the killed child exits with 137, so wait() returns 137. Under SIGKILL on
        // Linux the child does not exit normally, so wait() returns -1.
        if (m_process) ::TerminateProcess(m_process, 137);
#else
        if (m_pid > 0) ::kill(pid_t(m_pid), SIGKILL);
#endif
    }
#ifndef _WIN32
    void signal(int sig) { ::kill(pid_t(m_pid), sig); }
#endif

    // The exit code, or -1 when it did not end normally.
    int wait() {
        // Later calls return the stored code without waiting again, and a program that never
        // started gives -1.
        if (m_ended || !started()) return m_code;
#ifdef _WIN32
        ::WaitForSingleObject(m_process, INFINITE);
        DWORD code = 0;
        m_code = ::GetExitCodeProcess(m_process, &code) ? int(code) : -1;
#else
        int status = 0;
        // waitpid is repeated while a signal interrupts it.
        while (::waitpid(pid_t(m_pid), &status, 0) < 0 && errno == EINTR) {
        }
        m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        m_ended = true;
        return m_code;
    }
    // The log file is read back by name from the temporary directory; once wait() has returned,
    // the file holds everything the child wrote.
    std::string out() const { return m_logs.read(m_out.filename().string()); }
    std::string err() const { return m_logs.read(m_err.filename().string()); }

private:
#ifdef _WIN32
    static std::wstring wide(const std::string& s) {
        if (s.empty()) return {};
        // The first call only measures how many wide characters are needed, and the second fills a
        // string of that length. An empty input returns earlier because a zero length makes the
        // conversion call fail.
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
        std::wstring w(std::size_t(n), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
        return w;
    }
    // One argument as the C runtime reads it back.
    static std::wstring quote(const std::wstring& a) {
        // A non-empty argument with no space, tab or quotation mark is passed bare. An empty one
        // must be quoted, or it would disappear from the command line.
        if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
        // Any other argument is wrapped in quotation marks, so a b becomes "a b".
        std::wstring q = L"\"";
        std::size_t backslashes = 0;
        for (wchar_t c : a) {
            if (c == L'\\') {
                ++backslashes;
            } else {
                q.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
                backslashes = 0;
            }
            q += c;
        }
        q.append(backslashes * 2, L'\\');  // before the closing quotation mark
        return q + L"\"";
    }
    HANDLE m_process = nullptr;
#endif
    // Each Process has its own temporary directory for its two logs, so parallel objects never
    // share files.
    TempDir m_logs;
    std::filesystem::path m_out, m_err;
    long m_pid = -1;
    bool m_ended = false;
    int m_code = -1;
};

}  // namespace cf::test
