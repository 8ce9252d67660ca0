#pragma once
// The clock feature: the draw countdown (`tmrjs`, 1000 ms, started by a new
// draw) and the scheduled shutdown (`tmrtask`, 3000 ms, running from the
// start).

#include <QObject>

class QTimer;

namespace cf {

class IClientContext;

class TClockController : public QObject {
    Q_OBJECT
public:
    explicit TClockController(IClientContext& ctx, QObject* parent = nullptr);

    QTimer* tmrtask;
    QTimer* tmrjs;

private:
    IClientContext& m_ctx;
};

}  // namespace cf
