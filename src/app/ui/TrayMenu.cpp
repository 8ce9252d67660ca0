/*
 * Makes the tray menu at construction but the icon only in install(), and relays each choice as a
 * signal. Whether a notification area exists is asked through one process-wide probe that tests
 * can replace.
 */
#include "app/ui/TrayMenu.h"

#include "shell/dialogs/ui/MenuItems.h"
#include "shell/dialogs/ui/Skin.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace cf {

namespace {
// This function-local static is one probe shared by all instances; while it is empty, available()
// asks the desktop.
std::function<bool()>& probe() {
    static std::function<bool()> p;
    return p;
}
}  // namespace

bool TTrayMenu::available() {
    return probe() ? probe()() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TTrayMenu::setAvailabilityProbe(std::function<bool()> p) {
    probe() = std::move(p);
}

TTrayMenu::TTrayMenu(QWidget* parent, const QString& toolTip) : QObject(parent), m_toolTip(toolTip) {
    setObjectName(QStringLiteral("traymenu"));
    // The menu's parent is the window, not this object, so the window's destruction frees it.
    popsys = new QMenu(parent);
    popsys->setObjectName(QStringLiteral("popsys"));
    auto add = [this](const char* name, const QString& text) { return addNamedAction(popsys, name, text); };
    QAction* n1 = add("N1", QStringLiteral("显示界面"));
    QAction* n9 = add("N9", QStringLiteral("号码过滤"));
    QAction* n10 = add("N10", QStringLiteral("刷新历史记录"));
    popsys->addSeparator()->setObjectName(QStringLiteral("N2"));
    QAction* n3 = add("N3", QStringLiteral("退出"));
    connect(n1, &QAction::triggered, this, &TTrayMenu::showRequested);
    connect(n9, &QAction::triggered, this, &TTrayMenu::filterRequested);
    connect(n10, &QAction::triggered, this, &TTrayMenu::historyRefreshRequested);
    connect(n3, &QAction::triggered, this, &TTrayMenu::exitRequested);
}

void TTrayMenu::install() {
    // The early return makes repeated calls add a single icon, and without a notification area the
    // icon stays null.
    if (TrayIcon1 || !available()) return;
    TrayIcon1 = new QSystemTrayIcon(skinIcon(QStringLiteral("logo"), QSize(32, 32)), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setContextMenu(popsys);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // A single click or a double click shows the window; any other activation reason is
        // ignored here.
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) emit showRequested();
    });
    TrayIcon1->setToolTip(m_toolTip);
    TrayIcon1->show();
}

}  // namespace cf
