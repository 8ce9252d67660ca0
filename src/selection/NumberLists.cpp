/*
 * Expands digit picks into ascending lists of fixed-width number texts, and parses typed or pasted
 * numbers. Digit sets travel as TDigitMask bits: DigitMask reads them from text, and MaskDigits
 * writes them back, its length serving as their count. ExpandDirect and ExpandGroup share
 * walkNumbers, which counts through every n-digit text and keeps those its test accepts, so both
 * lists come out ascending. ParseOwnPick and ClipboardDigits build on TrimControls and ParseInt32.
 */
#include "selection/NumberLists.h"

#include <array>
#include <limits>

namespace cf {

namespace {

bool isSeparator(char c) {
    return c == ' ' || c == ',';
}

bool isControlOrBlank(char c) {
    // The cast makes bytes from 0x80 up, as in UTF-8 characters, count as above the blank, so only
    // ASCII controls and the blank are trimmed.
    return static_cast<unsigned char>(c) <= ' ';
}

// Walks the n-digit numbers in ascending order with a digit counter and
// keeps those the test accepts; the number's digits are in d[0..n-1].
template <typename Keep>
std::vector<std::string> walkNumbers(int n, std::size_t reserve, Keep keep) {
    std::vector<std::string> out;
    out.reserve(reserve);
    // Five digits are held whatever n is; only d[0..n-1] are counted and copied, and the rest stay
    // '0'.
    std::array<char, 5> d{'0', '0', '0', '0', '0'};
    const std::uint32_t total = PowerOf10(n);
    for (std::uint32_t v = 0; v < total; ++v) {
        if (keep(d)) out.emplace_back(d.data(), static_cast<std::size_t>(n));
        // Adds one at the last digit and carries left: for n 2, "09" becomes "10", and "99" wraps
        // to "00" just as the loop ends.
        for (int i = n - 1; i >= 0; --i) {
            if (d[static_cast<std::size_t>(i)] != '9') {
                ++d[static_cast<std::size_t>(i)];
                break;
            }
            d[static_cast<std::size_t>(i)] = '0';
        }
    }
    return out;
}

}  // namespace

// For "a3,5" the bits 3 and 5 are set, giving 0x28.
TDigitMask DigitMask(std::string_view text) {
    TDigitMask m = 0;
    for (char c : text)
        if (c >= '0' && c <= '9') m = static_cast<TDigitMask>(m | (1u << (c - '0')));
    return m;
}

std::string MaskDigits(TDigitMask mask) {
    std::string out;
    for (int d = 0; d < 10; ++d)
        if (mask & (1u << d)) out += static_cast<char>('0' + d);
    return out;
}

std::uint32_t PowerOf10(int n) {
    std::uint32_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

std::vector<std::string> ExpandDirect(const std::vector<std::string>& rows) {
    const int n = static_cast<int>(rows.size());
    if (n < 2 || n > 5) return {};
    std::array<TDigitMask, 5> masks{};
    std::size_t count = 1;
    for (int i = 0; i < n; ++i) {
        masks[static_cast<std::size_t>(i)] = DigitMask(rows[static_cast<std::size_t>(i)]);
        // The list size is the product of the row sizes: rows "13" and "3" give 2 × 1, the numbers
        // "13" and "33".
        count *= MaskDigits(masks[static_cast<std::size_t>(i)]).size();
    }
    if (count == 0) return {};
    return walkNumbers(n, count, [&](const std::array<char, 5>& d) {
        for (int i = 0; i < n; ++i)
            if (!(masks[static_cast<std::size_t>(i)] & (1u << (d[static_cast<std::size_t>(i)] - '0')))) return false;
        return true;
    });
}

std::vector<std::string> ExpandGroup(int n, std::string_view digits) {
    if (n < 2 || n > 5) return {};
    const TDigitMask mask = DigitMask(digits);
    if (mask == 0) return {};
    // 10^n minus the numbers made only of the other digits.
    std::uint32_t others = 1;
    // Example n 2 with digits "3": k is 1 and others 9 × 9 = 81, so 100 − 81 = 19 numbers are
    // reserved, "03" to "93".
    const int k = static_cast<int>(MaskDigits(mask).size());
    for (int i = 0; i < n; ++i) others *= static_cast<std::uint32_t>(10 - k);
    return walkNumbers(n, PowerOf10(n) - others, [&](const std::array<char, 5>& d) {
        for (int i = 0; i < n; ++i)
            if (mask & (1u << (d[static_cast<std::size_t>(i)] - '0'))) return true;
        return false;
    });
}

std::string_view TrimControls(std::string_view text) {
    while (!text.empty() && isControlOrBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isControlOrBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Magnitudes up to 2^31 (the negative end) without overflow.
    const std::int64_t limit = negative ? std::int64_t(1) << 31 : std::numeric_limits<std::int32_t>::max();
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
        // Checked after each digit, so v stays below 10 × 2^31 + 10 and the int64 never overflows;
        // "-2147483648" passes with v equal to the limit.
        if (v > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -v : v);
}

std::vector<std::string> ParseOwnPick(int n, std::string_view text) {
    std::vector<std::string> out;
    if (n <= 0) return out;
    // Reserves for tokens of n characters, each followed by one separator.
    out.reserve(text.size() / (static_cast<std::size_t>(n) + 1) + 1);
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isSeparator(text[i])) ++i;
        // Reached only at the end of the text, since the run of separators was skipped first.
        if (i == start) break;
        const std::string_view token = TrimControls(text.substr(start, i - start));
        if (token.size() == static_cast<std::size_t>(n) && ParseInt32(token)) out.emplace_back(token);
    }
    return out;
}

std::string JoinNumbers(const std::vector<std::string>& numbers) {
    // One blank between each pair: {"01","23"} needs 1 + 4 = 5 bytes.
    std::size_t size = numbers.empty() ? 0 : numbers.size() - 1;
    for (const std::string& s : numbers) size += s.size();
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i) out += ' ';
        out += numbers[i];
    }
    return out;
}

TClipDigits ClipboardDigits(std::string_view clipboard) {
    const std::string_view trimmed = TrimControls(clipboard);
    if (trimmed.empty()) return {{}, TClipDigitsError::NoData};
    std::string text;
    for (char c : trimmed)
        if (!isSeparator(c)) text += c;
    if (text.size() > 10) text.resize(10);
    const std::string_view rest = TrimControls(text);
    // A text of only blanks and commas, such as ",", is BadFormat rather than NoData; a line break
    // inside the text stays and makes ParseInt32 fail.
    if (rest.empty() || !ParseInt32(text)) return {{}, TClipDigitsError::BadFormat};
    return {text, TClipDigitsError::None};
}

}  // namespace cf
