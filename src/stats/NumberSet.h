#pragma once
// The selected numbers of a number series in the form the pass tests them:
// n-digit texts live in a bitset of 10^n bits indexed by the value of their
// digits, so a hit test is one bit lookup; texts of any other shape (which a
// well-formed selection never holds) go into a small hash set beside it, so
// membership stays exactly "this text is one of the lines".
//
// A 1-star selection is one line of chosen digits; its hit test asks whether a
// character occurs anywhere in the list's text, so it is held as a table of
// the 256 byte values that occur in that text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace cf {

class TNumberSet {
public:
    // Replaces the content by the lines of a selection for the given star
    // count: 1 star keeps the list's text (every line followed by CR LF, as a
    // text list writes it); 2 to 5 stars keep the lines as a set. Any other
    // star count keeps nothing.
    void Assign(int stars, const std::vector<std::string>& lines);
    void Clear();

    int Stars() const { return m_stars; }
    // The number of lines given to Assign.
    std::size_t LineCount() const { return m_lineCount; }
    // 1 star: the length in characters of the list's text once blanks and
    // line breaks are trimmed from both ends (the number of chosen digits).
    std::size_t TrimmedTextLength() const { return m_trimmedLength; }

    // 1 star: whether the byte occurs in the list's text.
    bool TextHasChar(char c) const { return m_chars[static_cast<unsigned char>(c)]; }

    // 2 to 5 stars: whether the text is one of the lines.
    bool Contains(std::string_view text) const {
        if (text.size() == m_width) {
            std::uint32_t idx = 0;
            bool digits = true;
            for (char c : text) {
                const unsigned d = static_cast<unsigned char>(c) - '0';
                digits &= d <= 9;
                idx = idx * 10 + d;
            }
            if (digits) return ContainsIndex(idx);
        }
        return ContainsOdd(text);
    }
    // 2 to 5 stars: membership of the n-digit text whose digits have the
    // value idx (0 <= idx < 10^n). 1 star: whether the digit idx (0 to 9)
    // occurs in the list's text.
    bool ContainsIndex(std::uint32_t idx) const { return (m_bits[idx >> 6] >> (idx & 63)) & 1u; }
    // Membership of a text that is not n decimal digits.
    bool ContainsOdd(std::string_view text) const { return !m_odd.empty() && m_odd.count(std::string(text)) != 0; }
    bool HasOdd() const { return !m_odd.empty(); }
    // The bitset behind ContainsIndex (10^n bits; 10 for 1 star).
    const std::uint64_t* Bits() const { return m_bits.data(); }

    // Bytes held on the heap (capacity of the containers).
    std::size_t HeapBytes() const;

private:
    template <int N>
    void AddLines(const std::vector<std::string>& lines);

    int m_stars = 0;
    std::size_t m_width = SIZE_MAX;  // the digits of a bitset entry; none outside 2..5 stars
    std::size_t m_lineCount = 0;
    std::size_t m_trimmedLength = 0;
    std::vector<std::uint64_t> m_bits;
    std::unordered_set<std::string> m_odd;
    std::array<bool, 256> m_chars{};
};

}  // namespace cf
