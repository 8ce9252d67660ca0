#pragma once
// UTF-8 text: counting its characters, naming files with it, and the
// program's arguments in it.
//
// Every text of the program is UTF-8. On Windows a file name is UTF-16 and
// the narrow forms (argv, std::filesystem::path made from a std::string)
// use the system's code page, so a text becomes a path only through
// pathFromUtf8, and the arguments are taken from the wide command line.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

// Characters (code points) of a UTF-8 text: every byte that does not
// continue a character starts one.
inline std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The file a UTF-8 text names (on Windows too, whatever the code page).
inline std::filesystem::path pathFromUtf8(std::string_view s) {
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

// The program's arguments after its name, as UTF-8: argv as it is, on
// Windows the wide command line converted (argv there holds the code
// page's text, which cannot name every file). On Windows standard output
// is also switched to binary (the same bytes as on Linux, line ends
// included) and a console shows it as UTF-8.
std::vector<std::string> programArguments(int argc, char** argv);

}  // namespace cf
