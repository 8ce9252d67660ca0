// chengfeng-cli settings get|set|list, through the client's own settings store.

#include "cli/Cli.h"
#include "shell/settings/MyPara.h"

#include <ostream>

namespace cf::cli {
namespace {

int settingsCommand(CliArgs& a) {
    if (a.words.empty()) throw UsageError{"settings needs get, set or list"};
    const std::string verb = a.words[0];
    const std::size_t n = a.words.size();
    const bool ok = (verb == "get" && (n == 2 || n == 3)) || (verb == "set" && n == 3) || (verb == "list" && n == 1);
    if (!ok) throw UsageError{"bad settings arguments"};

    // Reading writes nothing, so it works in a read-only directory.
    TMyPara para(a.dir, verb == "set" ? TMyPara::Access::ReadWrite : TMyPara::Access::ReadOnly);
    if (para.loadError()) {
        // Never write over a file we could not read.
        *a.err << "chengfeng-cli: " << *para.loadError() << "\n";
        return kExitFailure;
    }
    if (verb == "get") {
        *a.out << para.GetPara(a.words[1], n == 3 ? a.words[2] : std::string()) << "\n";
    } else if (verb == "set") {
        para.SetPara(a.words[1], a.words[2]);
        para.Save();
    } else {
        for (const std::string& line : para.lines()) *a.out << line << "\n";
    }
    return kExitOk;
}

const CliRegistrar reg{{"settings",
                        "settings get KEY [DEFAULT]\n"
                        "settings set KEY VALUE\n"
                        "settings list",
                        settingsCommand,
                        {"set"}}};

}  // namespace
}  // namespace cf::cli
