#pragma once
// Series made to measure for the trend drawing tests.

#include "history/DemoHistory.h"
#include "history/HisManager.h"
#include "stats/DataFile.h"
#include "stats/StatsTestUtil.h"
#include "trend/TrendPage.h"

#include <string>
#include <vector>

namespace cf::test {

// A history and a data file over it. A 1-star series of the digit 5 at
// position 1 rises by 9 on a draw starting with 5 and falls by 1 otherwise.
struct TSeriesFixture {
    THisManager his{unusedDir()};
    TDataFile df{his};

    explicit TSeriesFixture(const std::vector<std::string>& numbers) { loadNumbers(his, numbers); }
    explicit TSeriesFixture(int demoDraws, std::uint64_t seed = 1) { fillDemoHistory(his, demoDraws, seed); }
};

// Draws where the digit 5 at position 1 hits exactly at the given indexes.
inline std::vector<std::string> hitsAt(int count, const std::vector<int>& hits) {
    std::vector<std::string> numbers(static_cast<std::size_t>(count), "12345");
    for (int i : hits) numbers[static_cast<std::size_t>(i)] = "54321";
    return numbers;
}

// The window's page after a load of the data file.
inline TTrendPage loadedPage(const IDataFile& df, int drawWidth, int unitWidth = 4) {
    TTrendPage page;
    page.drawWidth = drawWidth;
    page.recordCount = df.RecordCount();
    page.hasData = true;
    page.AfterLoad();
    page.FUnitWidth = unitWidth;
    return page;
}

}  // namespace cf::test
