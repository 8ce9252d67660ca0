#pragma once
// What a feature of the client gets to work with. Every feature has one
// controller, created in ClientFeatures.cpp with this context; it owns the
// feature's state, timers and setting keys, fills the region it is given,
// may give the options dialog a page, owns the messages it handles, and
// talks to the rest by signals. No feature reaches into the main window.

#include <QString>

#include <filesystem>
#include <functional>

class QTabWidget;
class QWidget;

namespace cf {

class IOptionsPage;
class IUrlOpener;
class THisManager;
class TMessageDispatch;
class TSettingsStore;

class IClientContext {
public:
    // The places of the main window a feature may fill.
    enum class Region {
        DrawHeader,  // title strip, left: the draw header and issue navigation
        UserPanel,   // title strip, right: the logged-in user
        Selection,   // left column, top: the selection panels
        WindowBar,   // left column, under the selection: the trend-window tool bar
        PlayPanel,   // the play area: embedded trend windows
    };

    virtual ~IClientContext() = default;

    virtual const std::filesystem::path& programDir() const = 0;
    virtual TSettingsStore& settings() = 0;
    virtual THisManager& history() = 0;
    // Custom messages: a feature owns the numbers it handles.
    virtual TMessageDispatch& messages() = 0;
    virtual IUrlOpener& urlOpener() = 0;

    // The region, empty but for a placeholder; fillRegion replaces the
    // placeholder with the feature's content.
    virtual QWidget* region(Region which) = 0;
    virtual void fillRegion(Region which, QWidget* content) = 0;
    // The statistics tabs ("遗漏", "概率", "历史", "跨度和值", "提醒") and the
    // page of one of them.
    virtual QTabWidget* statisticsTabs() = 0;
    virtual QWidget* tabPage(int index) = 0;
    // A page not shown at start is filled later: when it is first shown,
    // when ensureTabPage asks for it (a feature about to put data in it), or
    // once the main window has been painted, whichever comes first. The
    // start then builds only what the window shows.
    virtual void deferTabPage(int index, std::function<void()> build) = 0;
    virtual void ensureTabPage(int index) = 0;

    // The window dialogs are centred on and tips appear over.
    virtual QWidget* mainWidget() = 0;
    virtual void showTip(const QString& text, int ms) = 0;
    // The skinned message box; the button pressed (Tfmmsg results).
    virtual int showMessage(const QString& text, const QString& caption, int style) = 0;

    // A page of the options dialog; the context keeps it for the dialog.
    virtual void addOptionsPage(IOptionsPage* page) = 0;
};

}  // namespace cf
