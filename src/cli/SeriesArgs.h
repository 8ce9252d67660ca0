#pragma once
// The options that name a series (kind, stars, way, selection or value),
// shared by `chengfeng-cli series` and `chengfeng-chart`, and the loading
// and building behind them.

#include "cli/Cli.h"
#include "stats/DataFile.h"

#include <string>

namespace cf {
class THisManager;
}

namespace cf::cli {

inline constexpr const char* kSeriesOptions =
    "--kind number|sum|span|omission --stars N --way W [--numbers TEXT | --numbers-file FILE] [--value V]";

struct TSeriesRequest {
    std::string kind;  // number, sum, span or omission
    int stars = 0;
    int way = 0;
    TStrings lines;  // the selection of a number series
    int value = 0;   // sum, span or interval of the other kinds
};

// Takes the series options out of a (and reads --numbers-file); throws
// UsageError when they do not name a series. Other words stay in a.
TSeriesRequest takeSeriesRequest(CliArgs& a);

// Loads the "Data.db" of a.dir; false, with a message naming the file on
// a.err, when there is none.
bool loadSeriesHistory(CliArgs& a, THisManager& his, const std::string& program);

// Runs the builder the request names.
void buildSeries(TDataFile& df, const TSeriesRequest& r);

// A 32-bit float as the shortest decimal that reads back to it (as a 32-bit
// float, and as a 64-bit one narrowed to 32 bits); the exact value where the
// shortest form would not survive the second road.
double floatJson(float f);

}  // namespace cf::cli
