// Where the client keeps its files and finds the ones it ships: the rule,
// the facts it reads from the file system, the lookup of shipped files and
// the owner-only data directory.

#include "TempDir.h"
#include "platform/FileIo.h"
#include "platform/ProgramDirectory.h"
#include "shell/sound/TcPlayer.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using cf::test::TempDir;

namespace {

#ifdef _WIN32
constexpr const char* kExeSuffix = ".exe";
#else
constexpr const char* kExeSuffix = "";
#endif

#ifndef _WIN32

// Sets an environment variable for the scope; restores it after.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}
#endif

}  // namespace

TEST(ProgramDirectory, RuleChoosesBesideTheExecutableOnlyForAWritableCopyNotInstalled) {
    const fs::path exe = "/opt/cf/bin", user = "/home/u/.local/share/chengfeng";
    struct Case {
        bool installed, writable;
        fs::path userData, want;
    } cases[] = {
        {false, true, user, exe},    // portable copy, build tree
        {false, false, user, user},  // read-only location
        {true, true, user, user},    // installed, even where root may write
        {true, false, user, user},   // installed under /usr
        {true, false, {}, exe},      // no user directory can be named
        {false, false, {}, exe},
    };
    for (const Case& c : cases) {
        cf::ProgramDirectoryFacts f{exe, c.installed, c.writable, c.userData};
        EXPECT_EQ(cf::chooseProgramDirectory(f), c.want)
            << "installed " << c.installed << " writable " << c.writable << " user " << c.userData;
    }
}

TEST(ProgramDirectory, FactsTellAnInstalledPrefixFromAPlainDirectory) {
    TempDir prefix;
    const fs::path bin = prefix.path() / "bin";
    fs::create_directories(bin);
    auto facts = cf::programDirectoryFacts(bin, "/u");
    EXPECT_FALSE(facts.installed);
    EXPECT_TRUE(facts.executableDirWritable);
    EXPECT_EQ(cf::chooseProgramDirectory(facts), bin);

    EXPECT_EQ(cf::shareDirectoryOf(bin), prefix.path() / "share" / "chengfeng");
    fs::create_directories(prefix.path() / "share" / "chengfeng");
    facts = cf::programDirectoryFacts(bin, "/u");
    EXPECT_TRUE(facts.installed);
    EXPECT_EQ(cf::chooseProgramDirectory(facts), fs::path("/u"));

#ifndef _WIN32
    // A directory nobody but root may write in (root may write anywhere).
    if (::geteuid() != 0) {
        const fs::path locked = prefix.path() / "locked";
        fs::create_directories(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(cf::programDirectoryFacts(locked, "/u").executableDirWritable);
        fs::permissions(locked, fs::perms::owner_all);
    }
#endif
}

TEST(ProgramDirectory, ShippedFilesComeFromTheProgramDirectoryFirstThenTheShareDirectory) {
    TempDir prog, share;
    const fs::path rel = fs::path("data") / "1.mp3";
    // Neither: the program directory's path.
    EXPECT_EQ(cf::shippedFile(prog.path(), rel, share.path()), prog.path() / rel);
    fs::create_directories(share.path() / "data");
    share.write("data/1.mp3", "shared");
    EXPECT_EQ(cf::shippedFile(prog.path(), rel, share.path()), share.path() / rel);
    fs::create_directories(prog.path() / "data");
    prog.write("data/1.mp3", "own");
    EXPECT_EQ(cf::shippedFile(prog.path(), rel, share.path()), prog.path() / rel);
    // Without a share directory nothing else is looked at.
    EXPECT_EQ(cf::shippedFile(share.path() / "none", rel, {}), share.path() / "none" / rel);
    // The sounds follow the same order; the test's own executable has no
    // share directory.
    EXPECT_EQ(cf::soundFile(prog.path(), 1), prog.path() / rel);
}

#ifdef _WIN32
TEST(ProgramDirectory, UserDataDirectoryIsTheLocalApplicationDataFolder) {
    // Not the roaming %APPDATA%: the history stays on this computer.
    std::wstring local(32768, L'\0');
    const DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", local.data(), DWORD(local.size()));
    ASSERT_GT(n, 0u);
    local.resize(n);
    EXPECT_EQ(cf::userDataDirectory(), fs::path(local) / "chengfeng");
}

TEST(ProgramDirectory, NewDirectoriesAreMadeWithTheirParents) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "Local" / "chengfeng";
    cf::makeOwnerOnlyDirectory(dir);
    EXPECT_TRUE(fs::is_directory(dir));
    cf::makeOwnerOnlyDirectory(dir);  // made again: left alone
    tmp.write("file", "keep");
    EXPECT_THROW(cf::makeOwnerOnlyDirectory(tmp.path() / "file" / "chengfeng"), cf::StreamError);
    EXPECT_EQ(tmp.read("file"), "keep");
}
#else
TEST(ProgramDirectory, UserDataDirectoryFollowsXdgDataHomeThenHome) {
    EnvVar home("HOME", "/home/someone");
    {
        EnvVar xdg("XDG_DATA_HOME", std::nullopt);
        EXPECT_EQ(cf::userDataDirectory(), fs::path("/home/someone/.local/share/chengfeng"));
    }
    {
        EnvVar xdg("XDG_DATA_HOME", "");
        EXPECT_EQ(cf::userDataDirectory(), fs::path("/home/someone/.local/share/chengfeng"));
    }
    EnvVar xdg("XDG_DATA_HOME", "/data/xdg");
    EXPECT_EQ(cf::userDataDirectory(), fs::path("/data/xdg/chengfeng"));
}

TEST(ProgramDirectory, NewDirectoriesAreTheOwnersOnlyAndExistingOnesStayAsTheyAre) {
    TempDir tmp;
    const fs::path dir = tmp.path() / "home" / ".local" / "share" / "chengfeng";
    cf::makeOwnerOnlyDirectory(dir);
    ASSERT_TRUE(fs::is_directory(dir));
    for (fs::path p = dir; p != tmp.path(); p = p.parent_path()) EXPECT_EQ(modeOf(p), 0700u) << p;

    // Made again, or made by someone else with other rights: left alone.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    cf::makeOwnerOnlyDirectory(dir);
    EXPECT_EQ(modeOf(dir), 0750u);

    // A file in the way: an error that names the directory; the file stays.
    tmp.write("file", "keep");
    try {
        cf::makeOwnerOnlyDirectory(tmp.path() / "file" / "chengfeng");
        FAIL() << "no error";
    } catch (const cf::StreamError& e) {
        EXPECT_EQ(e.path(), tmp.path() / "file" / "chengfeng");
    }
    EXPECT_EQ(tmp.read("file"), "keep");
}
#endif

TEST(ProgramDirectory, RunningExecutableDirectoryIsThisTestsOwn) {
    const fs::path dir = cf::runningExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(fs::exists(dir / (std::string("test_program_directory") + kExeSuffix)));
    // In the build tree: writable and not installed, so the files stay here.
    EXPECT_EQ(cf::defaultProgramDirectory(), dir);
}
