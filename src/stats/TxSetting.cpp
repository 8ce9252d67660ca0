/*
 * Finds the cold digits of each of the five positions by walking the history newest first and
 * clearing a ten-bit set per position for every digit drawn. GetNum then rewrites the five lists
 * through List, which maps a position number to its member list. InitList fills every list with
 * the ten single digits, and GetNum clears each list again before writing it.
 */
#include "stats/TxSetting.h"

#include "history/HisManager.h"

#include <array>
#include <bit>
#include <stdexcept>

namespace cf {

std::vector<std::string>& TTxSetting::List(int p) {
    switch (p) {
        case 1:
            return SLNumW;
        case 2:
            return SLNumQ;
        case 3:
            return SLNumB;
        case 4:
            return SLNumS;
        case 5:
            return SLNumG;
        default:
            // Every position outside 1 to 5 throws, so callers must stay within that range.
            throw std::out_of_range("position must be 1 to 5");
    }
}

const std::vector<std::string>& TTxSetting::List(int p) const {
    // Reuses the non-const mapping, so both overloads always return the same list.
    return const_cast<TTxSetting*>(this)->List(p);
}

void TTxSetting::InitList() {
    for (int p = 1; p <= 5; ++p) {
        auto& list = List(p);
        list.clear();
        for (char d = '0'; d <= '9'; ++d) list.emplace_back(1, d);
    }
}

void TTxSetting::GetNum(int imax, int idm) {
    InitList();
    // The digits still in each list, as ten-bit sets.
    std::array<unsigned, 5> left;
    left.fill(0x3FF);
    const int n = m_his.getCount();
    unsigned any = 0x3FF;
    // The walk stops early once no position has any cold digit left, since no later draw can
    // change the result.
    for (int t = 0; t < imax && any != 0; ++t) {
        const TDrawRec* r = m_his.getRec(n - 1 - t);
        if (!r) break;  // past the oldest draw
        const std::string_view hm = r->number();
        // A record whose number is not five characters is skipped but still counts toward imax.
        if (hm.size() != 5) continue;
        any = 0;
        for (std::size_t p = 0; p < 5; ++p) {
            const unsigned d = static_cast<unsigned char>(hm[p]) - 48u;
            if (d <= 9) left[p] &= ~(1u << d);
            any |= left[p];
        }
    }
    for (int p = 1; p <= 5; ++p) {
        auto& list = List(p);
        list.clear();
        unsigned m = left[static_cast<std::size_t>(p - 1)];
        // Too few cold digits: nothing listed. Otherwise one line, which is
        // empty when idm <= 0 and every digit was drawn.
        if (std::popcount(m) < idm) continue;
        std::string line;
        // m &= m - 1 clears the lowest set bit, so the digits come out in ascending order: bits 0,
        // 3 and 7 give "0 3 7 ".
        for (; m; m &= m - 1) {
            line.push_back(static_cast<char>('0' + std::countr_zero(m)));
            line.push_back(' ');
        }
        list.push_back(std::move(line));
    }
}

}  // namespace cf
