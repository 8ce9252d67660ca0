#include "TempDir.h"
#include "history/DemoHistory.h"
#include "history/DrawImport.h"
#include "history/HisManager.h"

#include <gtest/gtest.h>

using cf::THisManager;
using cf::test::TempDir;

TEST(DemoHistory, FollowsTheTimetableAndIsTheSameEverywhere) {
    auto a = cf::makeDemoDraws(250, 9);
    auto b = cf::makeDemoDraws(250, 9);
    ASSERT_EQ(a.size(), 250u);
    // 49 draws a day; the fixed run ends with the last draw of 2019-02-11.
    EXPECT_EQ(a[249].issue, "20190211049");
    EXPECT_EQ(a[201].issue, "20190211001");
    EXPECT_EQ(a[200].issue, "20190210049");
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].number, b[i].number);
    // The digits belong to the issue: a shorter run has the same draws.
    auto shorter = cf::makeDemoDraws(10, 9);
    EXPECT_EQ(shorter.back().number, a.back().number);
    EXPECT_EQ(shorter.front().number, a[240].number);
    EXPECT_NE(cf::makeDemoDraws(10, 10).back().number, a.back().number);

    // After a newest draw inside the span, the run goes on right after it.
    auto after = cf::makeDemoDraws(3, 9, 1549929000, "20190211048");
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].issue, "20190211049");
    EXPECT_EQ(after[1].issue, "20190212001");
    EXPECT_EQ(after[2].issue, "20190212002");
    EXPECT_EQ(after[0].number, a.back().number);

    TempDir dir;
    THisManager h(dir.path());
    cf::fillDemoHistory(h, 250, 9);
    EXPECT_EQ(h.getCount(), 250);
    EXPECT_EQ(cf::appendDemoHistory(h, 4, 9, 1549929000), 4);
    EXPECT_EQ(std::string(h.getLast()->issue()), "20190212004");
}
