#pragma once
// The printed forms of the figures.

#include <string>

namespace cf {

// A percentage under the picture "##.#": rounded to one decimal (halves
// away from zero), no digit forced: 10.0 prints as "10", 5.6 as "5.6",
// 0.4 as ".4". Zero prints as "0".
std::string FormatPic1(double value);

}  // namespace cf
