#pragma once
// chengfeng-cli: a scriptable companion over the core library. Each
// subcommand lives in its own source file and registers itself with a
// CliRegistrar at static-initialisation time.

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cf::cli {

// Exit codes shared by every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // a missing or unreadable file, bad data
inline constexpr int kExitUsage = 2;    // bad arguments

// The command line after the program name, with "--dir DIR" (accepted
// anywhere) already taken out.
struct CliArgs {
    std::filesystem::path dir;       // the program directory (the client's when not given)
    std::vector<std::string> words;  // the subcommand's own words, after its name
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;

    // Removes "--name VALUE" (or "--name=VALUE") from words and returns VALUE.
    // Throws UsageError when the option is present without a value.
    std::optional<std::string> takeOption(const std::string& name);
    // Removes a bare "--name" flag; returns whether it was present.
    bool takeFlag(const std::string& name);
};

// Thrown by a subcommand for bad arguments: the runner prints the message
// and the subcommand's usage line and exits with kExitUsage.
struct UsageError {
    std::string message;
};

// "--name" as an integer; throws UsageError for anything else.
int parseIntOption(const std::string& text, const std::string& option);
// Takes "--name N" out of a as an integer; throws UsageError when it is
// missing or not an integer.
int requiredInt(CliArgs& a, const std::string& option);
// Throws UsageError naming the first word no option has taken.
void rejectLeftovers(const CliArgs& a);

struct CliCommand {
    std::string name;   // e.g. "history" (the first word of the command line)
    std::string usage;  // one or more usage lines, without the program name
    std::function<int(CliArgs&)> run;
    // The verbs (the word after the name) that change the files of the
    // program directory, e.g. {"set"}. The runner holds the directory's
    // writers' lock while such a verb runs, so the command reads the files
    // afresh under it and no other writer's change is lost; while the client
    // has the directory, the command waits a short time and then fails.
    std::set<std::string> writingVerbs = {};
};

// How long a writing command waits for the directory while the client holds
// it, and while another command does.
inline constexpr std::chrono::milliseconds kWaitForClient{2000};
inline constexpr std::chrono::milliseconds kWaitForCommand{30000};
// The message of a writing command that found the client in the directory.
inline constexpr const char* kClientRunningText = "the client is running in this directory";

class CliRegistrar {
public:
    explicit CliRegistrar(CliCommand command);
};

// Runs a whole command line (argv without the program name); returns the exit
// code. Never throws.
int runCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

}  // namespace cf::cli
