#include "stats/NumberSet.h"

#include <algorithm>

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
        m_trimmedLength = first < last ? static_cast<std::size_t>(last - first) : 0;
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
    std::uint64_t* bits = m_bits.data();
    for (const std::string& line : lines) {
        if (line.size() == m_width) {
            std::uint32_t idx = 0;
            bool digits = true;
            for (char c : line) {
                const unsigned d = static_cast<unsigned char>(c) - '0';
                digits &= d <= 9;
                idx = idx * 10 + d;
            }
            if (digits) {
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
