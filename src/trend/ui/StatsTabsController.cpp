#include "trend/ui/StatsTabsController.h"

#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"

#include <QLabel>
#include <QLayout>

namespace cf {

namespace {

QLabel* muted(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("role", QStringLiteral("muted"));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

TStatsTabsController::TStatsTabsController(IClientContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("statstabs"));
    for (int i = 0; i < 5; ++i) {
        QWidget* page = ctx.tabPage(i);
        // The history tab is the draw header's.
        if (!page || i == 2) continue;
        QLayout* pl = page->layout();
        if (i == 0 || i == 1) {
            auto* tip = new QLabel(page);
            tip->setObjectName(i == 0 ? QStringLiteral("txttip2") : QStringLiteral("txttip1"));
            tip->setWordWrap(true);
            pl->addWidget(tip);
            (i == 0 ? txttip2 : txttip1) = tip;
        }
        static_cast<QBoxLayout*>(pl)->addStretch();
        pl->addWidget(muted(QStringLiteral("暂无数据"), page));
        static_cast<QBoxLayout*>(pl)->addStretch();
    }
    applySettings();
    connect(&ctx.settings(), &TSettingsStore::saved, this, &TStatsTabsController::applySettings);
}

void TStatsTabsController::applySettings() {
    const TSettingsStore& s = m_ctx.settings();
    if (txttip1) txttip1->setVisible(!s.get(settings::keys::hidetip1));
    if (txttip2) txttip2->setVisible(!s.get(settings::keys::hidetip2));
}

}  // namespace cf
