#pragma once
// The statistics tabs of the main window ("遗漏", "概率", "历史", "跨度和值",
// "提醒"): their contents, and the tips under the omission and probability
// tabs that the user may hide ("hidetip2", "hidetip1").

#include <QObject>

class QLabel;

namespace cf {

class IClientContext;

class TStatsTabsController : public QObject {
    Q_OBJECT
public:
    explicit TStatsTabsController(IClientContext& ctx, QObject* parent = nullptr);

    QLabel* txttip1 = nullptr;  // under "概率"
    QLabel* txttip2 = nullptr;  // under "遗漏"

private:
    void applySettings();

    IClientContext& m_ctx;
};

}  // namespace cf
