/*
 * Connects the filter window to the client. The constructor makes the tool-bar button and connects
 * its click to ShowFilterWin, which creates the window on first use. The window's tip requests are
 * passed to the context, and its trend request is re-emitted as this controller's signal. The
 * button is deleted here only if no caller gave it a parent.
 */
#include "filter/ui/FilterController.h"

#include "filter/ui/FilterWindow.h"
#include "shell/dialogs/ui/Skin.h"
#include "shell/ui/ClientContext.h"

#include <QToolButton>

namespace cf {

TFilterController::TFilterController(IClientContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("filter"));
    BitmapButton2 = new QToolButton;
    BitmapButton2->setObjectName(QStringLiteral("BitmapButton2"));
    BitmapButton2->setIcon(skinIcon(QStringLiteral("filter")));
    BitmapButton2->setIconSize(QSize(16, 16));
    BitmapButton2->setToolTip(QStringLiteral("号码过滤"));
    BitmapButton2->setAutoRaise(true);
    BitmapButton2->setFocusPolicy(Qt::NoFocus);
    BitmapButton2->setCursor(Qt::PointingHandCursor);
    connect(BitmapButton2, &QToolButton::clicked, this, &TFilterController::ShowFilterWin);
}

TFilterController::~TFilterController() {
    // A button nobody placed is still this controller's.
    if (BitmapButton2 && !BitmapButton2->parent()) delete BitmapButton2;
}

void TFilterController::ShowFilterWin() {
    if (!m_window) {
        m_window = std::make_unique<Tfmsh>();
        connect(m_window.get(), &Tfmsh::tipRequested, this, [this](const QString& t, int ms) { m_ctx.showTip(t, ms); });
        connect(m_window.get(), &Tfmsh::viewTrendRequested, this, &TFilterController::viewTrendRequested);
        m_window->centreOnOwner(m_ctx.mainWidget());
    }
    // Clears only the minimised bit, so a maximised window comes back maximised.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

}  // namespace cf
