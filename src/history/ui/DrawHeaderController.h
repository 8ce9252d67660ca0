#pragma once
// The draw header and the history tab.
//
// The header shows one draw at a time: its issue (`txtqs`, issue + "期："),
// its five digits (`txthm`, drawn as balls; "获取中..." until the first draw
// is shown) with a marker (`imgh1` to `imgh5`) under each digit that repeats
// the digit of the draw shown before, and the countdown text (`txtjs`).
// Its buttons step through the stored history (`btnspre` one draw older,
// `btnsnext` one newer, `btncurqs` the newest; `ihisindex` counts how far
// back, never past the oldest record) and open the manual entry
// (`btninput`, the dialog Tfmadd with the proposed next issue).
//
// Every new draw takes addQs: appended to the history and saved, shown,
// the countdown restarted, the trend windows rebuilt (after which the
// history tab refills when it is the current tab), sound 1 requested. What
// belongs to other features goes out as signals; ClientFeatures.cpp wires
// them.
//
// The history tab (tab index 2) lists the 500 newest draws, newest first;
// it is filled by its "刷新" button, when the tab is chosen, and after the
// trend windows were refreshed while it is the current tab.

#include <QObject>
#include <QPointer>

#include <array>
#include <string>
#include <string_view>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;

namespace cf {

class IClientContext;
class Tfmadd;

class TDrawHeaderController : public QObject {
    Q_OBJECT
public:
    explicit TDrawHeaderController(IClientContext& ctx, QObject* parent = nullptr);
    ~TDrawHeaderController() override;

    // The path of every new draw (pushed or typed in). A pushed draw the
    // history refuses (not newer than the newest held) is not stored, but is
    // still shown and announced. A draw typed in (RefusedDraw::Drop) that the
    // history refuses is neither shown nor announced. True when the draw was
    // stored.
    enum class RefusedDraw { Announce, Drop };
    bool addQs(const std::string& issue, const std::string& number, RefusedDraw refused = RefusedDraw::Announce);
    // Restarts the countdown and shows the newest draw held (after the
    // history was taken over from the data service).
    void ShowLatest();
    // Shows a draw in the header (nothing changes when it is shown already)
    // and arms the reminder scan.
    void ShowDraw(std::string_view issue, std::string_view number);

    // The navigation buttons and the manual entry.
    void btnspreClick();
    void btnsnextClick();
    void btncurqsClick();
    void btninputClick();

    // Refills the history tab's list.
    void FillHisList();
    // The trend windows were rebuilt: the list follows if its tab is shown.
    void windowsRefreshed();
    // The countdown's text.
    void setCountdownText(const QString& text);

    // The open manual-entry dialog, or nullptr.
    Tfmadd* manualEntry() const;

    // The most draws the history tab lists.
    static constexpr int HistoryListSize = 500;

    int ihisindex = 0;

    QLabel* txtqs;
    QLabel* txthm;
    QLabel* txtjs;
    std::array<QLabel*, 5> imgh{};
    QToolButton* btnspre;
    QToolButton* btnsnext;
    QToolButton* btncurqs;
    QToolButton* btninput;
    QPushButton* Button1 = nullptr;
    QTreeWidget* lbhis = nullptr;

signals:
    // A draw was shown: the countdown leaves its drawing state.
    void drawingStateLeft();
    // Tag 0 and the countdown running.
    void countdownRestartRequested();
    // A draw was shown: the reminder scan is armed.
    void drawShown();
    // A new draw: every trend window rebuilds.
    void trendRefreshRequested();
    // The sound request (1: a new draw).
    void soundRequested(int n);

private:
    void step(int headerStep);
    // The issue the manual entry proposes: the one after the newest held.
    std::string proposedIssue() const;
    void setNumber(const QString& number);
    void buildHistoryTab();

    IClientContext& m_ctx;
    QStackedWidget* laynumber;
    std::array<QLabel*, 5> lblball{};
    QPointer<Tfmadd> fmadd;
};

}  // namespace cf
