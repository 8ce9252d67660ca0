#pragma once
// The paging state of a trend window over its series and the arithmetic of
// paging, moving the selected draw and zooming. Distances count from the
// newest draw (0 = newest); column 0 is the leftmost column of the page.
// Every operation clamps its argument instead of failing and does nothing
// while there is no data file. Pure: the window repaints and updates its
// draw label according to the bits an operation returns.

namespace cf {

struct TTrendPage {
    int FPageStart = 0;  // distance of the draw in the rightmost column; negative leaves blank columns
    int FDataIndex = 0;  // the selected draw
    int FUnitWidth = 4;  // pixels per draw column: 1 or an even number 2..40

    int drawWidth = 0;     // width in pixels of the drawing column (column 0 of the grid)
    int recordCount = 0;   // RecordCount of the data file
    bool hasData = false;  // a data file exists

    static constexpr int kRepaint = 1;  // the grid must be repainted
    static constexpr int kInfo = 2;     // the selected draw changed (ShowDrawInfo)

    static constexpr int kMaxUnitWidth = 40;

    // drawWidth / FUnitWidth, 0 when FUnitWidth <= 0.
    int DrawsPerPage() const;
    // DrawsPerPage / 8, at least 1: how far the page may scroll past the
    // newest draw, and the step of the quick moves.
    int Margin() const;
    // The draw shown in column c.
    int DistanceOfColumn(int c) const;
    // The draw under pixel x of the drawing column (nearest column centre,
    // ties to even).
    int DistanceAtX(int x) const;

    // Scrolls so that draw v stands in the rightmost column.
    int ScrollTo(int v);
    // Selects draw v, scrolling the page by the same amount when v leaves it.
    int MoveCursor(int v);
    // Sets the column width (clamped to 1 or an even 2..40) and centres the
    // page on the selected draw.
    int SetZoom(int w);
    // After a (re)load of recordCount records (and at creation): the newest
    // draw is selected and stands at the right edge; when the selection lay
    // beyond the last record (an empty series) the page shows the blank
    // right of the series and the selection is recordCount - 1.
    int AfterLoad();
};

}  // namespace cf
