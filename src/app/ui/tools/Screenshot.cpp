// Saves a PNG of what an X display shows once a window has appeared on it
// and settled (a clock ticking in it does not count as a change): the whole
// screen is grabbed and cut to the area that differs from the empty (black)
// root window. Used by the demo under Xvfb.
//
//   chengfeng-screenshot --out FILE [--timeout SECONDS] [--settle MS]

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>

namespace {

QRect contentBounds(const QImage& img) {
    const QRgb bg = img.pixel(0, 0);
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            if (line[x] != bg) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
        }
    }
    if (r < 0) return {};
    return QRect(QPoint(l, t), QPoint(r, b));
}

// Whether two grabs show the same settled window: the same size and at
// most a few pixels apart (a clock ticking in it, a caret), so that a window
// with a running countdown still counts as drawn.
bool nearlySame(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size()) return false;
    const qint64 allowed = qint64(a.width()) * a.height() / 100;
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (la[x] != lb[x] && ++differ > allowed) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({"out", "PNG file to write.", "file"});
    p.addOption({"timeout", "Seconds to wait for a window (default 20).", "seconds", "20"});
    p.addOption({"settle", "Milliseconds the picture must stay unchanged but for at most 1 % of its pixels (default 1500).",
                 "ms", "1500"});
    p.addOption({"min-width", "Smallest window width that counts (default 400).", "px", "400"});
    p.process(app);
    const QString out = p.value("out");
    if (out.isEmpty()) {
        std::fprintf(stderr, "chengfeng-screenshot: --out is required\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "chengfeng-screenshot: no screen\n");
        return 1;
    }
    const int timeoutMs = p.value("timeout").toInt() * 1000;
    const int settleMs = p.value("settle").toInt();
    const int minWidth = p.value("min-width").toInt();

    QElapsedTimer clock;
    clock.start();
    QImage last;
    QElapsedTimer stable;
    while (clock.elapsed() < timeoutMs) {
        const QImage img = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        const QRect box = contentBounds(img);
        if (box.width() >= minWidth) {
            const QImage cut = img.copy(box);
            if (nearlySame(cut, last)) {
                if (stable.elapsed() >= settleMs) {
                    if (!cut.save(out, "PNG")) {
                        std::fprintf(stderr, "chengfeng-screenshot: cannot write %s\n", qPrintable(out));
                        return 1;
                    }
                    std::printf("%s\n", qPrintable(out));
                    return 0;
                }
            } else {
                stable.start();
            }
            last = cut;
        }
        QThread::msleep(200);
    }
    std::fprintf(stderr, "chengfeng-screenshot: no window appeared within the time-out\n");
    return 1;
}
