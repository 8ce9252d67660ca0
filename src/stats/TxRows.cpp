/*
 * Turns the lists that TTxSetting::GetNum leaves into the reminder list's rows, one per position
 * with a non-empty list, and reduces a row's point text to the bare digits its double click passes
 * on.
 */
#include "stats/TxRows.h"

#include "stats/TxSetting.h"

#include <algorithm>

namespace cf {

namespace {

// With controls, every byte up to the blank is trimmed, control characters and line breaks
// included; without, only the blank itself.
std::string_view trim(std::string_view s, bool controls) {
    auto blank = [controls](char c) {
        return controls ? static_cast<unsigned char>(c) <= ' ' : c == ' ';
    };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string TxPositionName(int position) {
    static const char* const names[] = {"万位", "千位", "百位", "十位", "个位"};
    return position >= 1 && position <= 5 ? names[position - 1] : "";
}

std::vector<TTxRow> TxRows(const TTxSetting& tx) {
    std::vector<TTxRow> rows;
    for (int p = 1; p <= 5; ++p) {
        const auto& list = tx.List(p);
        if (list.empty()) continue;
        // Only the first line is used, and GetNum leaves at most one: "0 3 7 " loses its trailing
        // blank and becomes "0 3 7".
        rows.push_back({p, TxPositionName(p), std::string(trim(list.front(), false))});
    }
    return rows;
}

std::string TxRowDigits(std::string_view point) {
    std::string s(point);
    std::erase(s, ' ');
    // "0 3 7" becomes "037".
    return std::string(trim(s, true));
}

}  // namespace cf
