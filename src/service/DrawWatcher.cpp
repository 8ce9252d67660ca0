#include "service/DrawWatcher.h"

#include "history/DrawRecord.h"
#include "service/DrawSource.h"

#include <QSocketNotifier>

#include <cstdio>

namespace cf::service {

DrawWatcher::DrawWatcher(Store& store, int pollMs, QObject* parent) : QObject(parent), store_(store), poll_(this) {
    poll_.setInterval(pollMs);
    connect(&poll_, &QTimer::timeout, this, &DrawWatcher::check);
    // Throws StoreError: a service that cannot read its store does not start.
    if (const auto newest = store_.newestDraw()) last_ = issueKey(newest->issue);
}

void DrawWatcher::start() {
    poll_.start();
    check();
}

void DrawWatcher::listen(int fd) {
    delete notes_;
    notes_ = nullptr;
    if (fd < 0) return;
    notes_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notes_, &QSocketNotifier::activated, this, [this] {
        if (store_.takeChanges()) check();
    });
}

void DrawWatcher::check() {
    // After a failure the store is left alone for a while.
    const std::int64_t now = utcNowSeconds();
    if (now < resumeAt_) return;
    try {
        // A database connection made again has a socket of its own.
        const int fd = store_.changeSocket();
        if (!notes_ || static_cast<int>(notes_->socket()) != fd || !notes_->isEnabled()) listen(fd);
        for (const Draw& d : store_.drawsAfter(last_)) {
            last_ = issueKey(d.issue);
            std::fprintf(stderr, "chengfeng-service: draw %s,%s\n", d.issue.c_str(), d.number.c_str());
            emit drawn(QString::fromStdString(d.issue), QString::fromStdString(d.number));
        }
    } catch (const StoreError& e) {
        // The socket of a lost connection would report it without end.
        if (notes_) notes_->setEnabled(false);
        resumeAt_ = now + 2;
        // Said once in a while, not at every try.
        if (now - lastNote_ >= 30) {
            lastNote_ = now;
            std::fprintf(stderr, "chengfeng-service: cannot look for new draws: %s\n", e.what());
        }
    }
}

}  // namespace cf::service
