// chengfeng-cli series | coldcheck: the statistics engine over the "Data.db"
// of a program directory, printed as JSON.

#include "cli/Cli.h"
#include "history/HisManager.h"
#include "platform/FileIo.h"
#include "stats/DataFile.h"
#include "stats/TxSetting.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace cf::cli {
namespace {

int parseInt(const std::string& text, const std::string& option) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end || text.empty())
        throw UsageError{"--" + option + " needs an integer, not \"" + text + "\""};
    return value;
}

int requiredInt(CliArgs& a, const std::string& option) {
    auto text = a.takeOption(option);
    if (!text) throw UsageError{"--" + option + " is missing"};
    return parseInt(*text, option);
}

void rejectLeftovers(const CliArgs& a) {
    if (!a.words.empty()) throw UsageError{"unexpected argument \"" + a.words.front() + "\""};
}

// Lines of a selection: separated by blanks, commas or line breaks.
TStrings splitNumbers(const std::string& text) {
    TStrings lines;
    std::string cur;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n') {
            if (!cur.empty()) lines.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) lines.push_back(std::move(cur));
    return lines;
}

// Loads the history of the program directory; false (with a message) when
// there is none.
bool loadHistory(CliArgs& a, THisManager& his) {
    std::error_code ec;
    if (!std::filesystem::exists(his.filePath(), ec)) {
        *a.err << "chengfeng-cli: no draw history: " << his.filePath().string() << " does not exist\n";
        return false;
    }
    his.LoadHis();
    return true;
}

// A 32-bit float as the shortest decimal that reads back to it (as a 32-bit
// float, and as a 64-bit one narrowed to 32 bits); the exact value where the
// shortest form would not survive the second road.
double floatJson(float f) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, f);
    *p = '\0';
    double d = std::strtod(buf, nullptr);
    if (static_cast<float>(d) != f) d = static_cast<double>(f);
    return d;
}

nlohmann::ordered_json seriesJson(const TDataFile& df) {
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
    TArrayDM dm{};
    df.CopyArrDum(dm);
    j["ArrDum"] = dm;
    return j;
}

bool validWay(int stars, int way) {
    switch (stars) {
        case 1:
            return way >= 1 && way <= 5;
        case 2:
            return way >= 1 && way <= 2;
        case 3:
            return way >= 1 && way <= 3;
        case 4:
            return way >= 1 && way <= 2;
        case 5:
            return way == 0;
        default:
            return false;
    }
}

int seriesCommand(CliArgs& a) {
    const auto kind = a.takeOption("kind");
    if (!kind) throw UsageError{"--kind is missing"};
    if (*kind != "number" && *kind != "sum" && *kind != "span" && *kind != "omission")
        throw UsageError{"--kind must be number, sum, span or omission"};
    const int stars = requiredInt(a, "stars");
    const int way = requiredInt(a, "way");
    if (stars < 1 || stars > 5) throw UsageError{"--stars must be 1 to 5"};
    if (!validWay(stars, way))
        throw UsageError{"--way " + std::to_string(way) + " is not a way of " + std::to_string(stars) +
                         " stars (1 star: 1-5; 2: 1-2; 3: 1-3; 4: 1-2; 5: 0)"};
    const auto numbers = a.takeOption("numbers");
    const auto numbersFile = a.takeOption("numbers-file");
    const auto valueText = a.takeOption("value");
    rejectLeftovers(a);

    TStrings lines;
    int value = 0;
    if (*kind == "number") {
        if (numbers.has_value() == numbersFile.has_value())
            throw UsageError{"a number series needs either --numbers or --numbers-file"};
        if (valueText) throw UsageError{"--value is not used by a number series"};
        if (numbers) {
            lines = splitNumbers(*numbers);
        } else {
            const std::vector<std::uint8_t> raw = readWholeFile(*numbersFile);
            lines = splitNumbers(std::string(raw.begin(), raw.end()));
        }
        if (stars == 1 && lines.size() > 1) throw UsageError{"a 1-star selection is one line of digits, such as 0358"};
    } else {
        if (numbers || numbersFile) throw UsageError{"--numbers is only for a number series"};
        if (!valueText) throw UsageError{"--value is missing"};
        value = parseInt(*valueText, "value");
        if (*kind == "omission" && value < 1) throw UsageError{"--value (the interval b) must be at least 1"};
    }

    THisManager his(a.dir);
    if (!loadHistory(a, his)) return kExitFailure;
    TDataFile df(his);
    if (*kind == "number")
        df.BuildHmSeries(stars, way, lines);
    else if (*kind == "sum")
        df.BuildHzSeries(stars, way, value);
    else if (*kind == "span")
        df.BuildKdSeries(stars, way, value);
    else
        df.BuildYlSeries(stars, way, value);
    *a.out << seriesJson(df).dump() << "\n";
    return kExitOk;
}

int coldcheckCommand(CliArgs& a) {
    const int count = requiredInt(a, "count");
    const int min = requiredInt(a, "min");
    rejectLeftovers(a);
    if (count < 0) throw UsageError{"--count must not be negative"};
    if (min < 0) throw UsageError{"--min must not be negative"};

    THisManager his(a.dir);
    if (!loadHistory(a, his)) return kExitFailure;
    TTxSetting tx(his);
    tx.GetNum(count, min);
    nlohmann::json out = nlohmann::json::array();
    for (int p = 1; p <= 5; ++p) out.push_back(tx.List(p).empty() ? std::string() : tx.List(p).front());
    *a.out << out.dump() << "\n";
    return kExitOk;
}

const CliRegistrar regSeries{
    {"series",
     "series --kind number|sum|span|omission --stars N --way W [--numbers TEXT | --numbers-file FILE] [--value V]",
     seriesCommand}};
const CliRegistrar regColdcheck{{"coldcheck", "coldcheck --count IMAX --min IDM", coldcheckCommand}};

}  // namespace
}  // namespace cf::cli
