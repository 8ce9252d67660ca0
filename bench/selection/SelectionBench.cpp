// The selection's number lists, and a query from the button to the filled
// window.
//   BM_Query/5star_group_all     a 5-star group of all ten digits: 100000 numbers (target: 5 ms)
//   BM_Query/5star_direct_all    the same numbers as a direct pick of ten digits per row
//   BM_ParseOwnPick/100000       an own-pick text of 100000 five-digit numbers
// With the client's windows (CF_BENCH_GUI):
//   BM_OwnPickPaste/100000       "粘贴号码" with 100000 numbers on the clipboard (target: 20 ms): the list
//                                filled, laid out and painted (the window is busy this long)
//   BM_QueryToWindow/5star_100000  "查询趋势" with 100000 numbers: the list, the window's
//                                series over 12000 draws, its picture painted and both
//                                statistics tabs filled, without the event loop (target: 60 ms)

#include "selection/NumberLists.h"

#include <benchmark/benchmark.h>

#ifdef CF_BENCH_GUI
#include "history/DemoHistory.h"
#include "history/HisManager.h"
#include "selection/ui/QueriesController.h"
#include "selection/ui/SelectionPanels.h"
#include "app/ui/ClientFeatures.h"
#include "app/ui/MainWindow.h"
#include "shell/windows/ui/TrendWindowManager.h"
#include "trend/ui/TrendWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>
#include <random>
#endif

namespace {

const char* const kAll = "0123456789";

void BM_Query(benchmark::State& state, bool group) {
    std::size_t n = 0;
    for (auto _ : state) {
        const std::vector<std::string> list =
            group ? cf::ExpandGroup(5, kAll) : cf::ExpandDirect({kAll, kAll, kAll, kAll, kAll});
        n = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["numbers"] = double(n);
}
BENCHMARK_CAPTURE(BM_Query, 5star_group_all, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Query, 5star_direct_all, false)->Unit(benchmark::kMillisecond);

void BM_ParseOwnPick(benchmark::State& state) {
    const std::string text = cf::JoinNumbers(cf::ExpandGroup(5, kAll));
    for (auto _ : state) {
        const std::vector<std::string> list = cf::ParseOwnPick(5, text);
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_ParseOwnPick)->Name("BM_ParseOwnPick/100000")->Unit(benchmark::kMillisecond);

#ifdef CF_BENCH_GUI

// A client in a directory of its own with 12000 demo draws.
struct Client {
    Client() {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("cf-bench-selection-" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        {
            cf::THisManager his(dir);
            cf::fillDemoHistory(his, 12000, 5);
            his.Save();
        }
        w = std::make_unique<cf::Tfmshmain>(dir);
        w->setQuitFunction([] {});
        w->setFeatures(cf::createClientFeatures(*w));
        w->resize(1280, 900);
        w->show();
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        queries = w->features()->findChild<cf::TQueriesController*>();
        queries->setLoggedIn(true);
    }
    ~Client() {
        w.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
    std::unique_ptr<cf::Tfmshmain> w;
    cf::TQueriesController* queries = nullptr;
};

void BM_OwnPickPaste(benchmark::State& state) {
    Client c;
    cf::TSelectionPanels* s = c.queries->panels();
    s->setStarCount(5);
    cf::TPickPanel* p = s->panel(5);
    p->setMode(cf::TPickMode::Own);
    QApplication::clipboard()->setText(QString::fromStdString(cf::JoinNumbers(cf::ExpandGroup(5, kAll))));
    QImage image(p->memo->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        p->memo->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        p->btnpaste->click();
        QCoreApplication::processEvents();
        p->memo->render(&image);
    }
}
BENCHMARK(BM_OwnPickPaste)->Name("BM_OwnPickPaste/100000")->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_QueryToWindow(benchmark::State& state) {
    Client c;
    cf::TSelectionPanels* s = c.queries->panels();
    s->setStarCount(5);
    cf::TPickPanel* p = s->panel(5);
    p->setMode(cf::TPickMode::Group);
    p->row(0)->setDigits(QString::fromLatin1(kAll));
    QCoreApplication::processEvents();
    cf::TfrmMain2* target = c.w->features()->findChild<cf::TTrendWindowManager*>()->GetTargetWin();
    QImage image(target->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        p->btnse->click();
        target->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    if (target->PagePara.data.size() != 100000) state.SkipWithError("the query did not reach the window");
    state.counters["width"] = target->width();
    state.counters["height"] = target->height();
}
BENCHMARK(BM_QueryToWindow)->Name("BM_QueryToWindow/5star_100000")->Unit(benchmark::kMillisecond)->Iterations(20);

#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef CF_BENCH_GUI
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
