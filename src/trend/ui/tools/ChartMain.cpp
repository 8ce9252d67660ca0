// chengfeng-chart: renders the drawing of a trend window (the area below
// its top strip: candles, moving averages, guide lines, oscillator and the
// overview line) for one series of a program directory's history to a PNG,
// without a display.

#include "cli/Cli.h"
#include "cli/SeriesArgs.h"
#include "history/HisManager.h"
#include "platform/FileIo.h"
#include "platform/ProgramDirectory.h"
#include "platform/Utf8.h"
#include "stats/DataFile.h"
#include "trend/Indicators.h"
#include "trend/TrendGeometry.h"
#include "trend/TrendPage.h"
#include "trend/TrendScene.h"
#include "trend/ui/TrendPainter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

using namespace cf;
using namespace cf::cli;

namespace {

const char* const kProgram = "chengfeng-chart";

// The drawing area of a trend window at its design size (614 x 678, less the
// 50-pixel top strip).
constexpr int kDefaultWidth = 614;
constexpr int kDefaultHeight = 678 - kTrendTopStrip;
constexpr int kMaxSide = 8192;

void printUsage(std::ostream& err) {
    err << "usage:\n  " << kProgram << " [--dir DIR] " << kSeriesOptions
        << "\n      [--width W] [--height H] [--unit-width 1|2|4|..|40] [--page-start N]"
           " [--no-avg] [--no-axis] [--scale 1|2] --out FILE.png\n"
           "  The picture is the drawing area of a trend window (below its top strip), W x H pixels"
           " (default 614 x 628), times the scale.\n";
}

struct ChartOptions {
    TSeriesRequest series;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    std::optional<int> unitWidth;
    std::optional<int> pageStart;
    bool showAvg = true;
    bool showAxis = true;
    int scale = 1;
    std::string out;
};

int takeInt(CliArgs& a, const std::string& name, int fallback) {
    const auto text = a.takeOption(name);
    return text ? parseIntOption(*text, name) : fallback;
}

ChartOptions takeOptions(CliArgs& a) {
    ChartOptions o;
    o.series = takeSeriesRequest(a);
    o.width = takeInt(a, "width", kDefaultWidth);
    o.height = takeInt(a, "height", kDefaultHeight);
    if (o.width < 1 || o.width > kMaxSide || o.height < 1 || o.height > kMaxSide)
        throw UsageError{"--width and --height must be 1 to " + std::to_string(kMaxSide)};
    if (const auto w = a.takeOption("unit-width")) {
        const int v = parseIntOption(*w, "unit-width");
        if (v != 1 && (v < 2 || v > TTrendPage::kMaxUnitWidth || v % 2 != 0))
            throw UsageError{"--unit-width must be 1 or an even number from 2 to 40"};
        o.unitWidth = v;
    }
    if (const auto s = a.takeOption("page-start")) o.pageStart = parseIntOption(*s, "page-start");
    o.showAvg = !a.takeFlag("no-avg");
    o.showAxis = !a.takeFlag("no-axis");
    o.scale = takeInt(a, "scale", 1);
    if (o.scale != 1 && o.scale != 2) throw UsageError{"--scale must be 1 or 2"};
    const auto out = a.takeOption("out");
    if (!out || out->empty()) throw UsageError{"--out FILE.png is missing"};
    o.out = *out;
    rejectLeftovers(a);
    return o;
}

int run(const std::vector<std::string>& argv) {
    CliArgs a;
    a.out = &std::cout;
    a.err = &std::cerr;
    a.words = argv;
    ChartOptions o;
    try {
        if (!a.words.empty() && (a.words.front() == "--help" || a.words.front() == "help")) {
            printUsage(std::cout);
            return kExitOk;
        }
        const auto dir = a.takeOption("dir");
        a.dir = dir ? pathFromUtf8(*dir) : defaultProgramDirectory();  // the client's
        o = takeOptions(a);
    } catch (const UsageError& e) {
        std::cerr << kProgram << ": " << e.message << "\n";
        printUsage(std::cerr);
        return kExitUsage;
    }

    THisManager his(a.dir);
    if (!loadSeriesHistory(a, his, kProgram)) return kExitFailure;
    TDataFile df(his);
    buildSeries(df, o.series);
    TIndicators ind;
    CalcIndicators(df, ind);

    // The window's state after a load, then the zoom and the scroll a user
    // would make; both clamp as they do in the window.
    TTrendPage page;
    page.drawWidth = LayoutGrid(o.width, o.height).drawWidth;
    page.recordCount = df.RecordCount();
    page.hasData = true;
    page.AfterLoad();
    if (o.unitWidth) page.SetZoom(*o.unitWidth);
    if (o.pageStart) page.ScrollTo(*o.pageStart);

    int qargc = 1;
    char name[] = "chengfeng-chart";
    char* qargv[] = {name, nullptr};
    QGuiApplication app(qargc, qargv);

    QImage image(o.width * o.scale, o.height * o.scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(o.scale);
    {
        QPainter p(&image);
        TTrendPaintInput in;
        in.df = &df;
        in.ind = &ind;
        in.page = &page;
        in.showAvgLines = o.showAvg;
        in.showAxisLines = o.showAxis;
        PaintTrendArea(p, QRect(0, 0, o.width, o.height), in, OverviewValues(df));
    }

    // The picture replaces the file only once it is written whole.
    QSaveFile file(QString::fromStdString(o.out));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        std::cerr << kProgram << ": cannot write " << o.out << ": " << file.errorString().toStdString() << "\n";
        return kExitFailure;
    }

    nlohmann::ordered_json j;
    j["out"] = o.out;
    j["width"] = image.width();
    j["height"] = image.height();
    j["records"] = df.RecordCount();
    j["unitWidth"] = page.FUnitWidth;
    j["drawsPerPage"] = page.DrawsPerPage();
    j["pageStart"] = page.FPageStart;
    std::cout << j.dump() << "\n";
    return kExitOk;
}

// The offscreen platform needs no runtime directory; Qt's warning about a
// missing one is noise on the tool's error output.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths:"))) return;
    std::cerr << qFormatLogMessage(type, context, message).toStdString() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(messageHandler);
    const std::vector<std::string> args = programArguments(argc, argv);
    try {
        return run(args);
    } catch (const StreamError& e) {
        std::cerr << kProgram << ": " << e.describe() << "\n";
        return kExitFailure;
    } catch (const std::exception& e) {
        std::cerr << kProgram << ": " << e.what() << "\n";
        return kExitFailure;
    }
}
