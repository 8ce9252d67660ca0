#pragma once
// The 18-byte draw record: the unit of "Data.db" and of the in-memory history.

#include <cstdint>
#include <string_view>

namespace cf {

#pragma pack(push, 1)
struct TDrawRec {
    std::uint8_t qsLen;  // used characters of qs, 0..11
    char qs[11];         // issue: yyyymmdd + three-digit sequence
    std::uint8_t hmLen;  // used characters of hm, 0..5
    char hm[5];          // the five digits, 万 千 百 十 个

    // The used part of each field (a length byte beyond the field is clamped).
    std::string_view issue() const { return {qs, qsLen <= sizeof qs ? qsLen : sizeof qs}; }
    std::string_view number() const { return {hm, hmLen <= sizeof hm ? hmLen : sizeof hm}; }
};
#pragma pack(pop)

static_assert(sizeof(TDrawRec) == 18, "a draw record is 18 bytes on disk");

// The issue key: the integer written by characters 3 to 11 of the issue, 0
// when they are not a decimal number (or are missing).
std::int32_t issueKey(std::string_view issue);

}  // namespace cf
