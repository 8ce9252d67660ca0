#pragma once
// Counting the characters of UTF-8 text: what a user sees as one character
// (a Chinese one too) counts once, not by its bytes.

#include <cstddef>
#include <string_view>

namespace cf {

// Characters (code points) of a UTF-8 text: every byte that does not
// continue a character starts one.
inline std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace cf
