// The number filter's generator and its span and sum test.

#include "filter/NumberFilter.h"
#include "selection/NumberLists.h"

#include <gtest/gtest.h>

using namespace cf;

namespace {

// Tests GenerateNumbers and IsFilteredOut directly on TFilterChoices values. spanBits and sumBits
// turn lists of spans or sums into the masks the choices hold, with bit s standing for value s:
// spans fit in 16 bits and sums 0..45 in 64. group() builds a group-mode choice of n stars with
// only the first banker column set. The expected texts are numbers in ascending order, separated
// by single spaces.
std::uint16_t spanBits(std::initializer_list<int> spans) {
    std::uint16_t m = 0;
    for (int s : spans) m = static_cast<std::uint16_t>(m | (1u << s));
    return m;
}

std::uint64_t sumBits(std::initializer_list<int> sums) {
    std::uint64_t m = 0;
    for (int s : sums) m |= std::uint64_t(1) << s;
    return m;
}

TFilterChoices group(int n, const char* bankers) {
    TFilterChoices s;
    s.stars = n;
    s.bankers[0] = DigitMask(bankers);
    return s;
}

}  // namespace

TEST(NumberFilterTest, GeneratesWhatTheFiltersLetThrough) {
    struct Case {
        const char* what;
        TFilterChoices choices;
        std::size_t count;
        const char* text;  // checked when not null
    };
    TFilterChoices kill0 = group(2, "5");
    kill0.kill = DigitMask("0");
    TFilterChoices direct;
    direct.direct = true;
    direct.bankers = {DigitMask("12"), DigitMask("3")};
    TFilterChoices onlySpan0 = group(3, "0123456789");
    onlySpan0.spanInclude = true;
    onlySpan0.spans = spanBits({0});
    TFilterChoices noSum0or18 = group(2, "0123456789");
    noSum0or18.sums = sumBits({0, 18});
    TFilterChoices hiddenSum = group(2, "0123456789");
    hiddenSum.sumInclude = true;
    hiddenSum.sums = sumBits({20});
    TFilterChoices noB3 = direct;
    noB3.stars = 3;
    // Direct mode at three stars with an empty third column: no numbers, although the first two
    // columns are full.
    noB3.bankers = {kAllDigits, kAllDigits, 0};
    // Include mode with no span bit set.
    TFilterChoices emptyInclude = group(4, "0123456789");
    emptyInclude.spanInclude = true;
    TFilterChoices directUnusedColumns = direct;
    directUnusedColumns.bankers[2] = DigitMask("7");  // beyond 2 stars: ignored
    TFilterChoices groupUnusedColumns = group(2, "5");
    groupUnusedColumns.bankers[1] = DigitMask("1");  // every column but the first: ignored in group mode

    // hiddenSum: two digits can never sum to 20, so including only sum 20 yields nothing.
    const Case cases[] = {
        {"group banker 5", group(2, "5"), 19, "05 15 25 35 45 50 51 52 53 54 55 56 57 58 59 65 75 85 95"},
        {"kill 0", kill0, 17, "15 25 35 45 51 52 53 54 55 56 57 58 59 65 75 85 95"},
        {"direct", direct, 2, "13 23"},
        {"span 0 only", onlySpan0, 10, "000 111 222 333 444 555 666 777 888 999"},
        {"sums 0 and 18 out", noSum0or18, 98, nullptr},
        {"hidden sum box", hiddenSum, 0, ""},
        {"empty third column", noB3, 0, ""},
        {"include nothing", emptyInclude, 0, ""},
        {"no banker", group(5, ""), 0, ""},
        {"direct, columns beyond n", directUnusedColumns, 2, "13 23"},
        {"group, other columns", groupUnusedColumns, 19, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TFilterResult r = GenerateNumbers(c.choices);
        EXPECT_EQ(r.count, c.count);
        if (c.text) {
            EXPECT_EQ(r.text, c.text);
        }
    }
    EXPECT_EQ(FilterCountText(19), "生成【19】注");
    EXPECT_EQ(FilterCountText(0), "生成【0】注");
}

TEST(NumberFilterTest, FiveStarsOfAllDigitsIsOneTextOfEveryNumber) {
    TFilterChoices all = group(5, "0123456789");
    const TFilterResult r = GenerateNumbers(all);
    ASSERT_EQ(r.count, 100000u);
    // 100000 five-digit numbers plus 99999 single spaces: 500000 + 99999 = 599999 characters, with
    // no trailing space.
    ASSERT_EQ(r.text.size(), 599999u);
    EXPECT_EQ(r.text.substr(0, 12), "00000 00001 ");
    EXPECT_EQ(r.text.substr(r.text.size() - 11), "99998 99999");
    // The same numbers as the selection's group expansion.
    EXPECT_EQ(r.text, JoinNumbers(ExpandGroup(5, "0123456789")));
    TFilterChoices bad = all;
    // Six stars yields no numbers at all.
    bad.stars = 6;
    EXPECT_EQ(GenerateNumbers(bad).count, 0u);
}

TEST(NumberFilterTest, SpanAndSumTest) {
    TFilterChoices s;
    s.spans = spanBits({8});  // exclude span 8
    // 91 and 19 both have span 9 − 1 = 8 and are excluded, while 92 has span 7.
    EXPECT_TRUE(IsFilteredOut("91", 2, s));
    EXPECT_TRUE(IsFilteredOut("19", 2, s));
    EXPECT_FALSE(IsFilteredOut("92", 2, s));
    s.spanInclude = true;
    // In include mode only span 8 passes, so 29, with span 7, is dropped.
    EXPECT_FALSE(IsFilteredOut("19", 2, s));
    EXPECT_TRUE(IsFilteredOut("29", 2, s));
    s = {};
    s.sumInclude = true;
    s.sums = sumBits({45});
    // Five nines sum to 45, the largest possible sum, while 99998 sums to 44.
    EXPECT_FALSE(IsFilteredOut("99999", 5, s));
    EXPECT_TRUE(IsFilteredOut("99998", 5, s));
    s.sumInclude = false;
    // In exclude mode the sum 45 is dropped, but the single 0 sums to 0, which is not in the mask.
    EXPECT_TRUE(IsFilteredOut("99999", 5, s));
    EXPECT_FALSE(IsFilteredOut("0", 5, s));
}
