#pragma once
// The omission reminders, the tab "提醒": whether they run (`chktx`,
// "autotx") and sound (`chktxsound`, "txsound"), the threshold and count
// (`itxdm` cold digits in the newest `itxcs` draws, "txdm" and "txcs",
// changed only by "保存设置"), the one-shot check timer `tmrtx` and the
// list `listtx` of the positions found. A check that finds a position pops
// up the notice and asks for sound 2; a double click on a row asks for the
// 1-star trend of its cold digits.

#include <QObject>
#include <QString>

#include <memory>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QTreeWidget;
class QWidget;

namespace cf {

class IClientContext;
class TQueriesController;
class TTxSetting;

class TReminderController : public QObject {
    Q_OBJECT
public:
    // The notice of a check that found something: page size, staying open.
    static constexpr int NoticeWidth = 258;
    static constexpr int NoticeHeight = 120;
    static constexpr int ReminderSound = 2;

    explicit TReminderController(IClientContext& ctx, QObject* parent = nullptr);
    ~TReminderController() override;

    // The check (each start of tmrtx gives one).
    void tmrtxTimer();
    void chktxChange();
    void chktxsoundChange();
    // "保存设置".
    void Button4Click();
    // A double click on a row of listtx.
    void listtxDblClick();

    int itxdm = 5;
    int itxcs = 10;
    std::unique_ptr<TTxSetting> objtxset;
    QTimer* tmrtx;
    QPushButton* Button4 = nullptr;
    QCheckBox* chktx = nullptr;
    QCheckBox* chktxsound = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QSpinBox* edttxdm = nullptr;
    QSpinBox* edttxcs = nullptr;
    QTreeWidget* listtx = nullptr;

signals:
    // Play sound n (the sound feature decides whether anything plays).
    void soundRequested(int n);
    // The 1-star trend of the digits at a position (1 万 to 5 个); digits
    // may be empty.
    void trendRequested(int position, const QString& digits);

private:
    void buildTab(QWidget* page);
    // Saves the settings; a failure is reported.
    bool save();

    IClientContext& m_ctx;
    std::unique_ptr<QWidget> m_ownPage;  // when the window has no tab for it
};

// The double click's query in the selection panels: the play type "1星"
// with its switch, the position pressed (its row label follows), the row's
// digits pressed when there are any, then the query of "查询趋势" with its
// tips, bet count and login gate.
void ShowOneStarTrend(TQueriesController& queries, int position, const QString& digits);

}  // namespace cf
