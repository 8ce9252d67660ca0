#pragma once
// Makes the draws while the service runs: at every draw time of the daily
// timetable, or in demo mode one every N seconds. Each new draw is stored
// and announced (the clients hear of it from the DrawWatcher, which pushes
// whatever the store gains).

#include "service/DrawSource.h"
#include "service/Store.h"

#include <QObject>
#include <QTimer>

namespace cf::service {

class DrawClock : public QObject {
    Q_OBJECT
public:
    // demoInterval 0: follow the timetable.
    DrawClock(Store& store, DrawGenerator& gen, int demoIntervalSecs, QObject* parent = nullptr);
    void start();
    void stop();

signals:
    void drawn(const QString& issue, const QString& number);

private:
    void armTimetable();
    void onTimetable();
    void onDemo();
    void make(const std::string& issue);

    Store& store_;
    DrawGenerator& gen_;
    int demoInterval_;
    QTimer timer_;
    std::int64_t target_ = 0;  // local seconds of the next timetable draw
};

}  // namespace cf::service
