// chengfeng-cli series | coldcheck: the statistics engine over the "Data.db"
// of a program directory, printed as JSON; with --indicators the series
// also carries the moving averages and the oscillator of the trend window.

#include "cli/Cli.h"
#include "cli/SeriesArgs.h"
#include "history/HisManager.h"
#include "stats/DataFile.h"
#include "stats/TxSetting.h"
#include "trend/Indicators.h"
#include "trend/SeriesCsv.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace cf::cli {
namespace {

nlohmann::ordered_json floatArray(const std::vector<float>& values) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (float v : values) a.push_back(floatJson(v));
    return a;
}

// Builds one object in fixed key order: the records in index order, each with its issue and five
// prices, then the data file's statistics fields and the ArrDum table; the keys MA and RSI appear
// only when withIndicators is true, and each holds one float array per entry of the TIndicators
// arrays.
nlohmann::ordered_json seriesJson(const TDataFile& df, bool withIndicators) {
    nlohmann::ordered_json j;
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (int i = 0; i < df.RecordCount(); ++i) {
        const TDataRec r = *df.GetRecord(i);
        nlohmann::ordered_json rec;
        rec["Issue"] = r.Issue;
        rec["Open"] = floatJson(r.Open);
        rec["High"] = floatJson(r.High);
        rec["Low"] = floatJson(r.Low);
        rec["Close"] = floatJson(r.Close);
        rec["Draw"] = floatJson(r.Draw);
        records.push_back(std::move(rec));
    }
    j["records"] = std::move(records);
    j["iWjPer"] = df.iWjPer();
    j["i5qper"] = df.i5qper();
    j["i1qper"] = df.i1qper();
    j["i5bper"] = df.i5bper();
    j["i1bper"] = df.i1bper();
    j["iZrper"] = df.iZrper();
    j["iMaxYl"] = df.iMaxYl();
    j["SLYIL"] = df.GetSLYIL();
    // Zero-initialised before CopyArrDum writes into it.
    TArrayDM dm{};
    df.CopyArrDum(dm);
    j["ArrDum"] = dm;
    if (withIndicators) {
        TIndicators ind;
        CalcIndicators(df, ind);
        nlohmann::ordered_json ma = nlohmann::ordered_json::array();
        for (const auto& a : ind.MA) ma.push_back(floatArray(a));
        nlohmann::ordered_json rsi = nlohmann::ordered_json::array();
        for (const auto& a : ind.RSI) rsi.push_back(floatArray(a));
        j["MA"] = std::move(ma);
        j["RSI"] = std::move(rsi);
    }
    return j;
}

// The series options and flags are all taken before rejectLeftovers, so any word that none of them
// consumed is a usage error; an unknown --format also throws, and both happen before any file is
// read.
int seriesCommand(CliArgs& a) {
    const TSeriesRequest request = takeSeriesRequest(a);
    const bool withIndicators = a.takeFlag("indicators");
    const std::string format = a.takeOption("format").value_or("json");
    rejectLeftovers(a);
    if (format != "json" && format != "csv") throw UsageError{"--format takes json or csv"};

    THisManager his(a.dir);
    // A missing Data.db has already been reported on a.err by loadSeriesHistory, so only the
    // failure code is returned here.
    if (!loadSeriesHistory(a, his, "chengfeng-cli")) return kExitFailure;
    TDataFile df(his);
    buildSeries(df, request);
    // The CSV path does not use --indicators: it always computes them, and the third argument
    // tells seriesCsv whether the request is the number kind.
    if (format == "csv") {
        // What the trend window's "导出数据..." writes, byte for byte.
        TIndicators ind;
        CalcIndicators(df, ind);
        *a.out << seriesCsv(df, ind, request.kind == "number");
        return kExitOk;
    }
    *a.out << seriesJson(df, withIndicators).dump() << "\n";
    return kExitOk;
}

int coldcheckCommand(CliArgs& a) {
    const int count = requiredInt(a, "count");
    const int min = requiredInt(a, "min");
    rejectLeftovers(a);
    // Both values are required integers, and a negative one is rejected before the history is
    // loaded.
    if (count < 0) throw UsageError{"--count must not be negative"};
    if (min < 0) throw UsageError{"--min must not be negative"};

    THisManager his(a.dir);
    if (!loadSeriesHistory(a, his, "chengfeng-cli")) return kExitFailure;
    TTxSetting tx(his);
    tx.GetNum(count, min);
    nlohmann::json out = nlohmann::json::array();
    // One entry for each p from 1 to 5: the first string of tx.List(p), or an empty string when
    // that list is empty, so the array always has five elements.
    for (int p = 1; p <= 5; ++p) out.push_back(tx.List(p).empty() ? std::string() : tx.List(p).front());
    *a.out << out.dump() << "\n";
    return kExitOk;
}

const CliRegistrar regSeries{
    {"series", std::string("series ") + kSeriesOptions + " [--indicators] [--format json|csv]", seriesCommand}};
const CliRegistrar regColdcheck{{"coldcheck", "coldcheck --count IMAX --min IDM", coldcheckCommand}};

}  // namespace
}  // namespace cf::cli
