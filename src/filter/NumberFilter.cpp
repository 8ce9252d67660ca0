/*
 * Tests digit strings against span and sum sets, and generates every n-digit number that passes
 * the banker, kill, span and sum filters. IsFilteredOut works on a given string, while
 * GenerateNumbers counts through all numbers with a digit array used as an odometer; both share
 * spanSumFail. The output text is written through a pointer into a buffer sized for the worst
 * case, and is shrunk once at the end.
 */
#include "filter/NumberFilter.h"

#include <algorithm>

namespace cf {

namespace {

// Fails when a value's membership disagrees with the sense. Include mode needs the value in its
// set, and exclude mode needs it out. A sum above kMaxSum counts as outside the set. For example,
// with span bit 3 set and exclude chosen, span 3 gives spanIn true, which differs from false, so
// the number fails.
bool spanSumFail(int span, int sum, const TFilterChoices& choices) {
    const bool spanIn = (choices.spans >> span) & 1u;
    const bool sumIn = sum <= kMaxSum && ((choices.sums >> sum) & 1u);
    return spanIn != choices.spanInclude || sumIn != choices.sumInclude;
}

}  // namespace

bool IsFilteredOut(std::string_view number, int n, const TFilterChoices& choices) {
    int lo = 9, hi = 0, sum = 0;
    // Only the first min(size, n) characters count, and a negative n counts none. For example,
    // "5a2" with n = 3 gives the digits 5, 0 and 2, so the span is 5 and the sum is 7.
    const std::size_t len = std::min(number.size(), static_cast<std::size_t>(std::max(n, 0)));
    for (std::size_t i = 0; i < len; ++i) {
        const char c = number[i];
        const int d = c >= '0' && c <= '9' ? c - '0' : 0;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
        sum += d;
    }
    const int span = len ? hi - lo : 0;
    return spanSumFail(span, sum, choices);
}

TFilterResult GenerateNumbers(const TFilterChoices& choices) {
    TFilterResult r;
    const int n = choices.stars;
    if (n < 2 || n > 5) return r;
    const std::uint32_t total = PowerOf10(n);
    // At most every number, n digits and a blank each; the text is cut to
    // what was written at the end.
    r.text.resize(std::size_t(total) * std::size_t(n + 1));
    char* out = r.text.data();
    // d[0] is the most significant digit, and all digits start at 0.
    int d[5] = {0, 0, 0, 0, 0};
    for (std::uint32_t v = 0; v < total; ++v) {
        TDigitMask present = 0;
        int lo = 9, hi = 0, sum = 0;
        bool banker = true;
        for (int i = 0; i < n; ++i) {
            const int x = d[i];
            present = static_cast<TDigitMask>(present | (1u << x));
            lo = x < lo ? x : lo;
            hi = x > hi ? x : hi;
            sum += x;
            // Direct mode needs each position's digit in that position's set, so an empty
            // bankers[i] for any i < n keeps no number.
            if (choices.direct && !(choices.bankers[std::size_t(i)] & (1u << x))) banker = false;
        }
        // Group mode needs at least one digit of the number in bankers[0], so an empty bankers[0]
        // keeps nothing.
        if (!choices.direct) banker = (present & choices.bankers[0]) != 0;
        if (banker && !(present & choices.kill) && !spanSumFail(hi - lo, sum, choices)) {
            // A blank goes before every number except the first.
            if (r.count) *out++ = ' ';
            for (int i = 0; i < n; ++i) *out++ = static_cast<char>('0' + d[i]);
            ++r.count;
        }
        // Adds one with carry from the last digit. For example, 0 1 9 becomes 0 2 0. The wrap
        // after the last number is never used, because the loop ends there.
        for (int i = n - 1; i >= 0; --i) {
            if (d[i] != 9) {
                ++d[i];
                break;
            }
            d[i] = 0;
        }
    }
    r.text.resize(static_cast<std::size_t>(out - r.text.data()));
    return r;
}

std::string FilterCountText(std::size_t count) {
    return "生成【" + std::to_string(count) + "】注";
}

}  // namespace cf
