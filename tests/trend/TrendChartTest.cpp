// The painted trend drawing, checked on the pixels of rendered images, the
// chart widget, and the chengfeng-chart renderer.

#include "TempDir.h"
#include "TrendTestUtil.h"
#include "trend/Indicators.h"
#include "trend/TrendScene.h"
#include "trend/ui/TrendChart.h"
#include "trend/ui/TrendPainter.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace cf;
using cf::test::hitsAt;
using cf::test::loadedPage;
using cf::test::TSeriesFixture;

namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kUnpainted = 0xFF123456;  // a colour the drawing never uses

QRgb opaque(std::uint32_t rgb) {
    return 0xFF000000u | rgb;
}

// A series of 600 draws, a hit every seventh, its indicators and a page.
struct Drawing {
    TSeriesFixture series{hitsAt(600, [] {
        std::vector<int> hits;
        for (int i = 0; i < 600; i += 7) hits.push_back(i);
        return hits;
    }())};
    TIndicators ind;
    TTrendPage page;
    int width = 401, height = 300;  // a drawing column of 400 pixels
    bool avg = true, axis = true;

    Drawing() {
        series.df.BuildHmSeries(1, 1, {"5"});
        CalcIndicators(series.df, ind);
        page = loadedPage(series.df, width - 1);
    }
    TGridLayout layout() const { return LayoutGrid(width, height); }
    TTrendScene scene() const {
        TTrendScene s;
        BuildTrendScene(series.df, ind, page, layout(), avg, axis, s);
        return s;
    }
    QImage render(int scale = 1) const {
        QImage image(width * scale, height * scale, QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(kUnpainted);
        QPainter p(&image);
        TTrendPaintInput in;
        in.df = &series.df;
        in.ind = &ind;
        in.page = &page;
        in.showAvgLines = avg;
        in.showAxisLines = axis;
        PaintTrendArea(p, QRect(0, 0, width, height), in, OverviewValues(series.df));
        return image;
    }
};

// Pixels of the rectangle (inclusive of left/top, exclusive of right/bottom)
// for which the predicate holds.
int count(const QImage& img, const TRectI& r, const std::function<bool(QRgb)>& pred) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (pred(img.pixel(x, y))) ++n;
    return n;
}

int countColour(const QImage& img, const TRectI& r, std::uint32_t rgb) {
    return count(img, r, [&](QRgb c) { return c == opaque(rgb); });
}

// The inside of a panel, without the frame column on its right.
TRectI inside(const TRectI& r) {
    return {r.left + 1, r.top, r.right - 1, r.bottom};
}

}  // namespace

class TrendChartTest : public QObject {
    Q_OBJECT
private slots:
    void framesAndGround();
    void candlesInTheirColours();
    void flatPageLeavesTheCandlePanelBlack();
    void blankColumnsStayBlack();
    void guideLinesSwitch();
    void sharpAtPixelRatioTwo();
    void overviewTitleAndLine();
    void chartWidget();
    void freeLines();
    void chartProgram();
};

void TrendChartTest::framesAndGround() {
    Drawing d;
    const QImage img = d.render();
    const TGridLayout g = d.layout();
    const QRgb green = opaque(trendrgb::kFrame);
    // Rows 0 and 1 framed on all four sides, row 2 under the overview
    // (its bottom line may fall just below the area).
    for (int row = 0; row < 2; ++row) {
        const TRectI c = g.Cell(0, row);
        QCOMPARE(img.pixel(c.left, c.top + 5), green);
        QCOMPARE(img.pixel(c.right - 1, c.top + 5), green);
        QCOMPARE(img.pixel(c.left + 5, c.top), green);
        QCOMPARE(img.pixel(c.left + 5, c.bottom - 1), green);
    }
    QCOMPARE(img.pixel(0, g.Cell(0, 2).top + 5), green);
    QCOMPARE(img.pixel(g.drawWidth, g.Cell(0, 2).top + 5), green);
    QCOMPARE(count(img, {0, 0, d.width, d.height}, [](QRgb c) { return c == kUnpainted; }), 0);
    // Without a data file only the frames are painted.
    QImage empty(d.width, d.height, QImage::Format_RGB32);
    empty.fill(kUnpainted);
    {
        QPainter p(&empty);
        PaintTrendGrid(p, empty.rect(), TTrendPaintInput{});
    }
    QCOMPARE(count(empty, inside(g.CandleRect()), [](QRgb c) { return c != kBlack; }), 0);
    QCOMPARE(empty.pixel(0, 0), green);
}

void TrendChartTest::candlesInTheirColours() {
    Drawing d;
    d.avg = false;
    d.axis = false;
    const QImage img = d.render();
    const TTrendScene s = d.scene();
    QCOMPARE(s.candle.candles.size(), std::size_t(100));
    int rises = 0;
    for (const TCandle& k : s.candle.candles) {
        const int x1 = k.column * 4 + 1, x2 = k.column * 4 + 4;
        const int top = std::min(k.yOpen, k.yClose), bottom = std::max(k.yOpen, k.yClose);
        QVERIFY(bottom > top);
        // The body fills its three pixels, the column's first pixel stays black.
        QCOMPARE(countColour(img, {x1, top, x2, bottom}, k.rgb), (x2 - x1) * (bottom - top));
        if (k.column > 0) QCOMPARE(img.pixel(k.column * 4, (top + bottom) / 2), kBlack);
        if (k.rgb == trendrgb::kRise) ++rises;
    }
    QVERIFY(rises > 5 && rises < 30);
    QVERIFY(countColour(img, s.candle.rect, trendrgb::kFall) > 0);
}

void TrendChartTest::flatPageLeavesTheCandlePanelBlack() {
    TSeriesFixture flat(std::vector<std::string>(300, "12345"));
    flat.df.BuildHmSeries(1, 1, {"0123456789"});
    TIndicators ind;
    CalcIndicators(flat.df, ind);
    const TTrendPage page = loadedPage(flat.df, 400);
    QImage img(401, 300, QImage::Format_RGB32);
    QPainter p(&img);
    TTrendPaintInput in{&flat.df, &ind, &page, true, true};
    PaintTrendGrid(p, img.rect(), in);
    p.end();
    const TGridLayout g = LayoutGrid(401, 300);
    QCOMPARE(count(img, inside(g.CandleRect()), [](QRgb c) { return c != kBlack; }), 0);
    // The oscillator still shows its guide lines and its curves (both at 0,
    // the second over the first).
    QVERIFY(countColour(img, g.Cell(0, 1), 0x00FF00) > 0);
    QVERIFY(countColour(img, g.OscRect(), trendrgb::kOsc80) > 0);
}

void TrendChartTest::blankColumnsStayBlack() {
    Drawing d;
    d.axis = false;
    d.page.ScrollTo(-1000);
    QCOMPARE(d.page.FPageStart, -12);
    const QImage img = d.render();
    const int firstBlank = (100 - 12) * 4;
    const TGridLayout g = d.layout();
    for (const TRectI& panel : {g.CandleRect(), g.OscRect()}) {
        const TRectI blank{firstBlank, panel.top, panel.right - 1, panel.bottom};
        QCOMPARE(count(img, blank, [](QRgb c) { return c != kBlack; }), 0);
        const TRectI drawn{0, panel.top, firstBlank, panel.bottom};
        QVERIFY(count(img, drawn, [](QRgb c) { return c != kBlack; }) > 100);
    }
}

void TrendChartTest::guideLinesSwitch() {
    Drawing d;
    d.avg = false;
    const TGridLayout g = d.layout();
    const TTrendScene s = d.scene();
    const QImage on = d.render();
    d.axis = false;
    const QImage off = d.render();

    QVERIFY(countColour(on, g.CandleRect(), trendrgb::kGuide) > 0);
    QCOMPARE(countColour(off, g.CandleRect(), trendrgb::kGuide), 0);
    // The dots: three pixels on, three off, from the panel's second pixel.
    const int y = s.candle.guides[3].y;
    for (int x = 1; x < 13; ++x) {
        const bool dot = (x - 1) % 6 < 3;
        if (on.pixel(x, y) != opaque(trendrgb::kGuide) && on.pixel(x, y) != kBlack) continue;  // under a candle
        QCOMPARE(on.pixel(x, y) == opaque(trendrgb::kGuide), dot);
    }
    // The oscillator's three lines go; its curves stay.
    for (const TGuideLine& guide : s.osc.guides) {
        const TRectI row{1, guide.y, g.drawWidth, guide.y + 1};
        QVERIFY(countColour(on, row, guide.rgb) > 20);
        QVERIFY(countColour(off, row, guide.rgb) < 5);  // at most where a curve crosses
    }
    QVERIFY(countColour(off, g.OscRect(), 0xFFFF00) > 0);
    QVERIFY(countColour(off, g.OscRect(), 0x00FF00) > 0);
}

void TrendChartTest::sharpAtPixelRatioTwo() {
    // Frames, candles and guide lines lie on whole logical pixels: at a
    // ratio of 2 each logical pixel is a 2 x 2 block of one colour, the same
    // colour as at ratio 1. Slanted lines and text are drawn at the
    // device's resolution.
    for (int width : {1, 2, 4}) {
        Drawing d;
        d.avg = false;
        d.page.FUnitWidth = width;
        const QImage one = d.render(1);
        const QImage two = d.render(2);
        QCOMPARE(two.size(), QSize(2 * d.width, 2 * d.height));
        const TRectI candles = d.layout().Cell(0, 0);
        QVERIFY(countColour(one, candles, trendrgb::kGuide) > 100);
        QVERIFY(countColour(one, candles, trendrgb::kRise) > 50);
        for (int y = candles.top; y < candles.bottom; ++y)
            for (int x = candles.left; x < candles.right; ++x) {
                const QRgb c = one.pixel(x, y);
                if (two.pixel(2 * x, 2 * y) != c || two.pixel(2 * x + 1, 2 * y) != c ||
                    two.pixel(2 * x, 2 * y + 1) != c || two.pixel(2 * x + 1, 2 * y + 1) != c)
                    QFAIL(qPrintable(QString("width %1: the candle panel differs at %2,%3").arg(width).arg(x).arg(y)));
            }
    }
    Drawing d;
    d.avg = false;
    const QImage two = d.render(2);
    const TGridLayout g = d.layout();
    // The slanted curves of the oscillator are drawn at the device's
    // resolution, not enlarged from the small picture.
    const TRectI osc = inside(g.OscRect());
    int finer = 0;
    for (int y = osc.top; y < osc.bottom; ++y)
        for (int x = osc.left; x < osc.right; ++x) {
            const QRgb c = two.pixel(2 * x, 2 * y);
            if (two.pixel(2 * x + 1, 2 * y) != c || two.pixel(2 * x, 2 * y + 1) != c ||
                two.pixel(2 * x + 1, 2 * y + 1) != c)
                ++finer;
        }
    QVERIFY(finer > 100);
}

void TrendChartTest::overviewTitleAndLine() {
    Drawing d;
    const QImage img = d.render();
    const TRectI ov = d.layout().OverviewRect();
    // Red line across the chart, white title at its top left.
    const int red = countColour(img, ov, trendrgb::kOverview);
    QVERIFY(red > ov.width());
    const TRectI titleArea{ov.left, ov.top, ov.left + 70, ov.top + 18};
    QVERIFY(count(img, titleArea, [](QRgb c) { return qGray(c) > 128 && qRed(c) == qGreen(c); }) > 10);
    // Every column of the plot holds the line.
    for (int x = ov.left + 4; x < ov.right - 4; ++x) {
        bool found = false;
        for (int y = ov.top; y < ov.bottom && !found; ++y) found = img.pixel(x, y) == opaque(trendrgb::kOverview);
        if (!found) QFAIL(qPrintable(QString("no line in column %1").arg(x)));
    }
}

void TrendChartTest::chartWidget() {
    Drawing d;
    TTrendChart chart;
    QVERIFY(chart.testAttribute(Qt::WA_TransparentForMouseEvents));
    QSignalSpy widthSpy(&chart, &TTrendChart::drawWidthChanged);
    // Placed before it is shown (no resize event yet), the page already gets
    // the width.
    QWidget window;
    TTrendChart placed(&window);
    placed.setGeometry(0, 50, 614, 628);
    TTrendPage other;
    placed.setSource(&d.series.df, &d.ind, &other);
    QCOMPARE(other.drawWidth, 613);
    QCOMPARE(placed.drawWidth(), 613);

    chart.setSource(&d.series.df, &d.ind, &d.page);
    chart.setSwitches(true, true);
    chart.resize(d.width, d.height);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    QCOMPARE(widthSpy.count(), 1);
    QCOMPARE(widthSpy.first().at(0).toInt(), 400);
    QCOMPARE(chart.drawWidth(), 400);
    QCOMPARE(d.page.drawWidth, 400);
    QCOMPARE(d.page.DrawsPerPage(), 100);
    chart.refreshOverview();
    QCOMPARE(chart.overview().size(), std::size_t(600));

    // The widget shows what the painter paints.
    const QImage shown = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(d.width, d.height));
    const QImage painted = d.render();
    QCOMPARE(count(shown, {0, 0, d.width, d.height}, [](QRgb) { return false; }), 0);
    int differ = 0;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            if (shown.pixel(x, y) != painted.pixel(x, y)) ++differ;
    QCOMPARE(differ, 0);

    // A resize that keeps the width does not signal; one that changes it does.
    chart.resize(d.width, d.height + 40);
    QCoreApplication::processEvents();
    QCOMPARE(widthSpy.count(), 1);
    chart.resize(d.width + 80, d.height);
    QCoreApplication::processEvents();
    QCOMPARE(widthSpy.count(), 2);
    QCOMPARE(d.page.drawWidth, 480);
}

void TrendChartTest::freeLines() {
    TTrendChart chart;  // no series: black inside the frames
    chart.resize(401, 300);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    const QPoint a(20, 40), b(200, 40);
    chart.setRubberLine(a, b);
    QImage img = chart.grab().toImage();
    // The rubber line inverts the green pen over the black ground.
    QCOMPARE(img.pixel(100, 40) & 0xFFFFFF, 0xFF7FFFu);
    QCOMPARE(img.pixel(100, 41) & 0xFFFFFF, 0u);
    // Moving it leaves nothing of the old one.
    chart.setRubberLine(a, QPoint(200, 80));
    img = chart.grab().toImage();
    QCOMPARE(img.pixel(150, 40) & 0xFFFFFF, 0u);
    // Finished: drawn in the pen itself and kept until the grid is repainted.
    chart.finishRubberLine(a, b);
    chart.finishRubberLine(QPoint(20, 100), QPoint(200, 150));
    QCOMPARE(chart.finishedLineCount(), 2);
    img = chart.grab().toImage();
    QCOMPARE(img.pixel(100, 40) & 0xFFFFFF, trendrgb::kFrame);
    QCOMPARE(img.pixel(150, 70) & 0xFFFFFF, 0u);  // the rubber line is gone
    chart.repaintGrid();
    QCOMPARE(chart.finishedLineCount(), 0);
    img = chart.grab().toImage();
    QCOMPARE(img.pixel(100, 40) & 0xFFFFFF, 0u);
}

void TrendChartTest::chartProgram() {
    cf::test::TempDir dir;
    {
        THisManager his(dir.path());
        fillDemoHistory(his, 1200, 4);
        his.Save();
    }
    auto run = [&](const QStringList& args, QString* out = nullptr, QString* err = nullptr) {
        QProcess p;
        p.start(QStringLiteral(CF_CHART_EXE), QStringList{"--dir", QString::fromStdString(dir.path().string())} + args);
        if (!p.waitForFinished(60000)) return -1;
        if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err) *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    const QString png = QString::fromStdString((dir / "chart.png").string());
    const QStringList series{"--kind", "number", "--stars", "2", "--way", "2", "--numbers", "07 12 35 99"};
    QString out, err;
    QCOMPARE(run(series + QStringList{"--width", "500", "--height", "320", "--scale", "2", "--unit-width", "2",
                                      "--page-start", "-5", "--out", png},
                 &out, &err),
             0);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QVERIFY(out.contains("\"pageStart\":-5"));
    QVERIFY(out.contains("\"unitWidth\":2"));
    QImage img(png);
    QCOMPARE(img.size(), QSize(1000, 640));
    QCOMPARE(img.pixel(0, 0) & 0xFFFFFF, trendrgb::kFrame);
    QVERIFY(countColour(img, {0, 0, 1000, 300}, trendrgb::kRise) > 0);

    // A bad argument: the usage, exit 2, the old picture stays.
    QCOMPARE(run(series + QStringList{"--unit-width", "3", "--out", png}, nullptr, &err), 2);
    QVERIFY(err.contains("usage:"));
    QCOMPARE(run(series + QStringList{"--scale", "3", "--out", png}), 2);
    QCOMPARE(run(series), 2);
    QCOMPARE(QImage(png).size(), QSize(1000, 640));
    // No history, or nowhere to write: exit 1 with a message.
    cf::test::TempDir emptyDir;
    QProcess p;
    p.start(QStringLiteral(CF_CHART_EXE), QStringList{"--dir", QString::fromStdString(emptyDir.path().string())} +
                                              series + QStringList{"--out", png});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("no draw history"));
    QCOMPARE(
        run(series + QStringList{"--out", QString::fromStdString((dir / "missing" / "x.png").string())}, nullptr, &err),
        1);
    QVERIFY(err.contains("cannot write"));
}

QTEST_MAIN(TrendChartTest)
#include "TrendChartTest.moc"
