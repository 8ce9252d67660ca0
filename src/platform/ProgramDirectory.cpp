/*
 * Decides where the program keeps its files and where shipped files are found.
 * programDirectoryFacts probes the file system: whether the share directory exists and whether the
 * executable's directory is writable. chooseProgramDirectory applies the rule to those facts
 * without touching the disk. defaultProgramDirectory chains them with runningExecutableDirectory
 * and userDataDirectory, then creates the chosen directory with owner-only access. shippedFile
 * looks in the program directory first, then in the share directory.
 */
#include "platform/ProgramDirectory.h"

#include "platform/FileIo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#else
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef CF_SHARE_FROM_BIN
// The path is relative to the executable's directory, and a build can define its own.
#define CF_SHARE_FROM_BIN "../share/chengfeng"
#endif

namespace cf {

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}
#endif

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    // Any error, such as a missing path or a denied lookup, counts as not a directory.
    return fs::is_directory(p, ec);
}

bool isWritableDirectory(const fs::path& dir) {
#ifdef _WIN32
    // Access rights on Windows are in the directory's list, not its
    // attributes: only a file made there tells.
    const fs::path probe = dir / ("chengfeng-probe-" + std::to_string(::GetCurrentProcessId()));
    // FILE_FLAG_DELETE_ON_CLOSE removes the probe when the handle closes. CREATE_NEW fails when a
    // file of that name already exists, and that case also reads as not writable.
    HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
#else
    // X_OK is asked too, since files can be created in a directory only if it can be entered.
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
#endif
}

}  // namespace

fs::path chooseProgramDirectory(const ProgramDirectoryFacts& facts) {
    // Being installed overrides writability: an installed copy uses the user data directory even
    // when its own directory is writable.
    if (!facts.installed && facts.executableDirWritable) return facts.executableDir;
    if (!facts.userDataDir.empty()) return facts.userDataDir;
    return facts.executableDir;
}

ProgramDirectoryFacts programDirectoryFacts(const fs::path& executableDir, fs::path userDataDir) {
    ProgramDirectoryFacts facts;
    facts.executableDir = executableDir;
    facts.userDataDir = std::move(userDataDir);
    facts.installed = isDirectory(shareDirectoryOf(executableDir));
    // When the copy is installed the rule ignores writability, so the probe (on Windows, creating
    // a file) is skipped.
    if (!facts.installed) facts.executableDirWritable = isWritableDirectory(executableDir);
    return facts;
}

fs::path shareDirectoryOf(const fs::path& executableDir) {
    // lexically_normal folds the ".." without touching the disk: /opt/cf/bin gives
    // /opt/cf/share/chengfeng.
    return (executableDir / CF_SHARE_FROM_BIN).lexically_normal();
}

fs::path shippedFile(const fs::path& programDir, const fs::path& relative, const fs::path& shareDir) {
    std::error_code ec;
    const fs::path own = programDir / relative;
    // An empty share directory leaves no second place to look.
    if (fs::exists(own, ec) || shareDir.empty()) return own;
    const fs::path shipped = shareDir / relative;
    if (fs::exists(shipped, ec)) return shipped;
    // When neither path exists, the program-directory path is returned.
    return own;
}

fs::path shippedFile(const fs::path& programDir, const fs::path& relative) {
    const fs::path exeDir = runningExecutableDirectory();
    return shippedFile(programDir, relative, exeDir.empty() ? fs::path() : shareDirectoryOf(exeDir));
}

fs::path runningExecutableDirectory() {
#ifdef _WIN32
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), DWORD(buf.size()));
        if (n == 0) return {};
        // A count equal to the buffer size means the path was cut off, so the buffer doubles (260,
        // 520, ...) and the call is repeated.
        if (n < buf.size()) return fs::path(std::wstring(buf.data(), n)).parent_path();
        buf.resize(buf.size() * 2);
    }
#else
    std::error_code ec;
    // When the /proc link cannot be read, the result is empty.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path();
#endif
}

fs::path userDataDirectory() {
#ifdef _WIN32
    // The folder Qt's QStandardPaths names (the known folder), so the
    // client and chengfeng-cli meet; the variable only when it has none.
    std::wstring local;
    PWSTR known = nullptr;
    if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &known) == S_OK && known)
        local = known;
    ::CoTaskMemFree(known);
    if (local.empty()) {
        std::vector<wchar_t> buf(32768);
        const DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", buf.data(), DWORD(buf.size()));
        // n == 0 (unset) and n >= the buffer size (too long) both leave local empty.
        if (n > 0 && n < buf.size()) local.assign(buf.data(), n);
    }
    if (local.empty()) return {};
    return fs::path(local) / kUserDataName;
#else
    // The same places as the desktop's standard paths: a set XDG_DATA_HOME,
    // else ~/.local/share.
    const std::string xdg = environment("XDG_DATA_HOME");
    if (!xdg.empty()) return fs::path(xdg) / kUserDataName;
    std::string home = environment("HOME");
    if (home.empty()) {
        // The password database is consulted only when HOME is unset or empty.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) return {};
    return fs::path(home) / ".local" / "share" / kUserDataName;
#endif
}

void makeOwnerOnlyDirectory(const fs::path& dir) {
    if (isDirectory(dir)) return;
    // The missing part of the path, outermost first.
    std::vector<fs::path> missing;
    // Walks up until it reaches an existing directory. If only /home/u exists,
    // /home/u/.local/share/chengfeng collects chengfeng, share and .local, in that order.
    for (fs::path p = dir; !p.empty() && !isDirectory(p); p = p.parent_path()) {
        missing.push_back(p);
        // At a root, parent_path returns the same path, so the loop stops there instead of running
        // forever.
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
#ifdef _WIN32
        std::error_code ec;
        fs::create_directory(*it, ec);
        // A directory made by someone else between the check and the creation is accepted.
        if (ec && !isDirectory(*it)) throw StreamError(kStreamWriteError, dir, ec.message());
#else
        // The mode passes through the umask, which can only remove bits from 0700.
        if (::mkdir(it->c_str(), 0700) != 0 && !(errno == EEXIST && isDirectory(*it)))
            throw StreamError(kStreamWriteError, dir, std::strerror(errno));
#endif
    }
}

fs::path defaultProgramDirectory() {
    const fs::path exeDir = runningExecutableDirectory();
    if (exeDir.empty()) return fs::path(".");
    const fs::path dir = chooseProgramDirectory(programDirectoryFacts(exeDir, userDataDirectory()));
    // The executable's own directory already exists, so only a different choice is created.
    if (dir != exeDir) {
        try {
            makeOwnerOnlyDirectory(dir);
        } catch (const StreamError&) {
            // The command then says that the directory is missing.
        }
    }
    return dir;
}

}  // namespace cf
