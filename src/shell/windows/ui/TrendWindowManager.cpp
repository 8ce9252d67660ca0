#include "shell/windows/ui/TrendWindowManager.h"

#include "shell/ui/ClientContext.h"

#include <QWidget>

namespace cf {

TTrendWindowManager::TTrendWindowManager(IClientContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("windows"));
}

TTrendWindowManager::~TTrendWindowManager() {
    for (auto& w : SLWin) {
        if (w) {
            w->close();
            delete w.data();
        }
    }
    SLWin.clear();
}

}  // namespace cf
