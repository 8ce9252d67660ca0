/*
 * Commands register themselves into a name-keyed map, and runCli dispatches a command line to one
 * of them. Each CliRegistrar constructor, run during static initialisation, stores its command in
 * that map. runCli first takes "--dir" out and handles help, then looks up the first word and
 * strips it. It then resolves and checks the program directory and takes the writers' lock for a
 * writing verb before calling the command. The helpers below let a command consume its words one
 * option at a time, so that rejectLeftovers can report whatever is left. Every exception becomes
 * an exit code and a message on err.
 */
#include "cli/Cli.h"

#include "platform/DirectoryLock.h"
#include "platform/FileIo.h"
#include "platform/ProgramDirectory.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <map>
#include <ostream>

namespace cf::cli {

namespace {

// A function-local static is built on first use, so it exists even when a registrar in another
// source file runs first; the order of static initialisation across files is unspecified. Because
// the map is ordered, usage lists commands alphabetically.
std::map<std::string, CliCommand>& registry() {
    static std::map<std::string, CliCommand> commands;
    return commands;
}

// A non-null only prints just that command's lines; null prints every command and the "--dir"
// note. A usage of "history export\nhistory info" becomes two prefixed lines.
void printUsage(std::ostream& err, const CliCommand* only) {
    err << "usage:\n";
    for (const auto& [name, cmd] : registry()) {
        // The address comparison works because only always points at an entry of this same map.
        if (only && only != &cmd) continue;
        std::string usage = cmd.usage;
        std::size_t start = 0;
        while (start < usage.size()) {
            std::size_t end = usage.find('\n', start);
            if (end == std::string::npos) end = usage.size();
            err << "  chengfeng-cli [--dir DIR] " << usage.substr(start, end - start) << "\n";
            // Past the last line, end is usage.size(), so start passes the end and the loop stops;
            // a trailing line break adds no empty line.
            start = end + 1;
        }
    }
    if (!only)
        err << "--dir DIR names the program directory; without it, the client's: the directory of the\n"
               "executables when they are not installed and it may be written, else the user's data\n"
               "directory ($XDG_DATA_HOME/chengfeng, by default ~/.local/share/chengfeng).\n";
}

}  // namespace

CliRegistrar::CliRegistrar(CliCommand command) {
    std::string name = command.name;
    // The name is copied before command is moved from. A second registration under the same name
    // replaces the first.
    registry()[name] = std::move(command);
}

std::optional<std::string> CliArgs::takeOption(const std::string& name) {
    const std::string flag = "--" + name;
    // The whole vector is scanned, so the option may sit anywhere. Only the first occurrence is
    // taken, and a repeat stays in words.
    for (auto it = words.begin(); it != words.end(); ++it) {
        if (*it == flag) {
            if (std::next(it) == words.end()) throw UsageError{flag + " needs a value"};
            std::string value = *std::next(it);
            // The function returns right after erasing, so the invalidated iterator is never used
            // again.
            words.erase(it, it + 2);
            return value;
        }
        // rfind at position 0 is a prefix test, so "--dir=/x" yields "/x". A bare "--dir=" yields
        // an empty value, not an error.
        if (it->rfind(flag + "=", 0) == 0) {
            std::string value = it->substr(flag.size() + 1);
            words.erase(it);
            return value;
        }
    }
    return std::nullopt;
}

bool CliArgs::takeFlag(const std::string& name) {
    // This matches only the exact word; "--auto=1" is not taken.
    auto it = std::find(words.begin(), words.end(), "--" + name);
    if (it == words.end()) return false;
    words.erase(it);
    return true;
}

int parseIntOption(const std::string& text, const std::string& option) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    // p != end rejects trailing text such as "12a", and an out-of-range value sets ec. A leading
    // '-' is accepted, but '+' and spaces are not.
    if (ec != std::errc() || p != end || text.empty())
        throw UsageError{"--" + option + " needs an integer, not \"" + text + "\""};
    return value;
}

int requiredInt(CliArgs& a, const std::string& option) {
    auto text = a.takeOption(option);
    if (!text) throw UsageError{"--" + option + " is missing"};
    return parseIntOption(*text, option);
}

void rejectLeftovers(const CliArgs& a) {
    if (!a.words.empty()) throw UsageError{"unexpected argument \"" + a.words.front() + "\""};
}

int runCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    CliArgs args;
    args.out = &out;
    args.err = &err;
    args.words = argv;
    const CliCommand* cmd = nullptr;
    try {
        // "--dir" is taken before the command name is looked up, so it may come before or after
        // the name.
        auto dir = args.takeOption("dir");
        if (args.words.empty() || args.words.front() == "--help" || args.words.front() == "help") {
            printUsage(err, nullptr);
            // No words at all is a usage failure (2), while an explicit help request succeeds (0).
            return args.words.empty() ? kExitUsage : kExitOk;
        }
        auto found = registry().find(args.words.front());
        if (found == registry().end()) {
            err << "chengfeng-cli: unknown command \"" << args.words.front() << "\"\n";
            printUsage(err, nullptr);
            return kExitUsage;
        }
        // cmd is set before any later step can throw UsageError, so from here on only this
        // command's usage is printed. An error before this point, such as "--dir" without a value,
        // prints every command.
        cmd = &found->second;
        args.words.erase(args.words.begin());
        // Without --dir: the client's own program directory.
        args.dir = dir ? pathFromUtf8(*dir) : defaultProgramDirectory();
        std::error_code ec;
        // The error_code overload does not throw; any failure reads as "not a directory".
        if (!std::filesystem::is_directory(args.dir, ec)) {
            err << "chengfeng-cli: " << args.dir.string()
                << (std::filesystem::exists(args.dir, ec) ? ": not a directory\n" : ": no such directory\n");
            return kExitFailure;
        }
        DirectoryLock lock;
        // The lock is taken only when the first word after the name is one of the command's
        // writing verbs. It stays in scope until run returns, so the whole command runs under it.
        if (!args.words.empty() && cmd->writingVerbs.count(args.words.front())) {
            lock = DirectoryLock::acquire(args.dir, DirectoryLock::Holder::Command, {kWaitForClient, kWaitForCommand});
            if (!lock.held()) {
                err << "chengfeng-cli: "
                    << (lock.busyWith() == DirectoryLock::Holder::Client
                            ? kClientRunningText
                            : "another command is writing in this directory")
                    << " (" << args.dir.string() << "); nothing was changed\n";
                return kExitFailure;
            }
        }
        return cmd->run(args);
    } catch (const UsageError& e) {
        err << "chengfeng-cli: " << e.message << "\n";
        printUsage(err, cmd);
        return kExitUsage;
    } catch (const StreamError& e) {
        err << "chengfeng-cli: " << e.describe() << "\n";
        return kExitFailure;
    } catch (const std::exception& e) {
        err << "chengfeng-cli: " << e.what() << "\n";
        return kExitFailure;
    }
}

}  // namespace cf::cli
