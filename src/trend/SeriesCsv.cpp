/*
 * Builds the whole CSV text in one string: the figures block, an optional longest-omission line,
 * an empty line, a header row, then one row per record read by index from the data file. Every
 * number goes through put, which appends std::to_chars's shortest round-trip form of the value's
 * own type.
 */
#include "trend/SeriesCsv.h"

#include <charconv>
#include <cstdio>

namespace cf {

namespace {

template <typename T>
void put(std::string& out, T value) {
    char buf[40];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

}  // namespace

std::string seriesCsv(const IDataFile& df, const TIndicators& ind, bool withMaxOmission) {
    // Starts with the byte-order mark the header describes.
    std::string out = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        double value;
    } figures[] = {
        {"理论概率(%)", df.iZrper()}, {"万局(%)", df.iWjPer()},   {"五千局(%)", df.i5qper()},
        {"一千局(%)", df.i1qper()},   {"五百局(%)", df.i5bper()}, {"一百局(%)", df.i1bper()},
    };
    for (const auto& f : figures) {
        out += f.name;
        out += ',';
        put(out, f.value);
        out += "\r\n";
    }
    if (withMaxOmission) {
        out += "最大遗漏,";
        put(out, df.iMaxYl());
        out += "\r\n";
    }
    out += "\r\n期号,开奖号码,开盘,最高,最低,收盘";
    // The MA and RSI column names come from the period lists, while the row cells below come from
    // the arrays in ind.
    for (int p : kMaPeriods) out += ",MA" + std::to_string(p);
    for (int p : kRsiPeriods) out += ",RSI" + std::to_string(p);
    out += "\r\n";

    const int n = df.RecordCount();
    // About 160 bytes a row is reserved up front, so a long history does not make the string grow
    // step by step.
    out.reserve(out.size() + static_cast<std::size_t>(n) * 160);
    for (int i = 0; i < n; ++i) {
        const TDataRec r = *df.GetRecord(i);
        put(out, r.Issue);
        char number[16];
        // %05d pads the draw to five digits, so 37 becomes 00037. The leading comma is written
        // into the same buffer.
        std::snprintf(number, sizeof number, ",%05d", static_cast<int>(r.Draw));
        out += number;
        for (float v : {r.Open, r.High, r.Low, r.Close}) {
            out += ',';
            put(out, v);
        }
        for (const auto& series : ind.MA) {
            out += ',';
            // A series shorter than the records leaves the cell empty but still writes its comma,
            // so each row has the same number of fields.
            if (static_cast<std::size_t>(i) < series.size()) put(out, series[static_cast<std::size_t>(i)]);
        }
        for (const auto& series : ind.RSI) {
            out += ',';
            if (static_cast<std::size_t>(i) < series.size()) put(out, series[static_cast<std::size_t>(i)]);
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace cf
