#pragma once
// The notification-area icon `TrayIcon1` and its menu `popsys`: 显示界面,
// 号码过滤, 刷新历史记录, 退出. It only reports; the main window wires the items.
// Without a notification area (some desktops, headless runs) the menu exists
// and the icon does not; a hidden window then comes back by starting the
// program again.

#include <QObject>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace cf {

class TTrayMenu : public QObject {
    Q_OBJECT
public:
    // parent: the main window (parent of the menu).
    explicit TTrayMenu(QWidget* parent, const QString& toolTip);

    QMenu* menu() const { return popsys; }
    QSystemTrayIcon* icon() const { return TrayIcon1; }

signals:
    void showRequested();
    void filterRequested();
    void historyRefreshRequested();
    void exitRequested();

private:
    QMenu* popsys;
    QSystemTrayIcon* TrayIcon1 = nullptr;
};

}  // namespace cf
