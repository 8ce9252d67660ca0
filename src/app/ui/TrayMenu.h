#pragma once
// The notification-area icon `TrayIcon1` and its menu `popsys`: 显示界面,
// 号码过滤, 刷新历史记录, 退出. It only reports; the main window wires the items.
// A click on the icon (the norm on Linux desktops) or a double click shows
// the window. Without a notification area (some desktops, headless runs) the
// menu exists and the icon does not; the main window then minimises instead
// of hiding (see available()).

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace cf {

class TTrayMenu : public QObject {
    Q_OBJECT
public:
    // parent: the main window (parent of the menu).
    explicit TTrayMenu(QWidget* parent, const QString& toolTip);

    // Whether the desktop has a notification area now (it can come and go
    // while the program runs).
    static bool available();
    // Replaces the desktop's answer (tests fake a tray present or absent);
    // an empty function restores it.
    static void setAvailabilityProbe(std::function<bool()> probe);

    // Puts the icon in the notification area if there is one and it is not
    // there yet: once the main window has been painted (asking the desktop
    // for its notification area takes a round trip the window need not
    // wait for), and before the window hides in it.
    void install();

    QMenu* menu() const { return popsys; }
    // Null until install() found a notification area.
    QSystemTrayIcon* icon() const { return TrayIcon1; }

signals:
    void showRequested();
    void filterRequested();
    void historyRefreshRequested();
    void exitRequested();

private:
    QMenu* popsys;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QString m_toolTip;
};

}  // namespace cf
