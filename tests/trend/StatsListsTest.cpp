// The rows of the statistics tabs as texts.

#include "trend/StatsLists.h"

#include <gtest/gtest.h>

using namespace cf;

// The hint is the label and the digits joined by a comma; SplitRowHint cuts only at the first
// comma, so "2,3" stays whole, and an empty tail stays an empty string.
TEST(StatsListsTest, OmissionRowsSplitAtTheFirstComma) {
    EXPECT_EQ(OmissionRowHint(7, "037"), "遗漏7,037");
    EXPECT_EQ(SplitRowHint(OmissionRowHint(7, "037")), std::make_pair(std::string("遗漏7"), std::string("037")));
    EXPECT_EQ(SplitRowHint(OmissionRowHint(12, "")), std::make_pair(std::string("遗漏12"), std::string()));
    EXPECT_EQ(SplitRowHint("遗漏1,2,3"), std::make_pair(std::string("遗漏1"), std::string("2,3")));
}

TEST(StatsListsTest, ProbabilityRowsColourAgainstTheTheory) {
    // The argument counts tenths: 123 gives "12.3"; below 10 there is no leading zero, so 5 gives
    // ".5" and 0 gives ".0".
    EXPECT_EQ(FormatPic0(123), "12.3");
    EXPECT_EQ(FormatPic0(50), "5.0");
    EXPECT_EQ(FormatPic0(5), ".5");
    EXPECT_EQ(FormatPic0(0), ".0");
    EXPECT_EQ(FormatPic0(1000), "100.0");

    // t[10] holds the theory per column. The expected texts divide each column by its own factor:
    // 1900 → 19.0, 951 → 19.02, 189 → 18.9, 95 → 19.0, 20 → 20.0. Green is decided on the
    // unrounded value against the theory, so 19.02 is green although it shows as 19.0.
    TArrayDM t{};
    t[10] = {19.0, 19.0, 19.0, 19.0, 19.0};
    t[0] = {1900, 951, 189, 95, 20};  // equal, above, below, equal, above
    t[1] = {5, 0, 1, 0, 100};         // 0.05 rounds away from zero; all of W100
    t[9] = {1899, 950, 190, 96, 19};
    const auto rows = ProbabilityRows(t);
    const auto cell = [&](int r, int w) { return rows[std::size_t(r)].cells[std::size_t(w)]; };
    EXPECT_EQ(rows[0].text0, "0");
    EXPECT_EQ(cell(0, 0).text, "19.0%");
    EXPECT_FALSE(cell(0, 0).green);
    EXPECT_EQ(cell(0, 1).text, "19.0%");  // 19.02 shows as 19.0 but is above
    EXPECT_TRUE(cell(0, 1).green);
    EXPECT_EQ(cell(0, 2).text, "18.9%");
    EXPECT_FALSE(cell(0, 2).green);
    EXPECT_FALSE(cell(0, 3).green);
    EXPECT_EQ(cell(0, 4).text, "20.0%");
    EXPECT_TRUE(cell(0, 4).green);
    EXPECT_EQ(cell(1, 0).text, ".1%");
    EXPECT_EQ(cell(1, 1).text, ".0%");
    EXPECT_EQ(cell(1, 2).text, ".1%");
    EXPECT_EQ(cell(1, 4).text, "100.0%");
    EXPECT_EQ(cell(9, 0).text, "19.0%");  // 18.99
    EXPECT_FALSE(cell(9, 0).green);
    EXPECT_EQ(cell(9, 3).text, "19.2%");
    EXPECT_TRUE(cell(9, 3).green);
    EXPECT_EQ(rows[10].text0, "理论");
    // The theory row drops a ".0" (19 shows as "19%") but keeps a real decimal, as "27.1%" below
    // shows.
    EXPECT_EQ(cell(10, 0).text, "19%");

    t[10] = {27.1, 27.1, 27.1, 27.1, 27.1};
    t[2] = {2710, 1355, 272, 135, 27};
    const auto three = ProbabilityRows(t);
    EXPECT_EQ(three[10].cells[0].text, "27.1%");
    // Equal to the theory is not green: 2710 → 27.1 and 1355 → 27.1 stay red, 272 → 27.2 is green,
    // and 27 → 27.0 stays red.
    EXPECT_FALSE(three[2].cells[0].green);  // exactly the theory
    EXPECT_FALSE(three[2].cells[1].green);
    EXPECT_TRUE(three[2].cells[2].green);
    EXPECT_FALSE(three[2].cells[4].green);
}

TEST(StatsListsTest, SpanAndSumRows) {
    // SumRows(n) runs from 和值0 to 和值9n: 2 stars give 19 rows, 5 stars give 46, and 1 star gives
    // none.
    const auto two = SumRows(2);
    ASSERT_EQ(two.size(), 19u);
    EXPECT_EQ(two.front(), "和值0");
    EXPECT_EQ(two.back(), "和值18");
    EXPECT_EQ(SumRows(5).size(), 46u);
    EXPECT_EQ(SumRows(5).back(), "和值45");
    EXPECT_TRUE(SumRows(1).empty());
    const auto spans = SpanRows();
    ASSERT_EQ(spans.size(), 10u);
    EXPECT_EQ(spans.back(), "跨度9");
}

TEST(StatsListsTest, KeysStepThroughTheDigits) {
    struct Case {
        TGlKey key;
        int selected, after;
    };
    // S steps down and wraps 9 → 0; W steps up and wraps 0 → 9. From no selection (-1) both give
    // 0, from 10 S gives 0 and W gives 9. Down leaves a digit row unchanged and sends -1 or 10 to
    // 0.
    const Case cases[] = {
        {TGlKey::S, -1, 0},    {TGlKey::S, 0, 1},     {TGlKey::S, 9, 0},    {TGlKey::S, 10, 0},
        {TGlKey::W, -1, 0},    {TGlKey::W, 0, 9},     {TGlKey::W, 5, 4},    {TGlKey::W, 10, 9},
        {TGlKey::Down, -1, 0}, {TGlKey::Down, 10, 0}, {TGlKey::Down, 4, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(StepGlRow(c.key, c.selected), c.after) << c.selected;
}
