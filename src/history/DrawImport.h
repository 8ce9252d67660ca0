#pragma once
// Reading a text file of draws, one per line: "issue,number" or
// "issue number" (blanks around the fields allowed; blank lines and lines
// starting with "#" are skipped; a UTF-8 byte-order mark at the start is
// skipped). Every line is checked before anything is stored: the issue is 11
// digits naming a real date and a sequence from 001, the number exactly five
// digits. The draws come back sorted by issue, whatever order the file has.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

struct ImportedDraw {
    std::size_t line;  // 1-based line of the file
    std::string issue;
    std::string number;
};

struct ImportProblem {
    std::size_t line;
    std::string reason;  // "not five digits: 1234", ...
};

struct ImportDuplicate {
    std::size_t line;   // the line skipped
    std::size_t first;  // the earlier line with the same issue
    bool sameNumber;    // false: the two lines disagree about the draw
};

struct ParsedDraws {
    std::vector<ImportedDraw> draws;  // sorted by issue, each issue once
    std::vector<ImportProblem> problems;
    std::vector<ImportDuplicate> duplicates;
};

ParsedDraws parseDrawLines(std::string_view text);

}  // namespace cf
