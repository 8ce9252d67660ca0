#pragma once
// A trend window's series as a CSV file for spreadsheet programs: UTF-8
// with a byte-order mark (so the Chinese headers read right), lines ending
// in CR LF. First a block of the figures the window's information line
// shows, one "name,value" line each, then an empty line, then one row per
// record, oldest first:
//
//   期号,开奖号码,开盘,最高,最低,收盘,MA5,MA10,MA30,MA60,MA120,MA240,RSI5,RSI10
//
// The issue and the drawn number (five digits) as text; every other value
// in the shortest form that reads back to the same 32-bit float (the
// figures of the block to the same double). The window's "导出数据..." and
// `chengfeng-cli series --format csv` write the same bytes.

#include "stats/DataFile.h"
#include "trend/Indicators.h"

#include <string>

namespace cf {

// withMaxOmission: the block also names the longest omission (number
// series, as their information line does).
std::string seriesCsv(const IDataFile& df, const TIndicators& ind, bool withMaxOmission);

}  // namespace cf
