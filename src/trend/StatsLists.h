#pragma once
// The rows of the main window's statistics tabs as texts: the omission list
// (one row per omission value, "遗漏7" and the digits), the probability list
// (per digit and window the share of draws holding the digit, green when
// above the theory row, red otherwise, and the theory row), the span and sum
// lists, and the way the W, S and Down keys step through the digit rows.

#include "stats/DataFile.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace cf {

// Omission row i: its hint "遗漏" + i + "," + line, and the two texts the
// hint is split into at its first comma ("遗漏7", "037").
std::string OmissionRowHint(int i, const std::string& line);
std::pair<std::string, std::string> SplitRowHint(const std::string& hint);

// A percentage under the picture "##.0": one decimal, halves away from
// zero, the decimal always shown, integer digits only as needed (12.3, 5.0,
// .5, .0).
std::string FormatPic0(long long tenths);
// The shortest decimal form of a value ("10", "27.1").
std::string ShortestDecimal(double value);

struct TGlCell {
    std::string text;    // "12.3%"
    bool green = false;  // above the theory value (else red)
};
struct TGlRow {
    std::string text0;  // the digit, or "理论"
    std::array<TGlCell, 5> cells;
};
inline constexpr int kGlRows = 11;  // digits 0 to 9, then the theory row
inline constexpr int kTheoryRow = 10;
// The probability list of a digit-count table: rows 0 to 9 with c / N * 100
// per window (N 10000, 5000, 1000, 500, 100) against the theory value of
// row 10, column W10000; row 10 "理论" with each column's theory value.
std::array<TGlRow, kGlRows> ProbabilityRows(const TArrayDM& table);

// "和值0" … "和值" + 9n for 2 to 5 stars; nothing for any other n.
std::vector<std::string> SumRows(int stars);
// "跨度0" … "跨度9".
std::vector<std::string> SpanRows();

// The probability list's keys: the row selected after the key (-1 for none
// selected), or the same row when the key does not move.
enum class TGlKey { Down, S, W };
int StepGlRow(TGlKey key, int selected);

}  // namespace cf
