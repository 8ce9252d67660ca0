/*
 * Parses configuration text line by line into name/value entries and per-line error messages. Each
 * line is trimmed of blanks, tabs and carriage returns, and empty or "#" lines are skipped. Every
 * other line must read name = value, with an allowed name that is not command-line only and not
 * already accepted, and a nonempty value. An error does not stop the scan, so one pass reports
 * every bad line.
 */
#include "service/ConfigFile.h"

#include <map>

namespace cf::service {

namespace {

// Counting the carriage return as a blank makes lines ending in CR LF parse like lines ending in
// LF.
constexpr const char* kBlanks = " \t\r";

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

bool hasControlCharacter(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

}  // namespace

ConfigFile parseConfig(const std::string& text, const std::set<std::string>& allowed,
                       const std::set<std::string>& commandLineOnly) {
    ConfigFile out;
    std::map<std::string, int> seenAt;
    // A leading byte-order mark of three bytes is skipped.
    std::size_t start = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    int lineNo = 0;
    // After a final line break, start equals the size, so one last empty line is read and skipped;
    // the breaks on end == size stop the loop after the last line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string raw = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        const std::string line = trim(raw);
        if (line.empty() || line.front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        auto bad = [&](const std::string& why) { out.errors.push_back("line " + std::to_string(lineNo) + ": " + why); };
        // The first "=" splits the line, so "a = b=c" gives the value "b=c".
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            bad("\"" + line + "\" is not \"name = value\"");
        } else {
            std::string name = trim(line.substr(0, eq));
            std::string value = trim(line.substr(eq + 1));
            // A leading "--" is dropped, so "--db = x" names the option db.
            if (name.rfind("--", 0) == 0) name.erase(0, 2);
            if (name.empty()) {
                bad("no option name before \"=\"");
            } else if (commandLineOnly.count(name)) {
                bad("\"" + name + "\" is given on the command line only");
            } else if (!allowed.count(name)) {
                bad("unknown option \"" + name + "\"");
            } else if (auto seen = seenAt.find(name); seen != seenAt.end()) {
                bad("\"" + name + "\" is given again (first on line " + std::to_string(seen->second) + ")");
            } else if (value.empty()) {
                bad("\"" + name + "\" has no value (write \"\" for an empty one)");
            } else if (value.front() == '"' &&
                       (value.size() < 2 || value.back() != '"' || value.find('"', 1) != value.size() - 1)) {
                bad("the value of \"" + name + "\" has an unclosed or extra double quote");
            } else if (hasControlCharacter(value)) {
                bad("the value of \"" + name + "\" holds a control character");
            } else {
                // The quotes come off only after all checks, so quoted blanks and an empty quoted
                // value are kept.
                if (value.front() == '"') value = value.substr(1, value.size() - 2);
                seenAt[name] = lineNo;
                out.entries.push_back({name, value, lineNo});
            }
        }
        if (end == text.size()) break;
    }
    return out;
}

}  // namespace cf::service
