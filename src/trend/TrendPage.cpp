/*
 * Implements the paging arithmetic on TTrendPage's fields. Each changing call returns a mask of
 * kRepaint and kInfo for the window to act on. DrawsPerPage ties every result to drawWidth and
 * FUnitWidth, so drawWidth must be current before these calls.
 */
#include "trend/TrendPage.h"

#include <algorithm>

namespace cf {

int TTrendPage::DrawsPerPage() const {
    if (FUnitWidth <= 0) return 0;
    return drawWidth / FUnitWidth;
}

int TTrendPage::Margin() const {
    return std::max(DrawsPerPage() / 8, 1);
}

int TTrendPage::DistanceOfColumn(int c) const {
    return FPageStart + DrawsPerPage() - 1 - c;
}

int TTrendPage::DistanceAtX(int x) const {
    if (FUnitWidth <= 0) return FPageStart + DrawsPerPage() - 1;
    // round((x - w div 2) / w) with ties to the even column, in integers.
    const int w = FUnitWidth;
    // Shifting by half a column puts column centres on exact multiples of w. q and r are then
    // corrected to floor division for negative n.
    const long long n = static_cast<long long>(x) - w / 2;
    long long q = n / w;
    long long r = n % w;
    if (r < 0) {
        r += w;
        --q;
    }
    // With w 4, x 4 gives column 0 and x 8 gives column 2: each tie goes to the even column.
    if (2 * r > w || (2 * r == w && (q & 1) != 0)) ++q;
    return FPageStart + DrawsPerPage() - static_cast<int>(q) - 1;
}

int TTrendPage::ScrollTo(int v) {
    if (!hasData) return 0;
    // The upper clamp comes first, so with fewer records than a page the lower bound, -Margin,
    // wins.
    v = std::min(v, recordCount - DrawsPerPage());
    v = std::max(v, -Margin());
    if (v == FPageStart) return 0;
    FPageStart = v;
    return kRepaint;
}

int TTrendPage::MoveCursor(int v) {
    if (!hasData) return 0;
    v = std::min(v, recordCount - 1);
    v = std::max(v, -Margin());
    if (v == FDataIndex) return 0;
    int done = 0;
    // Leaving the page scrolls by the cursor's own move, so the draw keeps its place within the
    // page.
    if (v < FPageStart || v > FPageStart + DrawsPerPage() - 1) done |= ScrollTo(FPageStart + (v - FDataIndex));
    FDataIndex = v;
    return done | kInfo;
}

int TTrendPage::SetZoom(int w) {
    w = std::min(w, kMaxUnitWidth);
    if (w <= 0) w = 1;
    // Odd widths above 1 drop to the even width below them; for example, 7 becomes 6.
    if (w > 1) w -= w % 2;
    if (w == FUnitWidth || !hasData) return 0;
    FUnitWidth = w;
    const int perPage = DrawsPerPage();
    // Centres the selection, starting no earlier than distance 0 and no further back than a page
    // before recordCount.
    const int p = std::max(FDataIndex - perPage / 2, 0);
    FPageStart = std::min(p, recordCount - perPage);
    // A selection left before the clamped page start, such as one in the blank margin, moves up to
    // the page start.
    FDataIndex = std::max(FDataIndex, FPageStart);
    return kRepaint | kInfo;
}

int TTrendPage::AfterLoad() {
    if (FDataIndex <= recordCount - 1) {
        FPageStart = 0;
        FDataIndex = 0;
    } else {
        FPageStart = recordCount - DrawsPerPage();
        FDataIndex = recordCount - 1;
    }
    return kRepaint | kInfo;
}

}  // namespace cf
