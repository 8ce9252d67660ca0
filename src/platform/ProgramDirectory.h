#pragma once
// Where the client keeps its files (its program directory), and where it
// finds the read-only files it ships with (the sounds).
//
// A copy that is not installed and runs from a directory it may write in (a
// portable copy, the build tree) keeps every file beside its executable. An
// installed copy (one whose prefix holds the share directory,
// <prefix>/share/chengfeng beside <prefix>/bin), or one in a directory it
// may not write in, keeps them in the user's data directory
// (~/.local/share/chengfeng), created on first use with access for the
// owner only. The shipped files are looked up in the program directory
// first and then in the share directory.
//
// The client, chengfeng-cli (when no --dir is given) and the single-instance
// lock all follow this rule, so they meet in the same directory.

#include <array>
#include <filesystem>
#include <string_view>

namespace cf {

// The application's name in the user's data directory.
inline constexpr const char* kUserDataName = "chengfeng";

// The file of the trend windows open at the end of a run.
inline constexpr std::string_view kWindowSessionFile = "session.json";
// The files the program keeps its data in, at the top of the program
// directory: the history, the settings (encrypted and the plain copy of a
// run), the remembered account, the notices turned off, the window session
// and the directory lock. Nothing downloaded may write them.
inline constexpr std::array<std::string_view, 7> kProgramDataFiles = {
    "Data.db", "soft.dll", "Run.db", "config.dll", "MsgInfo.dll", kWindowSessionFile, "chengfeng.lock"};

// What the rule looks at.
struct ProgramDirectoryFacts {
    std::filesystem::path executableDir;
    bool installed = false;              // the share directory exists
    bool executableDirWritable = false;  // only looked at when not installed
    std::filesystem::path userDataDir;   // empty when none can be named
};

// The program directory the facts call for: the executable's directory for
// a writable copy that is not installed, otherwise the user's data directory
// (the executable's directory when there is none).
std::filesystem::path chooseProgramDirectory(const ProgramDirectoryFacts& facts);

// Gathers the facts from the file system. Whether the executable's
// directory is writable is asked only when the copy is not installed.
ProgramDirectoryFacts programDirectoryFacts(const std::filesystem::path& executableDir,
                                            std::filesystem::path userDataDir);

// The share directory of an executable in <prefix>/bin:
// <prefix>/share/chengfeng, whether it exists or not.
std::filesystem::path shareDirectoryOf(const std::filesystem::path& executableDir);

// A shipped file, `relative` (such as "data/1.mp3"): in the program directory
// when it is there, else in the share directory when it is there, else the
// path in the program directory (which does not exist).
std::filesystem::path shippedFile(const std::filesystem::path& programDir, const std::filesystem::path& relative,
                                  const std::filesystem::path& shareDir);
// The same with the share directory of the running executable.
std::filesystem::path shippedFile(const std::filesystem::path& programDir, const std::filesystem::path& relative);

// The directory of the running executable; empty when the system does not
// say.
std::filesystem::path runningExecutableDirectory();

// The user's data directory of the application, named as the desktop names
// it: $XDG_DATA_HOME/chengfeng, else $HOME/.local/share/chengfeng (on
// Windows the local application data folder, %LOCALAPPDATA%\chengfeng, as
// Qt's AppLocalDataLocation names it). Empty when none can be named.
std::filesystem::path userDataDirectory();

// Creates dir with every missing parent, each new one with access for the
// owner only; an existing directory is left as it is. Throws StreamError
// naming the directory when it cannot be made.
void makeOwnerOnlyDirectory(const std::filesystem::path& dir);

// The whole rule for the running executable, without Qt: the directory is
// created when it is the user's data directory and missing. What
// chengfeng-cli uses when no --dir is given; "." when the executable's
// directory is not known.
std::filesystem::path defaultProgramDirectory();

}  // namespace cf
