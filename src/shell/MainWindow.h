#pragma once
// The main window: the only long-lived window and the owner of the shared
// objects (settings store, history store, and, as their features come, the
// sound player, the reminder settings, the trend windows and the data-service
// worker). Borderless and skinned; closing it hides it in the tray, a
// confirmed exit ends the program.
//
// Regions, from the top: the title strip `topbox` (caption, buttons, the draw
// header place `laydraw` and the user panel place `layuser`); the left column
// `mainright` (selection panel place `laysel` and the tab control `tvgl`); the
// play area `rectplay` with `pnlplay`, the parent of embedded trend windows;
// the status strip `laystatus`.
//
// Features that live elsewhere are reached through the signals below; a
// button whose feature is not connected yet says so instead of doing nothing.

#include "shell/Fmbase.h"
#include "shell/Messages.h"

#include <QPointer>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace cf {

class THisManager;
class TMyPara;

class Tfmshmain : public TFmbase {
    Q_OBJECT
public:
    // programDir: the directory of the settings and history files.
    explicit Tfmshmain(std::filesystem::path programDir, QWidget* parent = nullptr);
    ~Tfmshmain() override;

    // The main window of the program (nullptr before it exists).
    static Tfmshmain* instance();

    // --- Operations used by other windows ---------------------------------
    // Show operation: visible, in front, not minimised, not top-most; clears
    // bclose and closes the notice pop-up.
    void ShowInstance();
    // "服务连接中" (green) or "服务未连接" (red) in the status strip.
    void SetServiceState(bool connected);
    // Tray "退出": asks, and ends the program unless cancelled.
    void ExitWithConfirm();
    // Tray "刷新历史记录": cuts the history back to 20190211001 and asks the
    // data service for the draws after it.
    void RefreshHistory();
    // The session ends (log-off or shutdown): hides the window and ends the
    // program a second later.
    void SessionEnding();
    void ToggleMaximise();
    void ToggleTop();
    void ToggleSound();
    // A tick of the refresh cooldown (tmrref).
    void tmrrefTimer();

    // Handler of a custom message (WM_NETDATA, WM_USERINFO, ...), run on the
    // main thread when a TMsgEvent of that number reaches the window.
    void setMessageHandler(int number, std::function<void(TMsgEvent&)> handler);

    // What ends the program after the window has closed for good (the event
    // loop's exit by default).
    void setQuitFunction(std::function<void()> quit) { m_quit = std::move(quit); }

    // --- Shared objects -----------------------------------------------------
    TMyPara& para() { return *objmypara; }
    THisManager& his() { return *m_his; }
    const std::filesystem::path& programDir() const { return m_programDir; }

    // --- Regions filled by the features -------------------------------------
    QWidget* drawHeaderPlace() const { return laydraw; }
    QWidget* userPanelPlace() const { return layuser; }
    QWidget* selectionPlace() const { return laysel; }
    QTabWidget* tabs() const { return tvgl; }
    QWidget* playArea() const { return rectplay; }
    QWidget* playPanel() const { return pnlplay; }
    QMenu* trayMenu() const { return popsys; }
    QSystemTrayIcon* trayIcon() const { return TrayIcon1; }
    // Shows the newest draw in the draw-header place (until the issue
    // navigation takes that place over).
    void refreshDrawHeader();

    // --- State read by the features -----------------------------------------
    bool bclose = false;
    bool bPlaySound = true;
    bool bShowPJ = true;
    bool bShowZb = true;
    bool closeupdate = false;
    bool bautotx = false;   // reminder switch "autotx"
    bool btxsound = false;  // reminder sound "txsound"
    int itxdm = 5;
    int itxcs = 10;
    bool bhidetip1 = false;
    bool bhidetip2 = false;
    bool bForce = false;
    int iMaxWinCount = 0;
    int ihisindex = 0;
    // The open trend windows.
    std::vector<QPointer<QWidget>> SLWin;

    QTimer* tmrtask;
    QTimer* tmrjs;
    QTimer* tmrref;
    QTimer* tmrtx;
    QTimer* tmrlogin;
    int tmrrefTag = 0;
    int btntopTag = 0;
    int btnsoundTag = 0;
    int maxbtnTag = 0;

signals:
    // Options dialog, on the given page ("参数设置", "菜单").
    void optionsRequested(int page);
    // The number-filter window (tray "号码过滤").
    void filterRequested();
    // Ask the data service for every draw after the issue key.
    void historyRequested(qint32 issueKey);
    // Refresh the logged-in user's information ("刷新" of the user panel).
    void userRefreshRequested();
    // The maker's support chat ("意见建议") and update page ("检测更新").
    void supportRequested();
    void updatePageRequested();
    // Close the notice pop-up if one is open (on show and on activation).
    void noticeCloseRequested();
    // The window was shown or resized: lay out the panels.
    void panelsLayoutRequested();
    // The history changed outside the feed (refresh): views reload.
    void historyChanged();
    // A character key was pressed anywhere in this window (seen before the
    // control with the focus gets it); the active trend window takes it.
    void characterKey(const QString& text);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void titleDoubleClicked() override;

private:
    void buildTitleStrip(QVBoxLayout* root);
    void buildBody(QVBoxLayout* root);
    void buildStatusStrip(QVBoxLayout* root);
    void buildTimers();
    void buildTray();
    void applySettings();
    void setTopMost(bool on);
    void lblrefClick();
    // Emits the feature's signal, or says the feature is not available yet.
    template <typename Signal, typename... Args>
    void request(Signal signal, Args... args);

    std::filesystem::path m_programDir;
    std::unique_ptr<TMyPara> objmypara;
    std::unique_ptr<THisManager> m_his;
    std::map<int, std::function<void(TMsgEvent&)>> m_handlers;
    std::function<void()> m_quit;
    QMetaObject::Connection m_lblrefConn;

    QWidget* topbox;
    QWidget* laydraw;
    QWidget* layuser;
    QWidget* mainright;
    QWidget* laysel;
    QTabWidget* tvgl;
    QWidget* rectplay;
    QWidget* pnlplay;
    QLabel* txtcaption;
    QLabel* txtmode;
    QLabel* txtverinfo;
    QLabel* txttip1;
    QLabel* txttip2;
    QToolButton* btntop;
    QToolButton* maxbtn;
    QToolButton* btnsound;
    QPushButton* lblref;
    QLabel* lbldrawissue;
    QList<QLabel*> lbldrawballs;
    QLabel* lbldrawcount;
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QMenu* popsys;
};

}  // namespace cf
