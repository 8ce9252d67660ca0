#pragma once
// The trend-window manager: the open trend windows `SLWin` in creation
// order, the counter that numbers them (`iMaxWinCount`, never reused), the
// active window (keys and the statistics tabs follow it) and the cursor of
// "下一个窗口" / "上一窗口"; the window tool bar (上一窗口, 多屏显示, 窗口列表,
// 下一个窗口), the layouts (embedded, tiled, floating), closing them all, and
// the refresh of every window after a new draw.

#include "trend/ui/TrendWindow.h"

#include <QObject>
#include <QPointer>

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

    // The first window at start, until the selection panels open them: 3
    // stars, 后三, the digits 0 to 4 in each row (125 numbers).
    void openStartWindow();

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
    QRect screenRect() const;

    IClientContext& m_ctx;
    QWidget* pnlplay;
    QToolButton* btnpre;
    QToolButton* btnwin;
    QToolButton* btnlist;
    QToolButton* btnnext;
};

}  // namespace cf
