#include "service/DrawWatcher.h"

#include "history/DrawRecord.h"
#include "service/DrawSource.h"

#include <QSocketNotifier>

#include <cstdio>

namespace cf::service {

DrawWatcher::DrawWatcher(Store& store, int pollMs, QObject* parent) : QObject(parent), store_(store), poll_(this) {
    poll_.setInterval(pollMs);
    connect(&poll_, &QTimer::timeout, this, &DrawWatcher::check);
    if (const auto newest = store_.newestDraw()) last_ = issueKey(newest->issue);
}

void DrawWatcher::start() {
    listen();
    poll_.start();
}

void DrawWatcher::listen() {
    delete notes_;
    notes_ = nullptr;
    const int fd = store_.changeSocket();
    if (fd < 0) return;
    notes_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notes_, &QSocketNotifier::activated, this, [this] {
        if (store_.takeChanges()) check();
    });
}

void DrawWatcher::check() {
    try {
        // A database connection made again has a socket of its own.
        if (store_.changeSocket() != (notes_ ? static_cast<int>(notes_->socket()) : -1)) listen();
        for (const Draw& d : store_.drawsAfter(last_)) {
            last_ = issueKey(d.issue);
            std::fprintf(stderr, "chengfeng-service: draw %s,%s\n", d.issue.c_str(), d.number.c_str());
            emit drawn(QString::fromStdString(d.issue), QString::fromStdString(d.number));
        }
    } catch (const StoreError& e) {
        // Said once in a while, not a few times a second.
        const std::int64_t now = utcNowSeconds();
        if (now - lastNote_ >= 10) {
            lastNote_ = now;
            std::fprintf(stderr, "chengfeng-service: cannot look for new draws: %s\n", e.what());
        }
    }
}

}  // namespace cf::service
