// chengfeng-cli settings get|set|list, through the client's own settings store.

#include "cli/Cli.h"
#include "shell/settings/MyPara.h"
#include "shell/settings/SettingKeys.h"

#include <ostream>

namespace cf::cli {
namespace {

// Why a key or value cannot be stored as one "key=value" line of the
// settings file, or nothing.
const char* badSetting(const std::string& key, const std::string& value) {
    if (key.empty()) return "the key is empty";
    if (key.find_first_of("=[]\r\n") != std::string::npos) return "a key cannot hold \"=\", \"[\", \"]\" or a line break";
    if (key.front() == ' ' || key.back() == ' ' || key.front() == ';')
        return "a key cannot start with \";\" or start or end with a blank";
    if (value.find_first_of("\r\n") != std::string::npos) return "a value cannot hold a line break";
    return nullptr;
}

// The table of every key the program knows.
int settingsKeys(CliArgs& a) {
    for (const settings::KeyInfo& k : settings::allSettingKeys())
        *a.out << k.name << "\t" << settings::kindName(k.kind) << "\t" << (k.secret ? "(built in)" : k.def) << "\t"
               << k.meaning << "\n";
    return kExitOk;
}

int settingsCommand(CliArgs& a) {
    if (a.words.empty()) throw UsageError{"settings needs get, set, list or keys"};
    const std::string verb = a.words[0];
    const std::size_t n = a.words.size();
    const bool ok = (verb == "get" && (n == 2 || n == 3)) || (verb == "set" && n == 3) ||
                    ((verb == "list" || verb == "keys") && n == 1);
    if (!ok) throw UsageError{"bad settings arguments"};
    if (verb == "keys") return settingsKeys(a);
    if (verb == "set") {
        if (const char* why = badSetting(a.words[1], a.words[2])) {
            *a.err << "chengfeng-cli: not stored: " << why << "\n";
            return kExitFailure;
        }
    }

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
                        "settings list\n"
                        "settings keys   (every key the program knows: name, kind, default, meaning)",
                        settingsCommand,
                        {"set"}}};

}  // namespace
}  // namespace cf::cli
