// The rows of the reminder list: the positions a check finds, and the digits
// a row hands to the 1-star trend.

#include "StatsTestUtil.h"
#include "stats/TxRows.h"
#include "stats/TxSetting.h"

#include <gtest/gtest.h>

using namespace cf;

namespace {

// Ten draws, oldest first, after an older 99999. Over the ten: 万 shows only
// 1 to 4 (six cold digits), 千 and 个 every digit, 百 0 to 5 (four cold), 十
// the even digits (five cold).
const std::vector<std::string> kDraws = {"99999", "10009", "21128", "32247", "43366", "14485",
                                         "25504", "36023", "47142", "18261", "29380"};

}  // namespace

TEST(TxRows, ChecksOfTheReminder) {
    THisManager his(test::unusedDir());
    test::loadNumbers(his, kDraws);
    TTxSetting tx(his);
    const std::string all = "0 1 2 3 4 5 6 7 8 9";
    struct Case {
        int itxcs, itxdm;
        std::vector<TTxRow> rows;
    };
    const Case cases[] = {
        // The defaults: five or more digits missing in the last ten draws.
        {10, 5, {{1, "万位", "0 5 6 7 8 9"}, {4, "十位", "1 3 5 7 9"}}},
        {10, 6, {{1, "万位", "0 5 6 7 8 9"}}},
        {10, 7, {}},
        // A single absent digit is enough with 1.
        {10, 1, {{1, "万位", "0 5 6 7 8 9"}, {3, "百位", "6 7 8 9"}, {4, "十位", "1 3 5 7 9"}}},
        // No draw examined: every position with all ten digits.
        {0, 5, {{1, "万位", all}, {2, "千位", all}, {3, "百位", all}, {4, "十位", all}, {5, "个位", all}}},
        // The older 99999 takes 9 from every position.
        {11, 1, {{1, "万位", "0 5 6 7 8"}, {3, "百位", "6 7 8"}, {4, "十位", "1 3 5 7"}}},
    };
    for (const Case& c : cases) {
        tx.GetNum(c.itxcs, c.itxdm);
        EXPECT_EQ(TxRows(tx), c.rows) << c.itxcs << " " << c.itxdm;
    }
}

TEST(TxRows, NamesAndDigits) {
    EXPECT_EQ(TxPositionName(1), "万位");
    EXPECT_EQ(TxPositionName(5), "个位");
    EXPECT_EQ(TxPositionName(0), "");
    EXPECT_EQ(TxPositionName(6), "");
    EXPECT_EQ(TxRowDigits("0 5 6 7 8 9"), "056789");
    EXPECT_EQ(TxRowDigits(" 1 3 \t"), "13");
    EXPECT_EQ(TxRowDigits("   "), "");
}
