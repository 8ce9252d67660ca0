#include "TempDir.h"
#include "history/DemoHistory.h"
#include "history/DrawImport.h"
#include "history/DrawRecord.h"
#include "history/HisManager.h"
#include "history/Timetable.h"

#include <gtest/gtest.h>

#include <chrono>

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

TEST(DemoHistory, StaysWithinTheYearsTheIssueKeyOrders) {
    using namespace std::chrono;
    // The fixed run ends with the last draw of 2019-02-11; a run asked to
    // reach further back starts with the first draw of 2000.
    const long days = (sys_days{2019y / February / 11} - sys_days{2000y / January / 1}).count() + 1;
    const int all = static_cast<int>(days * cf::kDrawsPerDay);
    auto run = cf::makeDemoDraws(2'000'000, 9);
    ASSERT_EQ(run.size(), static_cast<std::size_t>(all));
    EXPECT_EQ(run.front().issue, "20000101001");
    EXPECT_EQ(run.back().issue, "20190211049");
    EXPECT_EQ(cf::demoDrawsThatFit(2'000'000, 1549929000), all);
    EXPECT_EQ(cf::demoDrawsThatFit(all, 1549929000), all);

    struct Case {
        const char* after;
        int count, fit;
        const char* first;
    };
    const Case cases[] = {
        {"20991231047", 5, 2, "20991231048"},  // a run going on ends with 2099
        {"20191231060", 2, 2, "20200101001"},  // a sequence beyond the timetable ends its day
        {"19991231049", 5, 0, ""},             // nothing sorts after a draw of 1999
        {"21000101001", 5, 0, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cf::demoDrawsThatFit(c.count, 1549929000, c.after), c.fit) << c.after;
        auto after = cf::makeDemoDraws(c.count, 9, 1549929000, c.after);
        ASSERT_EQ(after.size(), static_cast<std::size_t>(c.fit)) << c.after;
        if (c.fit > 0) {
            EXPECT_EQ(after.front().issue, c.first);
        }
        for (std::size_t i = 1; i < after.size(); ++i)
            EXPECT_LT(cf::issueKey(after[i - 1].issue), cf::issueKey(after[i].issue)) << c.after;
    }
}
