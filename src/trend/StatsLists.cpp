/*
 * Turns the data file's figures into the texts of the statistics lists. ProbabilityRows formats
 * each digit's count per window as a one-decimal percentage through FormatPic0 and colours it
 * against the theory row. The theory row itself goes through ShortestDecimal. SplitRowHint undoes
 * OmissionRowHint at the first comma, and StepGlRow only computes the next selected row from a
 * key.
 */
#include "trend/StatsLists.h"

#include <charconv>
#include <cmath>

namespace cf {

std::string OmissionRowHint(int i, const std::string& line) {
    return "遗漏" + std::to_string(i) + "," + line;
}

std::pair<std::string, std::string> SplitRowHint(const std::string& hint) {
    const std::size_t comma = hint.find(',');
    // Without a comma, the whole hint is the first text and the second text is empty.
    if (comma == std::string::npos) return {hint, {}};
    return {hint.substr(0, comma), hint.substr(comma + 1)};
}

std::string FormatPic0(long long tenths) {
    const bool negative = tenths < 0;
    const long long t = negative ? -tenths : tenths;
    std::string out = negative ? "-" : "";
    // A zero integer part is left out, so 5 tenths gives ".5" and -5 tenths gives "-.5".
    if (t / 10 != 0) out += std::to_string(t / 10);
    out += '.';
    out += static_cast<char>('0' + t % 10);
    return out;
}

std::string ShortestDecimal(double value) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::array<TGlRow, kGlRows> ProbabilityRows(const TArrayDM& table) {
    std::array<TGlRow, kGlRows> rows;
    // The theory has one decimal; comparing in tenths keeps "equal" exact
    // (19.0% of 10000 draws is not above a theory of 19).
    const long long theoryTenths = std::llround(table[kTheoryRow][0] * 10.0);
    for (int d = 0; d < 10; ++d) {
        TGlRow& row = rows[std::size_t(d)];
        row.text0 = std::to_string(d);
        for (std::size_t w = 0; w < kWindowSizes.size(); ++w) {
            const long long n = kWindowSizes[w];
            const long long c = std::llround(table[std::size_t(d)][w]);
            // c / n * 100 in tenths, halves away from zero.
            const long long num = c * 1000;
            // Integer rounding of c * 1000 / n with halves away from zero. For example, c 1234 and
            // n 10000 give (2468000 + 10000) / 20000 = 123, shown as 12.3%.
            const long long tenths = num >= 0 ? (2 * num + n) / (2 * n) : -((-2 * num + n) / (2 * n));
            row.cells[w].text = FormatPic0(tenths) + "%";
            // Both sides are tenths times n, so no division is needed. With a theory of 19.0 and n
            // 10000, c 1900 gives 1900000, which is not above 1900000, so the cell stays red.
            row.cells[w].green = c * 1000 > theoryTenths * n;
        }
    }
    TGlRow& theory = rows[kTheoryRow];
    theory.text0 = "理论";
    for (std::size_t w = 0; w < kWindowSizes.size(); ++w)
        theory.cells[w].text = ShortestDecimal(table[kTheoryRow][w]) + "%";
    return rows;
}

std::vector<std::string> SumRows(int stars) {
    std::vector<std::string> out;
    // Only 2 to 5 stars give rows. For example, 3 stars gives 28 rows, sums 0 to 27.
    if (stars < 2 || stars > 5) return out;
    for (int s = 0; s <= 9 * stars; ++s) out.push_back("和值" + std::to_string(s));
    return out;
}

std::vector<std::string> SpanRows() {
    std::vector<std::string> out;
    for (int s = 0; s <= 9; ++s) out.push_back("跨度" + std::to_string(s));
    return out;
}

int StepGlRow(TGlKey key, int selected) {
    switch (key) {
        case TGlKey::Down:
            // Down keeps a digit row, and moves no selection or the theory row to row 0.
            return selected < 0 || selected >= kTheoryRow ? 0 : selected;
        case TGlKey::S:
            // S moves one digit row down, wrapping from 9 to 0. No selection and the theory row
            // also go to 0.
            return selected < 0 || selected >= 9 ? 0 : selected + 1;
        case TGlKey::W:
            // W moves up and wraps from 0 to 9. From the theory row it lands on 9 (min(10, 10) -
            // 1), and from no selection on 0.
            return selected < 0 ? 0 : selected == 0 ? 9 : std::min(selected, 10) - 1;
    }
    return selected;
}

}  // namespace cf
