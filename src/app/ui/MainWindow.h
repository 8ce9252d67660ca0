#pragma once
// The main window: the only long-lived window, the owner of the shared
// objects (settings store, history store, the message owners) and of the
// features, and the wiring between them. Borderless and skinned; closing it
// hides it in the tray (minimises it when the desktop has no notification
// area), a confirmed exit ends the program.
//
// Regions, from the top: the title strip `topbox` (caption, buttons, the draw
// header place `laydraw` and the user panel place `layuser`); the left column
// `mainright` (selection panel place `laysel` and the tab control `tvgl`); the
// play area `rectplay` with `pnlplay`, the parent of embedded trend windows;
// the status strip `laystatus`.
//
// The features see the window only as an IClientContext. What the window's
// own buttons ask for goes out as the request signals below; a request nobody
// has taken up says so with a tip instead of doing nothing.

#include "shell/dialogs/ui/Fmbase.h"
#include "shell/ui/ClientContext.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;
class QTimer;
class QTabWidget;
class QVBoxLayout;

namespace cf {

class TStatusStrip;
class TTitleStrip;
class TTrayMenu;
class TMyPara;

class Tfmshmain : public TFmbase, public IClientContext {
    Q_OBJECT
public:
    // programDir: the directory of the settings and history files.
    explicit Tfmshmain(std::filesystem::path programDir, QWidget* parent = nullptr);
    ~Tfmshmain() override;

    // The features of the client (see ClientFeatures.h). They are freed
    // first when the window goes, before the stores they use.
    void setFeatures(std::unique_ptr<QObject> features);
    QObject* features() const { return m_features.get(); }

    // --- Operations ------------------------------------------------------
    // Show operation: visible, in front, not minimised, not top-most; clears
    // bclose and closes the notice pop-up.
    void ShowInstance();
    // "服务连接中" (green) or "服务未连接" (red) in the status strip.
    void SetServiceState(bool connected);
    // Tray "退出": asks, and ends the program unless cancelled.
    void ExitWithConfirm();
    // Ends the program without asking, as a confirmed exit does (the system
    // asked it to end).
    void ExitNow();
    // Tray "刷新历史记录": cuts the history back to 20190211001 and asks the
    // data service for the draws after it.
    void RefreshHistory();
    // The session ends (log-off or shutdown): hides the window and ends the
    // program a second later.
    void SessionEnding();
    void ToggleMaximise();
    void ToggleTop();
    // The history changed in bulk (a batch from the data service): the views
    // reload, as after the tray's refresh.
    void notifyHistoryChanged() { emit historyChanged(); }
    // The sound toggle's look (the sound feature keeps the state).
    void setSoundButtonOn(bool on);

    // What ends the program after the window has closed for good (the event
    // loop's exit by default).
    void setQuitFunction(std::function<void()> quit) { m_quit = std::move(quit); }
    // Puts another URL opener in place of the desktop's (tests).
    void setUrlOpener(std::unique_ptr<IUrlOpener> opener);

    // --- IClientContext ------------------------------------------------------
    const std::filesystem::path& programDir() const override { return m_programDir; }
    TSettingsStore& settings() override { return *objmypara; }
    THisManager& history() override { return *m_his; }
    TMessageDispatch& messages() override { return *m_dispatch; }
    IUrlOpener& urlOpener() override { return *m_urlOpener; }
    QWidget* region(Region which) override;
    void fillRegion(Region which, QWidget* content) override;
    QTabWidget* statisticsTabs() override { return tvgl; }
    QWidget* tabPage(int index) override;
    void deferTabPage(int index, std::function<void()> build) override;
    void ensureTabPage(int index) override;
    QWidget* mainWidget() override { return this; }
    void showTip(const QString& text, int ms) override;
    int showMessage(const QString& text, const QString& caption, int style) override;
    void addOptionsPage(IOptionsPage* page) override { m_optionsPages.push_back(page); }
    const std::vector<IOptionsPage*>& optionsPages() const { return m_optionsPages; }

    // Shortcuts of the regions.
    TMyPara& para();
    THisManager& his() { return *m_his; }
    QTabWidget* tabs() const { return tvgl; }
    QWidget* playArea() const { return rectplay; }
    QWidget* playPanel() const { return pnlplay; }
    QMenu* trayMenu() const;
    QSystemTrayIcon* trayIcon() const;
    // "菜单" without a notification area: 参数设置 and 退出.
    QMenu* systemMenu() const { return m_sysmenu; }

    // --- The window's own state ------------------------------------------
    bool bclose = false;  // a real exit is pending: the next close ends the program
    int btntopTag = 0;
    int maxbtnTag = 0;

signals:
    // Options dialog, on the given page ("参数设置", "菜单").
    void optionsRequested(int page);
    // The number-filter window (tray "号码过滤").
    void filterRequested();
    // Ask the data service for every draw after the issue key.
    void historyRequested(qint32 issueKey);
    // The maker's support chat ("意见建议") and update page ("检测更新").
    void supportRequested();
    void updatePageRequested();
    // The sound toggle of the status strip was pressed.
    void soundToggleRequested();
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
    void buildBody(QVBoxLayout* root);
    // "菜单": the options dialog, or, without a notification area to exit
    // from, a menu with the options and "退出".
    void MenuClicked();
    // Hidden in a notification area that has gone: back on the task bar.
    void CheckTray();
    void setTopMost(bool on);
    // Emits the signal, or says the feature is not available yet.
    template <typename Signal, typename... Args>
    void request(Signal signal, Args... args);

    std::filesystem::path m_programDir;
    std::unique_ptr<TSettingsStore> objmypara;  // made first, freed last
    std::unique_ptr<THisManager> m_his;
    TMessageDispatch* m_dispatch = nullptr;
    std::unique_ptr<IUrlOpener> m_urlOpener;
    std::vector<IOptionsPage*> m_optionsPages;
    std::unique_ptr<QObject> m_features;
    std::function<void()> m_quit;

    TTitleStrip* topbox;
    TStatusStrip* laystatus;
    TTrayMenu* m_tray;
    QMenu* m_sysmenu;
    QTimer* m_trayWatch;
    // Pages waiting to be filled, by index; built after the first paint.
    std::map<int, std::function<void()>> m_deferredPages;
    bool m_painted = false;
    // The tray icon and the pages not shown, once the window is painted.
    void afterFirstPaint();
    bool m_ending = false;
    QWidget* mainright;
    QWidget* laysel;
    QWidget* laywinbar;
    QTabWidget* tvgl;
    QWidget* rectplay;
    QWidget* pnlplay;
};

}  // namespace cf
