/*
 * Builds the UTF-8 texts of a pick from a star count and a way code: the way checks and defaults,
 * the row labels through WaySpan, the bet count and the trend caption.
 */
#include "selection/PickText.h"

#include "stats/DataFile.h"

#include <algorithm>
#include <array>

namespace cf {

namespace {

constexpr std::array<const char*, 5> kPositions = {"万位：", "千位：", "百位：", "十位：", "个位："};
constexpr std::array<const char*, 5> kStarWords = {"一星 ", "二星 ", "三星 ", "四星 ", "五星 "};
constexpr std::array<const char*, 5> kBetWords = {"一星选择了【", "二星选择了【", "三星选择了【", "四星选择了【",
                                                  "五星选择了【"};

std::string wayWord(int iws, int iway) {
    switch (iws) {
        case 1:
            // In UTF-8 the first 6 bytes of "万位：" are its two characters, 3 bytes each, without
            // the full-width colon, so 1 star way 3 gives "百位 ".
            return iway >= 1 && iway <= 5 ? std::string(kPositions[std::size_t(iway - 1)], 6) + " " : "";
        case 2:
            return iway == 1 ? "前二 " : iway == 2 ? "后二 " : "";
        case 3:
            return iway == 1 ? "前三 " : iway == 2 ? "中三 " : iway == 3 ? "后三 " : "";
        case 4:
            return iway == 1 ? "前四 " : iway == 2 ? "后四 " : "";
        default:
            return "";
    }
}

}  // namespace

bool IsWayOf(int stars, int way) {
    switch (stars) {
        case 1:
            return way >= 1 && way <= 5;
        case 2:
            return way == 1 || way == 2;
        case 3:
            return way >= 1 && way <= 3;
        case 4:
            return way == 1 || way == 2;
        case 5:
            return way == 0;
        default:
            return false;
    }
}

int DefaultWay(int stars) {
    switch (stars) {
        case 1:
            return 5;
        case 2:
            return 2;
        case 3:
            return 3;
        case 4:
            return 2;
        default:
            return 0;
    }
}

std::string PositionLabel(int position) {
    return position >= 1 && position <= 5 ? kPositions[std::size_t(position - 1)] : "";
}

std::vector<std::string> RowLabels(int stars, int way) {
    std::vector<std::string> out;
    // A way that does not belong to the star count gives no labels, so applyLabels leaves the rows
    // as they were.
    if (!IsWayOf(stars, way)) return out;
    const TWaySpan span = WaySpan(stars, way);
    // Row i gets the position WaySpan's start plus i plus one, for len rows in all.
    for (int i = 0; i < span.len; ++i) out.push_back(PositionLabel(span.start + i + 1));
    return out;
}

std::string BetCountText(int stars, std::size_t bets) {
    if (stars < 1 || stars > 5) return {};
    // 2 stars and 19 bets give "二星选择了【19】注".
    return std::string(kBetWords[std::size_t(stars - 1)]) + std::to_string(bets) + "】注";
}

std::string BuildTrendCaption(int iws, int iway, const std::vector<std::string>& numbers) {
    std::string out;
    // An unknown star count leaves out the star word but still adds "号码：" and the numbers.
    if (iws >= 1 && iws <= 5) out += kStarWords[std::size_t(iws - 1)];
    out += wayWord(iws, iway);
    out += "号码：";
    const std::size_t shown = std::min(numbers.size(), kCaptionNumbers);
    for (std::size_t i = 0; i < shown; ++i) {
        out += ' ';
        out += numbers[i];
    }
    return out;
}

}  // namespace cf
