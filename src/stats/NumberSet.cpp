#include "stats/NumberSet.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <cstring>

namespace cf {

void TNumberSet::Clear() {
    m_stars = 0;
    m_width = SIZE_MAX;
    m_lineCount = 0;
    m_trimmedLength = 0;
    std::fill(m_bits.begin(), m_bits.end(), 0);
    m_odd.clear();
    m_chars.fill(false);
}

void TNumberSet::Assign(int stars, const std::vector<std::string>& lines) {
    Clear();
    m_stars = stars;
    m_lineCount = lines.size();
    if (stars == 1) {
        // The list's text: every line followed by CR LF, as a text list
        // writes it. Trimming takes blanks and control characters from both
        // ends.
        std::string text;
        for (const std::string& line : lines) text.append(line).append("\r\n");
        for (char c : text) m_chars[static_cast<unsigned char>(c)] = true;
        auto junk = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
        const auto first = std::find_if_not(text.begin(), text.end(), junk);
        const auto last = std::find_if_not(text.rbegin(), text.rend(), junk).base();
        // Characters, not bytes: a Chinese character in the list counts once.
        m_trimmedLength = first < last ? utf8Length(std::string_view(&*first, std::size_t(last - first))) : 0;
        // The digits of the text, as a bitset indexed by the digit.
        m_bits.assign(1, 0);
        for (int d = 0; d < 10; ++d)
            if (m_chars[static_cast<std::size_t>('0' + d)]) m_bits[0] |= std::uint64_t{1} << d;
        return;
    }
    if (stars < 2 || stars > 5) return;

    m_width = static_cast<std::size_t>(stars);
    std::uint32_t size = 1;
    for (int i = 0; i < stars; ++i) size *= 10;
    m_bits.assign((size + 63) / 64, 0);
    switch (stars) {
        case 2:
            AddLines<2>(lines);
            break;
        case 3:
            AddLines<3>(lines);
            break;
        case 4:
            AddLines<4>(lines);
            break;
        default:
            AddLines<5>(lines);
            break;
    }
}

namespace {

// N bytes (2 to 5) as the low bytes of a word, loaded in pieces the size of
// registers (a copy through memory would stall on the store of its parts).
template <int N>
inline std::uint64_t LoadText(const char* p) {
    std::uint64_t w = 0;
    if constexpr (N >= 4) {
        std::uint32_t lo;
        std::memcpy(&lo, p, 4);
        w = lo;
        if constexpr (N == 5) w |= std::uint64_t{static_cast<unsigned char>(p[4])} << 32;
    } else {
        std::uint16_t lo;
        std::memcpy(&lo, p, 2);
        w = lo;
        if constexpr (N == 3) w |= std::uint64_t{static_cast<unsigned char>(p[2])} << 16;
    }
    return w;
}

}  // namespace

template <int N>
void TNumberSet::AddLines(const std::vector<std::string>& lines) {
    // A line of N digits is read in one word and checked in one test; its
    // digits give its bit. Anything else is kept as a text.
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull >> (64 - 8 * N);
    constexpr std::uint64_t kZeros = 0x3030303030303030ull >> (64 - 8 * N);
    constexpr std::uint64_t kSixes = 0x0606060606060606ull >> (64 - 8 * N);
    std::uint64_t* bits = m_bits.data();
    for (const std::string& line : lines) {
        if (line.size() == N) {
            const std::uint64_t w = LoadText<N>(line.data());
            if ((w & kHigh) == kZeros && ((w + kSixes) & kHigh) == kZeros) {
                const std::uint64_t x = w - kZeros;
                std::uint32_t idx = 0;
#pragma GCC unroll 5
                for (int i = 0; i < N; ++i) idx = idx * 10 + static_cast<std::uint32_t>((x >> (8 * i)) & 0xFF);
                bits[idx >> 6] |= std::uint64_t{1} << (idx & 63);
                continue;
            }
        }
        m_odd.insert(line);
    }
}

std::size_t TNumberSet::HeapBytes() const {
    std::size_t bytes = m_bits.capacity() * sizeof(std::uint64_t);
    bytes += m_odd.bucket_count() * sizeof(void*);
    for (const std::string& s : m_odd) {
        // a node: the next pointer, the string, the cached hash
        bytes += sizeof(void*) + sizeof(std::string) + sizeof(std::size_t);
        if (s.capacity() > 15) bytes += s.capacity() + 1;
    }
    return bytes;
}

}  // namespace cf
