#pragma once
// The trend-window manager: the open trend windows `SLWin` in creation
// order, the counter that numbers them (`iMaxWinCount`, never reused), the
// active window (keys and the statistics tabs follow it) and the cursor of
// "下一个窗口" / "上一窗口"; the window tool bar (上一窗口, 多屏显示, 窗口列表,
// 下一个窗口), the layouts (embedded, tiled, floating), closing them all, and
// the refresh of every window after a new draw.
//
// The client starts without trend windows: they come from queries and the
// statistics tabs, and the windows open at the end of a run come back after
// the first successful login of the next one (the window session,
// "session.json" in the program directory, shell/windows/WindowSession.h).
//
// Tiled and floating windows are placed by their frames: the layouts work
// out outer bounds in the free area of the screen, and each window's own
// area is what is left inside the frame the window manager draws. A window
// that has no frame yet is placed with the margins last seen and fitted
// again once the window manager has framed it.

#include "shell/windows/WindowArrange.h"
#include "shell/windows/WindowSession.h"
#include "trend/ui/TrendWindow.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <map>
#include <vector>

class QMenu;
class QToolButton;
class QWidget;

namespace cf {

class IClientContext;

class TTrendWindowManager : public QObject {
    Q_OBJECT
public:
    explicit TTrendWindowManager(IClientContext& ctx, QObject* parent = nullptr);
    // Frees every trend window (CloseAllWin).
    ~TTrendWindowManager() override;

    // A new window, embedded in the play panel, numbered, not shown yet.
    TfrmMain2* NewTrendWin();
    // The first listed window, or a new one.
    TfrmMain2* GetTargetWin();
    // Makes the window the cursor, shows it and feeds the statistics tabs.
    void ActivateWin(TfrmMain2* window);
    void SetActiveWin(int whandle);
    void DelWin(int whandle);
    // 0 embed, 1 tile, 2 float.
    void ArrangeWin(int mode);
    void CloseAllWin();
    // After a new draw or a changed history: every window rebuilds.
    void RefreshAllWin();
    // A typed character for the active window.
    void forwardKey(const QString& text);

    // The tool bar's actions.
    void btnlistClick();
    void btnnextClick();
    void btnpreClick();
    // "关闭所有窗口": asks first.
    void closeAllWithConfirm();
    // Another feature's button, placed right of the tool bar's buttons.
    void addBarButton(QToolButton* button);

    // The windows of the last run, read from the session file and opened
    // again; only the first call of a run does anything (the first
    // successful login). A damaged or odd file is logged and ignored.
    void restoreSession();
    // Opens the windows of a session after those already listed.
    void openSession(const TWindowSession& session);
    // What the session file would keep now: every listed window that shows
    // a series, in list order.
    TWindowSession captureSession() const;
    // Writes the session file, when this run has had trend windows or has
    // restored them (a run that never got that far leaves the file as it
    // was). Run when the manager goes.
    void saveSession();
    TWinLayout layoutOf(const TfrmMain2* window) const;

    // The caption as the window list shows it: at most 20 characters, then "...".
    static QString listCaption(const QString& caption);

    TfrmMain2* window(int whandle) const;
    TfrmMain2* activeWindow() const { return window(iActiveWin); }

    int iMaxWinCount = 0;
    int iActiveWin = 0;
    int iCursorWin = 0;
    std::vector<QPointer<TfrmMain2>> SLWin;
    TTrendSwitches switches;
    QMenu* popwin;
    QMenu* PopWinlist;

signals:
    // The statistics tabs refill their omission and probability lists from
    // this window (it was activated or refreshed while active).
    void statsSourceChanged(TfrmMain2* window);
    // Every window has been refreshed (the history tab may rebuild its list).
    void windowsRefreshed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void prune();
    std::vector<TfrmMain2*> listed() const;
    // The next window after the cursor (forward) or the last before it.
    void stepWindow(bool forward);
    // The free area of the main window's screen (without its panels).
    QRect screenArea() const;
    // Frames for the windows of a layout (1 tile, 2 float) in the free area.
    std::vector<TWinBounds> layoutFrames(int mode, int count) const;
    // Makes the window a top-level one whose frame takes the given bounds.
    void placeFrame(TfrmMain2* window, const QRect& frame, TWinLayout layout);
    // The window's frame margins, when the window manager has framed it.
    std::optional<TFrameMargins> framedMargins(const TfrmMain2* window) const;
    void fitPendingFrame(TfrmMain2* window);

    IClientContext& m_ctx;
    QWidget* pnlplay;
    QToolButton* btnpre;
    QToolButton* btnwin;
    QToolButton* btnlist;
    QToolButton* btnnext;

    std::map<int, TWinLayout> m_layouts;  // by window number; embedded when not listed
    // Frames waiting for the window manager's margins, by window number.
    std::map<int, QRect> m_pendingFrames;
    TFrameMargins m_margins;  // the margins the window manager last reported
    bool m_sessionRestored = false;
    bool m_keepSession = false;
};

}  // namespace cf
