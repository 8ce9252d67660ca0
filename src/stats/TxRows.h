#pragma once
// The rows of the reminder list "提醒": one per position with cold digits,
// in the order 万, 千, 百, 十, 个, and the digits a row's double click picks
// for the 1-star trend.

#include <string>
#include <string_view>
#include <vector>

namespace cf {

class TTxSetting;

struct TTxRow {
    int tag = 0;        // the position, 1 (万) to 5 (个)
    std::string text;   // "万位" ... "个位" (UTF-8)
    std::string point;  // the cold digits, "0 3 7"
    friend bool operator==(const TTxRow&, const TTxRow&) = default;
};

// "万位" ... "个位" for the positions 1 to 5; empty for any other.
std::string TxPositionName(int position);

// The rows after a check (TTxSetting::GetNum): every position whose list is
// not empty, its line trimmed of blanks at both ends.
std::vector<TTxRow> TxRows(const TTxSetting& tx);

// The digits of a row's point: every blank removed, then trimmed of white
// space and control characters; may be empty.
std::string TxRowDigits(std::string_view point);

}  // namespace cf
