#pragma once
// The texts of a pick: the way codes a play type has, the labels of its
// digit rows, the bet count shown after a query and the caption of the
// trend window a query fills. All texts are UTF-8.

#include <cstddef>
#include <string>
#include <vector>

namespace cf {

// Panel modes of 2 to 5 stars.
enum class TPickMode { Direct = 0, Group = 1, Own = 2 };

// Whether the way code belongs to the star count: 1 star 1..5 (the
// position), 2 stars 1..2, 3 stars 1..3, 4 stars 1..2, 5 stars 0.
bool IsWayOf(int stars, int way);
// The way a play type starts with: 个 (5), 后二 (2), 后三 (3), 后四 (2), 0.
int DefaultWay(int stars);

// "万位：" … "个位：" for the positions 1 to 5; empty for any other.
std::string PositionLabel(int position);
// The labels of the rows of a play type under a way, first row first.
std::vector<std::string> RowLabels(int stars, int way);
// The first row's label in group mode.
inline constexpr const char* kGroupRowLabel = "选号：";

// "一星选择了【4】注" … "五星选择了【100000】注".
std::string BetCountText(int stars, std::size_t bets);

// Star word, way word, "号码：" and, for each of the first 51 entries, a
// blank and the entry: "二星 后二 号码： 13 23".
std::string BuildTrendCaption(int iws, int iway, const std::vector<std::string>& numbers);
inline constexpr std::size_t kCaptionNumbers = 51;

}  // namespace cf
