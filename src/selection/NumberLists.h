#pragma once
// The number lists a pick stands for: the direct pick (one digit set per
// position, every combination), the group pick (every number holding at
// least one of the chosen digits), the typed own-pick list, and the digit
// sets of the rows. A list of 2 to 5 stars holds n-digit texts with leading
// zeros in ascending order; 1 star has no list of its own here (its "list"
// is the one text of chosen digits).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

// A set of digits: bit d stands for the digit d.
using TDigitMask = std::uint16_t;
inline constexpr TDigitMask kAllDigits = 0x3FF;

// The digits that occur anywhere in the text (other characters are ignored).
TDigitMask DigitMask(std::string_view text);
// The digits of the set, ascending ("0359").
std::string MaskDigits(TDigitMask mask);

// 10^n for 0 <= n <= 9.
std::uint32_t PowerOf10(int n);

// Direct pick: rows holds the digits of each position, first position first
// (2 to 5 rows). Every number whose i-th digit is in row i, ascending. Empty
// when a row has no digit or the row count is outside 2..5.
std::vector<std::string> ExpandDirect(const std::vector<std::string>& rows);
// Group pick: every n-digit number (2 <= n <= 5) with at least one digit in
// digits, ascending. Empty for any other n. A text without digits (such as
// "理论") gives nothing.
std::vector<std::string> ExpandGroup(int n, std::string_view digits);

// The typed list: tokens are split at every run of blanks and commas (line
// breaks do not separate); a token is kept, trimmed of white space and
// control characters, when it then has exactly n characters and reads as
// an integer. Order and duplicates are kept.
std::vector<std::string> ParseOwnPick(int n, std::string_view text);

// The entries joined by single blanks (no blank before the first or after
// the last), built in one allocation.
std::string JoinNumbers(const std::vector<std::string>& numbers);

// The text trimmed of white space and control characters (every byte up to
// and including the blank) at both ends.
std::string_view TrimControls(std::string_view text);
// The whole text as a 32-bit signed integer: an optional sign and decimal
// digits, nothing else, within range.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// The outcome of reading digits for a row from the clipboard.
enum class TClipDigitsError { None, NoData, BadFormat };
struct TClipDigits {
    std::string text;  // what the row presses the digits of; empty on an error
    TClipDigitsError error = TClipDigitsError::None;
};
// The clipboard rule of a digit row: the text trimmed; nothing left is
// NoData. Blanks and commas removed, the first 10 characters kept, and the
// rest must read as a 32-bit signed integer (else BadFormat). "1,2,3,4,5"
// and "12345" give "12345"; "9876543210" is out of range; "12345678901"
// keeps "1234567890".
TClipDigits ClipboardDigits(std::string_view clipboard);

}  // namespace cf
