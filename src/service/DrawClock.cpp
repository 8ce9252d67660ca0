/*
 * Turns timer ticks into stored draws. In demo mode a repeating timer calls onDemo, which takes
 * the next issue from the newest stored draw. Otherwise a single-shot timer is re-armed towards
 * target_ until that time is reached; onTimetable then makes the draw for that slot and aims at
 * the next one. make gets the number from the generator, stores it, and announces only draws the
 * store newly added; a store error is logged, not thrown.
 */
#include "service/DrawClock.h"

#include "history/Timetable.h"

#include <algorithm>
#include <cstdio>

namespace cf::service {

DrawClock::DrawClock(Store& store, DrawGenerator& gen, int demoIntervalSecs, QObject* parent)
    : QObject(parent), store_(store), gen_(gen), demoInterval_(demoIntervalSecs) {
    timer_.setTimerType(Qt::PreciseTimer);
    if (demoInterval_ > 0) {
        timer_.setInterval(demoInterval_ * 1000);
        connect(&timer_, &QTimer::timeout, this, &DrawClock::onDemo);
    } else {
        // Single-shot, because armTimetable restarts it with a new wait after each timeout.
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &DrawClock::onTimetable);
    }
}

void DrawClock::start() {
    if (demoInterval_ > 0)
        timer_.start();
    else {
        target_ = nextSlot(localNowSeconds());
        armTimetable();
    }
}

void DrawClock::stop() {
    timer_.stop();
}

void DrawClock::armTimetable() {
    const std::int64_t wait = target_ - localNowSeconds();
    // Long waits are cut into pieces so that a changed clock is noticed.
    const std::int64_t ms = std::clamp<std::int64_t>(wait * 1000, 0, 60 * 1000);
    // A target 150 s away fires after 60, 60 and then 30 s; a target already past gives 0 and
    // fires at once.
    timer_.start(static_cast<int>(ms));
}

void DrawClock::onTimetable() {
    const std::int64_t now = localNowSeconds();
    // An early wake-up, after a cut wait or a clock change, only re-arms.
    if (now < target_) {
        armTimetable();
        return;
    }
    make(issueAt(target_));
    target_ = nextSlot(now);
    armTimetable();
}

void DrawClock::onDemo() {
    const auto newest = store_.newestDraw();
    make(nextDemoIssue(newest ? newest->issue : std::string(), localNowSeconds()));
}

void DrawClock::make(const std::string& issue) {
    try {
        const std::string number = gen_.numberFor(issue);
        if (!store_.addDraw(issue, number)) return;  // already held (imported)
        emit drawn(QString::fromStdString(issue), QString::fromStdString(number));
    } catch (const StoreError& e) {
        std::fprintf(stderr, "chengfeng-service: draw %s not stored: %s\n", issue.c_str(), e.what());
    }
}

}  // namespace cf::service
