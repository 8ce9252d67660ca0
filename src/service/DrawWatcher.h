#pragma once
// Every draw that appears in the store, whoever stored it (the draw clock,
// a draw source, `chengfeng-service draw add` in another process, another
// instance on the same database), is announced once, in issue order, to be
// pushed to the clients. The watcher starts after the newest draw held when
// it is made: what was stored before is the clients' to fetch as history.
//
// It looks at the store a few times a second, and at once when told that
// something was stored (check) or, on a database that sends notifications
// of new draws, when one comes.

#include "service/Store.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

class QSocketNotifier;

namespace cf::service {

class DrawWatcher : public QObject {
    Q_OBJECT
public:
    DrawWatcher(Store& store, int pollMs = 200, QObject* parent = nullptr);
    void start();

public slots:
    // Announces the draws stored after the last one announced.
    void check();

signals:
    void drawn(const QString& issue, const QString& number);

private:
    void listen(int fd);

    Store& store_;
    QTimer poll_;
    QSocketNotifier* notes_ = nullptr;
    std::int64_t last_ = -1;  // issue key of the last draw announced
    std::int64_t lastNote_ = 0;
    std::int64_t resumeAt_ = 0;  // UTC seconds: no look before then
};

}  // namespace cf::service
