#include "shell/windows/WindowArrange.h"

namespace cf {

std::vector<TWinBounds> TileBounds(int count, int screenW, int screenH) {
    std::vector<TWinBounds> out;
    const int w = screenW / 3;
    const int h = (screenH - 30) / 2;
    int x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
        out.push_back({x, y, w, h});
        x += w;
        if (x >= screenW) {
            x = 0;
            y += h;
        }
    }
    return out;
}

std::vector<TWinBounds> FloatBounds(int count, int screenW, int screenH) {
    std::vector<TWinBounds> out;
    const int w = screenW / 2;
    const int h = (screenH - 30) / 2;
    for (int i = 0; i < count; ++i) out.push_back({20 * i, 30 * i, w, h});
    return out;
}

int NextWindowIndex(const std::vector<int>& numbers, int cursor) {
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (numbers[i] > cursor) return static_cast<int>(i);
    return -1;
}

int PrevWindowIndex(const std::vector<int>& numbers, int cursor) {
    for (std::size_t i = numbers.size(); i-- > 0;)
        if (numbers[i] < cursor) return static_cast<int>(i);
    return -1;
}

}  // namespace cf
