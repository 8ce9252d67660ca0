// Cold digits per position over the newest draws.

#include "StatsTestUtil.h"
#include "stats/TxSetting.h"

#include <gtest/gtest.h>

using namespace cf;

namespace {

std::vector<std::string> lines(const TTxSetting& tx) {
    std::vector<std::string> out;
    for (int p = 1; p <= 5; ++p) {
        const auto& list = tx.List(p);
        EXPECT_LE(list.size(), 1u);
        out.push_back(list.empty() ? "-" : list.front());
    }
    return out;
}

}  // namespace

TEST(TxSetting, InitListHoldsTheTenDigits) {
    THisManager his(cf::test::unusedDir());
    TTxSetting tx(his);
    tx.InitList();
    const std::vector<std::string> digits{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int p = 1; p <= 5; ++p) EXPECT_EQ(tx.List(p), digits);
    EXPECT_EQ(&tx.List(1), &tx.SLNumW);
    EXPECT_EQ(&tx.List(5), &tx.SLNumG);
}

TEST(TxSetting, GetNum) {
    THisManager his(cf::test::unusedDir());
    // Oldest first; the newest draw is the last.
    cf::test::loadNumbers(his, {"99999", "01234", "56789", "0123", "01234", "11111"});
    TTxSetting tx(his);
    struct Case {
        int imax, idm;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // No draw examined: every position keeps all ten digits.
        {0, 5, std::vector<std::string>(5, "0 1 2 3 4 5 6 7 8 9 ")},
        // The newest draw only: 1 is drawn at every position.
        {1, 9, std::vector<std::string>(5, "0 2 3 4 5 6 7 8 9 ")},
        {1, 10, std::vector<std::string>(5, "-")},
        // Two draws: 11111 and 01234; the short 0123 counts toward the
        // count but removes nothing.
        {3, 8, {"2 3 4 5 6 7 8 9 ", "0 2 3 4 5 6 7 8 9 ", "0 3 4 5 6 7 8 9 ", "0 2 4 5 6 7 8 9 ", "0 2 3 5 6 7 8 9 "}},
        {3, 9, {"-", "0 2 3 4 5 6 7 8 9 ", "-", "-", "-"}},
        // More than the history holds: the walk stops at the oldest draw.
        {10000, 1, {"2 3 4 6 7 8 ", "0 2 3 4 5 7 8 ", "0 3 4 5 6 8 ", "0 2 4 5 6 7 ", "0 2 3 5 6 7 8 "}},
        {10000, 7, {"-", "0 2 3 4 5 7 8 ", "-", "-", "0 2 3 5 6 7 8 "}},
        {10000, 8, std::vector<std::string>(5, "-")},
    };
    for (const Case& c : cases) {
        tx.GetNum(c.imax, c.idm);
        EXPECT_EQ(lines(tx), c.expected) << "imax " << c.imax << " idm " << c.idm;
    }

    // Every digit drawn everywhere: nothing is listed with idm 1; with idm 0
    // no count is too small, so every position keeps one line, empty.
    cf::test::loadNumbers(his,
                          {"00000", "11111", "22222", "33333", "44444", "55555", "66666", "77777", "88888", "99999"});
    tx.GetNum(10, 1);
    EXPECT_EQ(lines(tx), std::vector<std::string>(5, "-"));
    for (int idm : {0, -3}) {
        tx.GetNum(10, idm);
        EXPECT_EQ(lines(tx), std::vector<std::string>(5, "")) << idm;
    }

    THisManager empty(cf::test::unusedDir());
    TTxSetting none(empty);
    none.GetNum(10, 5);
    EXPECT_EQ(lines(none), std::vector<std::string>(5, "0 1 2 3 4 5 6 7 8 9 "));
}
