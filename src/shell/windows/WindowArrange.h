#pragma once
// The arithmetic of the trend-window manager: where tiled and floated
// windows go on a screen, and which window "下一个窗口" and "上一窗口" reach.

#include <vector>

namespace cf {

struct TWinBounds {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const TWinBounds&) const = default;
};

// "横铺显示": three in a row, each a third of the screen wide and half of
// (height - 30) high, rows below one another.
std::vector<TWinBounds> TileBounds(int count, int screenW, int screenH);
// "浮窗显示": half the screen wide, half of (height - 30) high, cascaded by
// 20 to the right and 30 down.
std::vector<TWinBounds> FloatBounds(int count, int screenW, int screenH);

// numbers: the window numbers in list order. The index of the first window
// after the cursor (next) or the last before it (previous); -1 for none.
int NextWindowIndex(const std::vector<int>& numbers, int cursor);
int PrevWindowIndex(const std::vector<int>& numbers, int cursor);

}  // namespace cf
