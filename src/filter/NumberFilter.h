#pragma once
// The number filter: every n-digit number (2 <= n <= 5) that passes the
// banker digits (any position in group mode, one set per position in direct
// mode), the kill digits, and the include or exclude sets of spans and sums.

#include "selection/NumberLists.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cf {

struct TFilterChoices {
    int stars = 2;        // n, 2 to 5
    bool direct = false;  // direct: di in bankers[i]; group: some digit in bankers[0]
    std::array<TDigitMask, 5> bankers{};
    TDigitMask kill = 0;
    // Span set (bit s for span s, 0..9) and sum set (bit t for sum t,
    // 0..45); "包含" (include) lets only the members through, "排除"
    // (exclude) stops them.
    bool spanInclude = false;
    std::uint16_t spans = 0;
    bool sumInclude = false;
    std::uint64_t sums = 0;
};

inline constexpr int kMaxSum = 45;

// The span and sum tests: true when the number fails either. span = largest
// digit - smallest, sum = the digits' sum; a character that is not a digit
// counts as 0.
bool IsFilteredOut(std::string_view number, int n, const TFilterChoices& choices);

struct TFilterResult {
    std::string text;       // the kept numbers joined by single blanks
    std::size_t count = 0;  // how many
};
// Walks the 10^n numbers in ascending order once; the text is written in
// place, without a copy per number. Stars outside 2..5 give nothing.
TFilterResult GenerateNumbers(const TFilterChoices& choices);

// "生成【19】注".
std::string FilterCountText(std::size_t count);

}  // namespace cf
