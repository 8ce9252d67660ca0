#pragma once
// The configuration file of chengfeng-service (--config FILE): the options
// of its command line, one a line, written without their "--":
//
//     # the store, in the service's state directory
//     db = /var/lib/chengfeng-service/service.db
//     http-port = 9000
//     update-crc = ""
//
// Blank lines and lines whose first character other than a blank is "#"
// are skipped. Blanks around the name and the value do not count; a value
// in double quotes keeps its blanks and may be empty. Every option is given
// at most once. The file is UTF-8 (a byte-order mark is skipped).

#include <set>
#include <string>
#include <vector>

namespace cf::service {

struct ConfigEntry {
    std::string name;
    std::string value;
    int line = 0;
};

struct ConfigFile {
    std::vector<ConfigEntry> entries;  // in the order of the file
    std::vector<std::string> errors;   // "line N: ...", one per bad line
};

// Reads the text of a configuration file. `allowed` names the options the
// file may give; `commandLineOnly` those that are known but belong on the
// command line only (each gets its own message). The entries are only
// meant to be used when there are no errors.
ConfigFile parseConfig(const std::string& text, const std::set<std::string>& allowed,
                       const std::set<std::string>& commandLineOnly);

}  // namespace cf::service
