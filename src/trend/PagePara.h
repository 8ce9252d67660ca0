#pragma once
// What a trend window shows: the kind of series, the star count and way,
// the requested sum, span or omission interval, and the selection of a
// number series.

#include <string>
#include <vector>

namespace cf {

class TPagePara {
public:
    // Kinds of series (itype).
    static constexpr int kNumber = 0;    // a pick of numbers (data holds the selection)
    static constexpr int kSum = 1;       // sum series, iylnum the sum
    static constexpr int kSpan = 2;      // span series, iylnum the span
    static constexpr int kOmission = 3;  // omission trend, iylnum the interval b = N + 1

    int itype = kNumber;
    int iws = 0;     // star count 1 to 5
    int iway = 0;    // way code
    int iylnum = 0;  // sum, span or interval; unused by a number series
    // The selection of a number series: for 1 star one line of chosen
    // digits, otherwise one line per number. The other kinds leave it as
    // the last number series left it.
    std::vector<std::string> data;

    // Empties data and takes every line of sl in order.
    void Copy(const std::vector<std::string>& sl);
};

}  // namespace cf
