/*
 * Writes each error to stderr, then passes it to a replaceable reporter or, when none is set,
 * queues it for message boxes shown one after another from the event loop. The reporter and the
 * queue are function-local statics.
 */
#include "shell/dialogs/ui/ErrorReport.h"

#include "platform/FileIo.h"
#include "shell/dialogs/ui/MsgBox.h"

#include <QCoreApplication>
#include <QQueue>
#include <QTimer>

#include <cstdio>

namespace cf {

namespace {

std::function<void(const QString&)>& reporterSlot() {
    static std::function<void(const QString&)> r;
    return r;
}

QQueue<QString>& pendingReports() {
    static QQueue<QString> q;
    return q;
}

bool g_showing = false;

// Shows the queued reports one after the other.
void drainReports() {
    // A call made while boxes are on screen returns at once. The running loop checks the queue
    // after each box, so it also shows reports queued meanwhile.
    if (g_showing) return;
    g_showing = true;
    while (!pendingReports().isEmpty()) {
        const QString text = pendingReports().dequeue();
        ShowSysMsg(text, QStringLiteral("乘风彩票趋势分析"), 3);
    }
    g_showing = false;
}

}  // namespace

QString describeException(const std::exception& e) {
    if (auto* se = dynamic_cast<const StreamError*>(&e)) return QString::fromStdString(se->describe());
    return QString::fromUtf8(e.what());
}

void setErrorReporter(std::function<void(const QString&)> reporter) {
    reporterSlot() = std::move(reporter);
}

void reportError(const QString& text) {
    std::fprintf(stderr, "chengfeng: %s\n", text.toUtf8().constData());
    if (reporterSlot()) {
        reporterSlot()(text);
        return;
    }
    // Without an application there is no event loop to show a box, so the text goes only to
    // stderr.
    if (!QCoreApplication::instance()) return;
    pendingReports().enqueue(text);
    // A queued call: the box appears once the current handler has returned.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { drainReports(); });
}

}  // namespace cf
