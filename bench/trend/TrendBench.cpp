// The trend window's drawing on a deterministic 10000-draw history.
//   BM_Floor_Memcpy                  512 KiB from one buffer to another (the floor)
//   BM_CalcIndicators/10000          the six moving averages and the oscillator of 10000 records
//   BM_BuildTrendScene/<size>_w<n>   working out the shapes of a page
//   BM_PaintTrend/<size>_w<n>        painting a whole trend window (the black top strip, the grid
//                                    and the overview) into a QImage at column width n

#include "FloorBench.h"
#include "history/DemoHistory.h"
#include "history/HisManager.h"
#include "stats/DataFile.h"
#include "trend/Indicators.h"
#include "trend/TrendGeometry.h"
#include "trend/TrendPage.h"
#include "trend/TrendScene.h"

#ifdef CF_BENCH_PAINT
#include "trend/ui/TrendPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#endif

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

const cf::THisManager& history() {
    static cf::THisManager his = [] {
        cf::THisManager h(std::filesystem::temp_directory_path() / "cf-bench-trend-unused");
        cf::fillDemoHistory(h, 10000);
        return h;
    }();
    return his;
}

// A 1-star series of three digits: hits and misses alternate often, so the
// page is full of candles of both colours.
const cf::TDataFile& series() {
    static cf::TDataFile df = [] {
        cf::TDataFile d(history());
        d.BuildHmSeries(1, 3, {"035"});
        return d;
    }();
    return df;
}

void BM_CalcIndicators(benchmark::State& state) {
    const cf::TDataFile& df = series();
    cf::TIndicators ind;
    for (auto _ : state) {
        cf::CalcIndicators(df, ind);
        benchmark::DoNotOptimize(ind.RSI[1].data());
    }
    state.counters["records"] = df.RecordCount();
}
BENCHMARK(BM_CalcIndicators)->Arg(10000);

cf::TTrendPage pageFor(const cf::TGridLayout& layout, int unitWidth) {
    cf::TTrendPage page;
    page.drawWidth = layout.drawWidth;
    page.recordCount = series().RecordCount();
    page.hasData = true;
    page.AfterLoad();
    page.SetZoom(unitWidth);
    return page;
}

void BM_BuildTrendScene(benchmark::State& state, int width, int height, int unitWidth) {
    const cf::TDataFile& df = series();
    cf::TIndicators ind;
    cf::CalcIndicators(df, ind);
    const cf::TGridLayout layout = cf::LayoutGrid(width, height - cf::kTrendTopStrip);
    const cf::TTrendPage page = pageFor(layout, unitWidth);
    cf::TTrendScene scene;
    for (auto _ : state) {
        cf::BuildTrendScene(df, ind, page, layout, true, true, scene);
        benchmark::DoNotOptimize(scene.candle.fills.data());
    }
    state.counters["candles"] = static_cast<double>(scene.candle.candles.size());
}
BENCHMARK_CAPTURE(BM_BuildTrendScene, 1920x1000_w1, 1920, 1000, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BuildTrendScene, 1920x1000_w4, 1920, 1000, 4)->Unit(benchmark::kMicrosecond);

#ifdef CF_BENCH_PAINT
void ensureGuiApp() {
    static QGuiApplication* app = [] {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "bench_trend";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

void BM_PaintTrend(benchmark::State& state, int width, int height, int unitWidth) {
    ensureGuiApp();
    const cf::TDataFile& df = series();
    cf::TIndicators ind;
    cf::CalcIndicators(df, ind);
    const std::vector<float> overview = cf::OverviewValues(df);
    const QRect area(0, cf::kTrendTopStrip, width, height - cf::kTrendTopStrip);
    const cf::TTrendPage page = pageFor(cf::LayoutGrid(area.width(), area.height()), unitWidth);
    cf::TTrendPaintInput in;
    in.df = &df;
    in.ind = &ind;
    in.page = &page;
    QImage image(width, height, QImage::Format_RGB32);
    cf::TTrendScene scratch;
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(0, 0, width, cf::kTrendTopStrip, Qt::black);
        cf::PaintTrendArea(p, area, in, overview, &scratch);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK_CAPTURE(BM_PaintTrend, 1920x1000_w1, 1920, 1000, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PaintTrend, 1920x1000_w4, 1920, 1000, 4)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
