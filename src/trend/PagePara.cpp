/*
 * Replaces the selection in data with a copy of the given lines.
 */
#include "trend/PagePara.h"

namespace cf {

void TPagePara::Copy(const std::vector<std::string>& sl) {
    data.assign(sl.begin(), sl.end());
}

}  // namespace cf
