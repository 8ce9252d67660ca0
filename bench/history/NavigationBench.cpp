// Stepping through a history of 1,000,000 draws in the draw header.
//   BM_HeaderStepCore/1000000   the offset arithmetic, the record and the repeat markers of one step
//   BM_HeaderButton/1000000     one press of "上一期" in the main window (the newest again after the oldest)
//   BM_HeaderWalkAll/1000000    "上一期" pressed 999,999 times: from the newest to the oldest, then
//                               "最新期数" once
// Each step reads one record where it lies; nothing is copied per step.
// The window is not shown, so a press costs what the header does, not a repaint.

#include "history/DemoHistory.h"
#include "history/DrawNavigation.h"
#include "history/HisManager.h"

#ifdef CF_BENCH_GUI
#include "history/ui/DrawHeaderController.h"
#include "app/ui/ClientFeatures.h"
#include "app/ui/MainWindow.h"

#include <QApplication>
#include <QToolButton>
#endif

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kDraws = 1000000;

// A program directory holding a history of kDraws draws, made once.
const std::filesystem::path& bigDir() {
    static const std::filesystem::path dir = [] {
        const auto d = std::filesystem::temp_directory_path() / "cf-bench-navigation";
        std::filesystem::create_directories(d);
        cf::THisManager his(d);
        his.LoadHis();
        if (his.getCount() != kDraws) {
            cf::THisManager fresh(d);
            cf::fillDemoHistory(fresh, kDraws, 1);
            fresh.Save();
        }
        return d;
    }();
    return dir;
}

void BM_HeaderStepCore(benchmark::State& state) {
    cf::THisManager his(bigDir());
    his.LoadHis();
    const int count = his.getCount();
    int offset = 0;
    std::string_view shown = his.getLast()->number();
    for (auto _ : state) {
        offset = cf::stepHeaderOffset(offset, offset == count - 1 ? cf::HeaderStep::Newest : cf::HeaderStep::Older,
                                      count);
        const cf::TDrawRec* r = his.getRec(cf::headerRecordIndex(offset, count));
        benchmark::DoNotOptimize(cf::repeatMarkers(shown, r->number()));
        shown = r->number();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeaderStepCore)->Arg(kDraws);

#ifdef CF_BENCH_GUI

struct Client {
    std::unique_ptr<cf::Tfmshmain> window;
    cf::TDrawHeaderController* header = nullptr;
    QToolButton* older = nullptr;
    QToolButton* newest = nullptr;
};

Client& client() {
    static Client c = [] {
        if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "bench_navigation";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        Client made;
        made.window = std::make_unique<cf::Tfmshmain>(bigDir());
        made.window->setQuitFunction([] {});
        made.window->setFeatures(cf::createClientFeatures(*made.window));
        made.header = made.window->features()->findChild<cf::TDrawHeaderController*>();
        made.older = made.header->btnspre;
        made.newest = made.header->btncurqs;
        made.header->ShowLatest();
        return made;
    }();
    return c;
}

void BM_HeaderButton(benchmark::State& state) {
    Client& c = client();
    const int oldest = c.window->his().getCount() - 1;
    c.newest->click();
    for (auto _ : state) {
        if (c.header->ihisindex == oldest)
            c.newest->click();
        else
            c.older->click();
    }
    QCoreApplication::processEvents();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeaderButton)->Arg(kDraws);

void BM_HeaderWalkAll(benchmark::State& state) {
    Client& c = client();
    const int count = c.window->his().getCount();
    for (auto _ : state) {
        c.newest->click();
        for (int i = 1; i < count; ++i) {
            c.older->click();
            // What the event loop would do between presses, now and then.
            if ((i & 0xFFF) == 0) QCoreApplication::processEvents();
        }
        if (c.header->ihisindex != count - 1) state.SkipWithError("the oldest draw was not reached");
    }
    state.SetItemsProcessed(state.iterations() * (count - 1));
}
BENCHMARK(BM_HeaderWalkAll)->Arg(kDraws)->Unit(benchmark::kMillisecond)->Iterations(2);

#endif

}  // namespace
