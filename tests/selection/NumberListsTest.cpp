// The pick as data: number lists, own-pick parsing, the clipboard rule of a
// digit row, and the texts of a query.

#include "selection/NumberLists.h"
#include "selection/PickText.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cf;

namespace {

using Strings = std::vector<std::string>;

bool ascendingUnique(const Strings& list) {
    return std::adjacent_find(list.begin(), list.end(), std::greater_equal<>()) == list.end();
}

}  // namespace

TEST(NumberListsTest, DirectIsTheProductOfTheRowsInAscendingOrder) {
    EXPECT_EQ(ExpandDirect({"12", "3"}), (Strings{"13", "23"}));
    // The digits of a row in any order and repeated, as the rows of a panel never are.
    EXPECT_EQ(ExpandDirect({"9", "311", "0"}), (Strings{"910", "930"}));
    const Strings all = ExpandDirect({"0123456789", "0123456789", "0123456789", "0123456789"});
    ASSERT_EQ(all.size(), 10000u);
    EXPECT_EQ(all.front(), "0000");
    EXPECT_EQ(all.back(), "9999");
    EXPECT_TRUE(ascendingUnique(all));
    // A row without a digit, and row counts that are not a play type.
    EXPECT_TRUE(ExpandDirect({"1", "2", ""}).empty());
    EXPECT_TRUE(ExpandDirect({"1"}).empty());
    EXPECT_TRUE(ExpandDirect({"1", "1", "1", "1", "1", "1"}).empty());
}

TEST(NumberListsTest, GroupHoldsEveryNumberWithAChosenDigit) {
    const Strings two = ExpandGroup(2, "5");
    EXPECT_EQ(two, (Strings{"05", "15", "25", "35", "45", "50", "51", "52", "53", "54", "55", "56", "57", "58", "59",
                            "65", "75", "85", "95"}));
    // 10^n - (10 - k)^n numbers for k digits, ascending, each with a chosen digit.
    struct Case {
        int n;
        std::string digits;
        std::size_t count;
    };
    for (const Case& c : {Case{2, "7", 19}, Case{3, "0", 271}, Case{4, "9", 3439}, Case{5, "3", 40951},
                          Case{3, "13", 488}, Case{2, "0123456789", 100}, Case{5, "9876543210", 100000}}) {
        SCOPED_TRACE(c.n);
        const Strings list = ExpandGroup(c.n, c.digits);
        ASSERT_EQ(list.size(), c.count);
        EXPECT_TRUE(ascendingUnique(list));
        for (const std::string& s : list) {
            ASSERT_EQ(s.size(), std::size_t(c.n));
            ASSERT_NE(s.find_first_of(c.digits), std::string::npos) << s;
        }
    }
    // No digit, or the theory row's text: nothing.
    EXPECT_TRUE(ExpandGroup(3, "").empty());
    EXPECT_TRUE(ExpandGroup(3, "理论").empty());
    EXPECT_TRUE(ExpandGroup(1, "5").empty());
    EXPECT_TRUE(ExpandGroup(6, "5").empty());
}

TEST(NumberListsTest, OwnPickKeepsValidTokensInOrder) {
    EXPECT_EQ(ParseOwnPick(3, "123,456 78 9012,,345"), (Strings{"123", "456", "345"}));
    EXPECT_EQ(ParseOwnPick(2, "01 01"), (Strings{"01", "01"}));
    // Line breaks do not separate: a token over a break is too long.
    EXPECT_EQ(ParseOwnPick(2, "12\n34 56"), (Strings{"56"}));
    // Tokens are trimmed of tabs and line breaks at their ends.
    EXPECT_EQ(ParseOwnPick(4, "1234\r\n,\t0001\t  56789"), (Strings{"1234", "0001"}));
    EXPECT_EQ(ParseOwnPick(2, "1a 0x 12"), (Strings{"12"}));
    EXPECT_TRUE(ParseOwnPick(5, "").empty());
    EXPECT_TRUE(ParseOwnPick(5, " ,, ").empty());
    EXPECT_EQ(JoinNumbers(ParseOwnPick(4, "1234 56789 0001")), "1234 0001");
    EXPECT_EQ(JoinNumbers({}), "");
}

TEST(NumberListsTest, ClipboardRuleOfADigitRow) {
    struct Case {
        const char* clip;
        const char* text;
        TClipDigitsError error;
    };
    const Case cases[] = {
        {"1,2,3,4,5", "12345", TClipDigitsError::None},
        {"12345", "12345", TClipDigitsError::None},
        {"  1 2, 3\r\n", "123", TClipDigitsError::None},
        {"0123456789", "0123456789", TClipDigitsError::None},
        {"12345678901", "1234567890", TClipDigitsError::None},
        {"2147483647", "2147483647", TClipDigitsError::None},
        {"9876543210", "", TClipDigitsError::BadFormat},
        {"12a", "", TClipDigitsError::BadFormat},
        {"1\t2", "", TClipDigitsError::BadFormat},
        {",,,", "", TClipDigitsError::BadFormat},
        {"   ", "", TClipDigitsError::NoData},
        {"\r\n\t", "", TClipDigitsError::NoData},
        {"", "", TClipDigitsError::NoData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        const TClipDigits got = ClipboardDigits(c.clip);
        EXPECT_EQ(got.error, c.error);
        EXPECT_EQ(got.text, c.text);
    }
    // The row presses the digits that occur in the text.
    EXPECT_EQ(MaskDigits(DigitMask(ClipboardDigits("12345678901").text)), "0123456789");
    EXPECT_EQ(ParseInt32("-2147483648"), std::optional<std::int32_t>(INT32_MIN));
    EXPECT_EQ(ParseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(ParseInt32("-"), std::nullopt);
}

TEST(PickTextTest, RowLabelsFollowTheWay) {
    EXPECT_EQ(RowLabels(1, 5), (Strings{"个位："}));
    EXPECT_EQ(RowLabels(1, 1), (Strings{"万位："}));
    EXPECT_EQ(RowLabels(2, 1), (Strings{"万位：", "千位："}));
    EXPECT_EQ(RowLabels(2, 2), (Strings{"十位：", "个位："}));
    EXPECT_EQ(RowLabels(3, 2), (Strings{"千位：", "百位：", "十位："}));
    EXPECT_EQ(RowLabels(4, 2), (Strings{"千位：", "百位：", "十位：", "个位："}));
    EXPECT_EQ(RowLabels(5, 0), (Strings{"万位：", "千位：", "百位：", "十位：", "个位："}));
    EXPECT_TRUE(RowLabels(2, 3).empty());
    for (int n = 1; n <= 5; ++n) EXPECT_TRUE(IsWayOf(n, DefaultWay(n)));
}

TEST(PickTextTest, BetCountAndCaption) {
    EXPECT_EQ(BetCountText(2, 2), "二星选择了【2】注");
    EXPECT_EQ(BetCountText(5, 100000), "五星选择了【100000】注");
    EXPECT_EQ(BetCountText(1, 4), "一星选择了【4】注");

    EXPECT_EQ(BuildTrendCaption(2, 2, {"01", "02"}), "二星 后二 号码： 01 02");
    EXPECT_EQ(BuildTrendCaption(1, 3, {"37"}), "一星 百位 号码： 37");
    EXPECT_EQ(BuildTrendCaption(3, 2, {"123"}), "三星 中三 号码： 123");
    EXPECT_EQ(BuildTrendCaption(4, 1, {}), "四星 前四 号码：");
    // No way word for a code the play type lacks, no star word outside 1..5.
    EXPECT_EQ(BuildTrendCaption(2, 3, {"12"}), "二星 号码： 12");
    EXPECT_EQ(BuildTrendCaption(0, 1, {"12"}), "号码： 12");
    // At most 51 numbers.
    const Strings all = ExpandGroup(5, "0123456789");
    std::string expected = "五星 号码：";
    for (int i = 0; i <= 50; ++i) expected += " " + all[std::size_t(i)];
    EXPECT_EQ(BuildTrendCaption(5, 0, all), expected);
    EXPECT_NE(expected.find(" 00050"), std::string::npos);
}
