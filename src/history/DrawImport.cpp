/*
 * Turns a text of draws into checked draws sorted by issue, and lists every rejected line and
 * every repeated issue by its line number. parseDrawLines cuts the text into lines and splitFields
 * separates each line into issue and number. The timetable's validators then judge both fields. A
 * bad line is recorded and skipped, so it never stops the lines after it.
 */
#include "history/DrawImport.h"

#include "history/Timetable.h"

#include <algorithm>
#include <unordered_map>

namespace cf {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A field as it may be quoted in a message: printable ASCII, at most 24
// characters; anything else is shown as '?'.
std::string shown(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 24)) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    if (s.size() > 24) out += "...";
    return out;
}

// Splits a line into its fields: at one comma, or else at blanks.
bool splitFields(std::string_view line, std::string_view& issue, std::string_view& number, std::string& why) {
    // The first comma decides: whatever comes before it is the issue, even when that is empty, and
    // the issue check then rejects an empty one.
    const std::size_t comma = line.find(',');
    if (comma != std::string_view::npos) {
        issue = trim(line.substr(0, comma));
        number = trim(line.substr(comma + 1));
        if (number.find(',') != std::string_view::npos) {
            why = "more than two fields";
            return false;
        }
    } else {
        // Without a comma, the issue runs up to the first blank and the trimmed rest is the
        // number.
        std::size_t gap = 0;
        while (gap < line.size() && !isBlank(line[gap])) ++gap;
        issue = line.substr(0, gap);
        number = trim(line.substr(gap));
    }
    if (number.empty()) {
        why = "no number (expected \"issue,number\" or \"issue number\")";
        return false;
    }
    // A blank inside the number means a third field, as in "20190211001 123 45".
    if (std::any_of(number.begin(), number.end(), isBlank)) {
        why = "more than two fields";
        return false;
    }
    return true;
}

}  // namespace

ParsedDraws parseDrawLines(std::string_view text) {
    ParsedDraws out;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::unordered_map<std::string, std::size_t> seen;  // issue -> index in draws
    // Blank and comment lines are counted too, so the numbers reported match the file's own lines.
    std::size_t lineNo = 0;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view raw = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNo;
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;

        std::string_view issue, number;
        std::string why;
        if (!splitFields(line, issue, number, why)) {
            out.problems.push_back({lineNo, why});
            continue;
        }
        if (!isValidIssue(issue)) {
            out.problems.push_back(
                {lineNo, "not an issue (11 digits: a real date yyyymmdd and a sequence from 001): " + shown(issue)});
            continue;
        }
        if (!isValidNumber(number)) {
            out.problems.push_back({lineNo, "not five digits: " + shown(number)});
            continue;
        }
        // The first line of an issue wins; a later line is only reported, along with whether its
        // number agrees. The stored index stays valid because draws is sorted only after the loop.
        auto [it, fresh] = seen.try_emplace(std::string(issue), out.draws.size());
        if (!fresh) {
            const ImportedDraw& first = out.draws[it->second];
            out.duplicates.push_back({lineNo, first.line, first.number == number});
            continue;
        }
        out.draws.push_back({lineNo, std::string(issue), std::string(number)});
    }
    // Every stored issue is eleven digits, so text order is date order and then sequence order.
    std::sort(out.draws.begin(), out.draws.end(),
              [](const ImportedDraw& a, const ImportedDraw& b) { return a.issue < b.issue; });
    return out;
}

}  // namespace cf
