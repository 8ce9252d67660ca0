// Trend windows after a new draw.
//   BM_RefreshAllWin/20   a new draw with 20 open windows of 5-star selections of all 100000
//                         numbers: each window rebuilds its series and indicators, and the
//                         visible one repaints (into an image of its size, 1920 x 1000)

#include "history/DemoHistory.h"
#include "history/HisManager.h"
#include "history/Timetable.h"
#include "trend/ui/TrendWindow.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// What to time of a refresh.
enum Part { kAll, kRebuildOnly, kPaintOnly };

// Builds a fresh demo history and the requested number of windows outside the timed loop. Each
// iteration then appends one new draw with timing paused and times only the part chosen by `part`.
void refresh(benchmark::State& state, Part part) {
    const int windows = static_cast<int>(state.range(0));
    cf::THisManager his(std::filesystem::temp_directory_path() / "cf-bench-windows-unused");
    cf::fillDemoHistory(his, 12000, 5);

    std::vector<std::string> all;
    all.reserve(100000);
    // Eight bytes hold five zero-padded digits plus the terminator; for example, 42 becomes
    // "00042".
    char buf[8];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(buf, sizeof buf, "%05d", i);
        all.emplace_back(buf);
    }
    cf::TTrendSwitches switches;
    std::vector<std::unique_ptr<cf::TfrmMain2>> open;
    for (int i = 0; i < windows; ++i) {
        auto w = std::make_unique<cf::TfrmMain2>(his, switches);
        w->resize(1920, 1000);
        w->SetShowData(5, 0, all, false);
        open.push_back(std::move(w));
    }
    QImage image(1920, 1000, QImage::Format_ARGB32_Premultiplied);
    // The issue of the newest draw is advanced by nextIssue on every iteration, so each appended
    // draw gets a new issue.
    std::string issue(his.getLast()->issue());
    for (auto _ : state) {
        state.PauseTiming();
        issue = cf::nextIssue(issue);
        his.MoveLast();
        his.addHis(issue, cf::demoNumber(5, issue));
        // In paint-only mode the windows still rebuild, but while timing is paused, so the render
        // below draws current data and only the painting is measured.
        if (part == kPaintOnly)
            for (auto& w : open) w->RefData();
        state.ResumeTiming();
        if (part != kPaintOnly)
            for (auto& w : open) w->RefData();
        // Only the last window is rendered, into the image of the same 1920 x 1000 size.
        if (part != kRebuildOnly) open.back()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_RefreshAllWin(benchmark::State& state) {
    refresh(state, kAll);
}
void BM_RefreshAllWin_RebuildOnly(benchmark::State& state) {
    refresh(state, kRebuildOnly);
}
void BM_RefreshAllWin_PaintOnly(benchmark::State& state) {
    refresh(state, kPaintOnly);
}
// The fixed count of 30 iterations means each run appends exactly 30 draws to its own 12000-draw
// history.
BENCHMARK(BM_RefreshAllWin)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_RefreshAllWin_RebuildOnly)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_RefreshAllWin_PaintOnly)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set before QApplication is built, so the windows can be created
    // and rendered without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
