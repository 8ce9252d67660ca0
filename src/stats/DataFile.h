#pragma once
// The digit data file of a trend window: one pass over the last 10000 draws
// of the history turns a selection into a trend value that climbs on hits and
// sinks on misses, one bar record per draw, plus the figures shown beside it
// (hit percentages over five windows of recent draws, theory, maximum
// omission, digit counts, omission list).
//
// Arithmetic is fixed to the bit: q is a 32-bit float, the steps are 32-bit
// floats after RoundTo1, the trend value is accumulated in 32-bit floats and
// the percentages are 64-bit floats after RoundTo1 in long double.

#include "stats/NumberSet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cf {

class THisManager;

// One bar of the trend, 28 bytes, packed.
#pragma pack(push, 1)
struct TDataRec {
    std::int64_t Issue;  // the draw's issue text as a decimal integer, 0 when not a number
    float Open;          // trend value before the draw
    float High;          // the larger of Open and Close
    float Low;           // the smaller of Open and Close
    float Close;         // trend value after the draw
    float Draw;          // the draw's number text as a decimal integer (01234 gives 1234)
};
#pragma pack(pop)
static_assert(sizeof(TDataRec) == 28, "a bar record is 28 bytes");

using TArrayOfSingle = std::vector<float>;
// Rows 0-9: per digit, the draws of each window (10000, 5000, 1000, 500, 100)
// in which the digit occurs at the way's positions; row 10: the theoretical
// percentage in all five columns.
using TArrayDM = std::array<std::array<double, 5>, 11>;
using TStrings = std::vector<std::string>;

// The draws a pass covers, the window sizes (largest first) and the lines of
// the omission list.
inline constexpr int kPassDraws = 10000;
inline constexpr std::array<int, 5> kWindowSizes{10000, 5000, 1000, 500, 100};
inline constexpr int kOmissionLines = 100;

// x rounded to one decimal: x*10 rounded to the nearest integer, ties to the
// even one, divided by 10; computed in long double.
long double RoundTo1(long double x);

// The characters of a five-character number text that hold the way digits of
// a star count and way code (0-based start, count). A way code the star count
// does not have gives no characters (valid false).
struct TWaySpan {
    int start = 0;
    int len = 0;
    bool valid = false;
};
TWaySpan WaySpan(int stars, int way);
// The way digits of a number text: the span's characters, cut at the end of
// the text.
std::string_view WayText(std::string_view number, TWaySpan span);

// The theoretical miss probability of a number series.
float TheoryMiss(int stars, const TNumberSet& selection);

// The reference-counted interface through which a trend window holds its
// data file.
class IDataFile {
public:
    virtual ~IDataFile() = default;

    virtual int RecordCount() const = 0;
    // Record i from the oldest; nothing when i is out of range.
    virtual std::optional<TDataRec> GetRecord(int i) const = 0;
    // Record at distance d from the newest (0 = newest); nothing when out of range.
    virtual std::optional<TDataRec> GetRecordBack(int d) const = 0;
    virtual TArrayOfSingle GetCloseData() const = 0;
    virtual TArrayOfSingle GetCloseDiff() const = 0;
    virtual TArrayOfSingle GetDQS() const = 0;

    virtual double iWjPer() const = 0;
    virtual double i5qper() const = 0;
    virtual double i1qper() const = 0;
    virtual double i5bper() const = 0;
    virtual double i1bper() const = 0;
    virtual double iZrper() const = 0;
    virtual int iMaxYl() const = 0;

    // Number series: compiles the selection into objhx and runs the pass.
    virtual void BuildHmSeries(int stars, int way, const TStrings& numbers) = 0;
    // Runs the number series pass again with the selection already held in
    // objhx (a refresh after a new draw): nothing is recompiled.
    virtual void RefreshHmSeries() = 0;
    virtual const TStrings& GetSLYIL() const = 0;
    // Omission trend for omission N = b - 1.
    virtual void BuildYlSeries(int stars, int way, int b) = 0;
    virtual void CopyArrDum(TArrayDM& dest) const = 0;
    virtual void BuildKdSeries(int stars, int way, int span) = 0;
    virtual void BuildHzSeries(int stars, int way, int sum) = 0;
};

// The record buffer: bar records back to back, oldest first.
class TBaseDataFile : public IDataFile {
public:
    static constexpr std::size_t RecSize = sizeof(TDataRec);

    int RecordCount() const override { return static_cast<int>(MsMem.size() / RecSize); }
    std::optional<TDataRec> GetRecord(int i) const override;
    std::optional<TDataRec> GetRecordBack(int d) const override;
    TArrayOfSingle GetCloseData() const override;
    TArrayOfSingle GetCloseDiff() const override;

protected:
    std::vector<std::uint8_t> MsMem;
};

class TDataFile : public TBaseDataFile {
public:
    // his: the history the passes read; it must outlive the data file.
    explicit TDataFile(const THisManager& his, std::string_view name = {});

    TArrayOfSingle GetDQS() const override { return DQS; }
    double iWjPer() const override { return m_iWjPer; }
    double i5qper() const override { return m_i5qper; }
    double i1qper() const override { return m_i1qper; }
    double i5bper() const override { return m_i5bper; }
    double i1bper() const override { return m_i1bper; }
    double iZrper() const override { return m_iZrper; }
    int iMaxYl() const override { return m_iMaxYl; }

    void BuildHmSeries(int stars, int way, const TStrings& numbers) override;
    void RefreshHmSeries() override;
    const TStrings& GetSLYIL() const override { return SLYIL; }
    void BuildYlSeries(int stars, int way, int b) override;
    void CopyArrDum(TArrayDM& dest) const override;
    void BuildKdSeries(int stars, int way, int span) override;
    void BuildHzSeries(int stars, int way, int sum) override;

    // Adds one draw at distance d from the newest to the digit counts and
    // sets the theory row.
    void CountDm(int d, int stars, std::string_view number, int way);
    // Sets the digit counts (rows 0-9) to 0; the theory row stays.
    void ClearDm();
    // Fills the omission list from the 100 newest draws.
    void ScanOmission(int stars, int way);

    const std::string& StockName() const { return FStockName; }
    // The selection of the last number series.
    const TNumberSet& Selection() const { return objhx; }
    // Heap bytes held besides the record buffer and DQS (the selection, the
    // lists, the counters), from the containers' capacities.
    std::size_t AuxHeapBytes() const;

private:
    template <class Rule>
    void RunPass(Rule& rule);
    void RunHmPass();
    void SetPercentages(const std::array<int, 5>& segmentHits);

    const THisManager& m_his;

    TNumberSet objhx;
    int m_hmStars = 0;
    int m_hmWay = 0;

    double m_iWjPer = 0, m_i5qper = 0, m_i1qper = 0, m_i5bper = 0, m_i1bper = 0;
    double m_iZrper = 0;
    int m_iMaxYl = 0;
    TStrings SLYIL;
    TStrings SLTemp;
    TArrayOfSingle DQS;
    // Digit counts per segment of distance from the newest: [0,100),
    // [100,500), [500,1000), [1000,5000), [5000,...). The windows are nested,
    // so a window's count is the sum of the segments it covers.
    std::array<std::array<std::int32_t, 5>, 10> m_dmSeg{};
    double m_dmTheory = 0;
    std::string FStockName;
    // Scratch of the omission trend: which draws of the pass are five digits.
    std::vector<std::uint8_t> m_fiveScratch;
};

// A new data file with the given name (trimmed), held by reference count.
std::shared_ptr<IDataFile> NewDataFile(const THisManager& his, std::string_view name = {});

}  // namespace cf
