// The client's start, in process and offscreen:
//   BM_StartClient/<draws>   the application object, the skin, the main window
//                            with every feature, the first show and the first
//                            paint, over a history of 0 or 500000 draws; what
//                            the window does once painted, and tearing it all
//                            down, run outside the timing.
// scripts/measure-start.sh measures the real program against a minimal Qt
// window under Xvfb.

#include "app/ui/Application.h"
#include "app/ui/ClientFeatures.h"
#include "app/ui/MainWindow.h"
#include "history/DemoHistory.h"
#include "history/HisManager.h"
#include "shell/dialogs/ui/Skin.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

namespace {

int g_argc = 1;
char g_arg0[] = "bench_app";
char* g_argv[] = {g_arg0, nullptr};

std::filesystem::path programDir(int draws) {
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("cf-bench-start-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    if (draws > 0) {
        cf::THisManager his(dir);
        cf::fillDemoHistory(his, draws, 3);
        his.Save();
    }
    return dir;
}

void BM_StartClient(benchmark::State& state) {
    const auto dir = programDir(int(state.range(0)));
    for (auto _ : state) {
        auto app = std::make_unique<cf::TApplication>(g_argc, g_argv);
        cf::applySkin(*app);
        cf::installQtTranslations(*app);
        auto w = std::make_unique<cf::Tfmshmain>(dir);
        w->setQuitFunction([] {});
        w->setFeatures(cf::createClientFeatures(*w));
        w->show();
        // The first paint of the whole window.
        QImage frame(w->size(), QImage::Format_ARGB32_Premultiplied);
        w->render(&frame);
        benchmark::DoNotOptimize(frame.bits());
        state.PauseTiming();
        // What follows the first paint (the tray icon, the pages not shown)
        // is not the start the user waits for.
        QCoreApplication::processEvents();
        w.reset();
        app.reset();
        state.ResumeTiming();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_StartClient)->Arg(0)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
