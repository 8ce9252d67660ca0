/*
 * Drives the reminder tab. The constructor reads the saved threshold and draw count and builds the
 * tab's widgets. Each start of the one-shot timer runs one check, which fills listtx from
 * TTxSetting::GetNum and may raise a notice and a sound. The checkbox and save handlers write the
 * settings and restart the timer. A double click turns a row back into its position and digits and
 * asks, by signal, for the 1-star trend, which ShowOneStarTrend carries out on the selection
 * panels.
 */
#include "stats/ui/ReminderController.h"

#include "notice/ui/Riser.h"
#include "selection/ui/QueriesController.h"
#include "selection/ui/SelectionPanels.h"
#include "shell/dialogs/ui/ErrorReport.h"
#include "shell/settings/ui/SettingsStore.h"
#include "shell/ui/ClientContext.h"
#include "stats/TxRows.h"
#include "stats/TxSetting.h"
#include "trend/ui/StatsListView.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace cf {

namespace {

// Converts UTF-8 text, such as the position names from TxPositionName, into a QString.
QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The statistics page of the reminders.
constexpr int kReminderTab = 4;

}  // namespace

TReminderController::TReminderController(IClientContext& ctx, QObject* parent)
    : QObject(parent), objtxset(std::make_unique<TTxSetting>(ctx.history())), m_ctx(ctx) {
    setObjectName(QStringLiteral("reminders"));
    tmrtx = new QTimer(this);
    tmrtx->setObjectName(QStringLiteral("tmrtx"));
    // The check runs once, one second after a start; starting again while it waits pushes the
    // check back.
    tmrtx->setInterval(1000);
    tmrtx->setSingleShot(true);
    connect(tmrtx, &QTimer::timeout, this, &TReminderController::tmrtxTimer);

    // The values of the last run; a value that is not a number reads as its
    // default.
    itxdm = ctx.settings().get(settings::keys::txdm);
    itxcs = ctx.settings().get(settings::keys::txcs);

    // With a tab page, buildTab is handed to deferTabPage, and the widget members stay null until
    // it runs; without one, the widgets go on a page this object owns.
    QWidget* page = ctx.tabPage(kReminderTab);
    if (!page) {
        m_ownPage = std::make_unique<QWidget>();
        // buildTab adds its widgets only to a QBoxLayout, so this page gets one.
        m_ownPage->setLayout(new QVBoxLayout);
        buildTab(m_ownPage.get());
    } else {
        ctx.deferTabPage(kReminderTab, [this, page] { buildTab(page); });
    }
}

TReminderController::~TReminderController() = default;

void TReminderController::buildTab(QWidget* page) {
    auto* top = new QWidget(page);
    top->setObjectName(QStringLiteral("laytx"));
    auto* grid = new QVBoxLayout(top);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(6);

    auto* row1 = new QHBoxLayout;
    chktx = new QCheckBox(QStringLiteral("启用提醒"), top);
    chktx->setObjectName(QStringLiteral("chktx"));
    chktxsound = new QCheckBox(QStringLiteral("提醒声音"), top);
    chktxsound->setObjectName(QStringLiteral("chktxsound"));
    Button4 = new QPushButton(QStringLiteral("保存设置"), top);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button4->setProperty("skin", QStringLiteral("dlgbtn"));
    Button4->setFixedSize(64, 22);
    row1->addWidget(chktx);
    row1->addWidget(chktxsound);
    row1->addStretch();
    row1->addWidget(Button4);

    auto* row2 = new QHBoxLayout;
    row2->setSpacing(4);
    RadioButton1 = new QRadioButton(QStringLiteral("1星"), top);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    edttxdm = new QSpinBox(top);
    edttxdm->setObjectName(QStringLiteral("edttxdm"));
    // The threshold counts cold digits out of ten. A draw count of 0 examines no draw and leaves
    // all ten digits cold, so every position is listed.
    edttxdm->setRange(1, 9);
    edttxdm->setFixedWidth(44);
    edttxcs = new QSpinBox(top);
    edttxcs->setObjectName(QStringLiteral("edttxcs"));
    edttxcs->setRange(0, 10000);
    edttxcs->setFixedWidth(62);
    row2->addWidget(RadioButton1);
    row2->addSpacing(4);
    row2->addWidget(edttxdm);
    row2->addWidget(new QLabel(QStringLiteral("胆遗漏"), top));
    row2->addWidget(edttxcs);
    row2->addWidget(new QLabel(QStringLiteral("次提醒"), top));
    row2->addStretch();
    grid->addLayout(row1);
    grid->addLayout(row2);

    // Rows in the omission list's style: the position in the label colour.
    listtx = new TStatsListView(QStringLiteral("listtx"), {QStringLiteral("位置"), QStringLiteral("号码")}, page);
    listtx->setAlternatingRowColors(true);
    listtx->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    listtx->header()->resizeSection(0, 70);

    if (auto* pl = qobject_cast<QBoxLayout*>(page->layout())) {
        pl->setContentsMargins(2, 2, 2, 2);
        pl->setSpacing(4);
        pl->addWidget(top);
        pl->addWidget(listtx, 1);
    }

    using namespace settings::keys;
    const TSettingsStore& s = m_ctx.settings();
    // The spin boxes show the values the constructor read, which are the values a check uses.
    edttxdm->setValue(itxdm);
    edttxcs->setValue(itxcs);
    chktx->setChecked(s.get(autotx));
    chktxsound->setChecked(s.get(txsound));
    // Only the user's clicks write the settings.
    connect(chktx, &QCheckBox::clicked, this, &TReminderController::chktxChange);
    connect(chktxsound, &QCheckBox::clicked, this, &TReminderController::chktxsoundChange);
    connect(Button4, &QPushButton::clicked, this, &TReminderController::Button4Click);
    connect(listtx, &QTreeWidget::itemDoubleClicked, this, &TReminderController::listtxDblClick);
}

void TReminderController::tmrtxTimer() {
    TfrmRiser::CloseNotice();
    tmrtx->stop();
    m_ctx.ensureTabPage(kReminderTab);
    // Before buildTab has run, chktx is null, and the check does nothing beyond closing the
    // notice.
    if (!chktx || !chktx->isChecked()) return;

    // The draw count goes first and the threshold second. With itxcs 10 and itxdm 5, a position
    // whose cold digits in the newest ten draws are only 0, 3 and 7 has three and gets no row.
    objtxset->GetNum(itxcs, itxdm);
    listtx->clear();
    const std::vector<TTxRow> rows = TxRows(*objtxset);
    QList<QTreeWidgetItem*> items;
    for (const TTxRow& r : rows) {
        auto* item = new QTreeWidgetItem({qs(r.text), qs(r.point)});
        // The position is stored on the item so that listtxDblClick can read it back without
        // parsing the label.
        item->setData(0, Qt::UserRole, r.tag);
        item->setTextAlignment(0, Qt::AlignCenter);
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setData(0, TStatsListView::ToneRole, TStatsListView::Label);
        items << item;
    }
    listtx->addTopLevelItems(items);
    // The list is refreshed even when the check finds nothing, which clears old rows, but the
    // notice and sound follow only a check that found a position.
    if (rows.empty()) return;

    TfrmRiser::ShowNotice(m_ctx.mainWidget(), m_ctx.programDir(), m_ctx.urlOpener(), QStringLiteral("提醒"),
                          QStringLiteral("有新的提醒消息"), QString(), NoticeWidth, NoticeHeight, true);
    if (chktxsound->isChecked()) emit soundRequested(ReminderSound);
}

bool TReminderController::save() {
    try {
        m_ctx.settings().save();
        return true;
    } catch (const std::exception& e) {
        // Callers get false, and Button4Click shows its tip only after a save that succeeded.
        reportError(describeException(e));
        return false;
    }
}

void TReminderController::chktxChange() {
    m_ctx.settings().para().Set(settings::keys::autotx, chktx->isChecked());
    save();
    // Turning reminders on schedules a check one second later. Turning them off leaves a pending
    // timeout, which then returns at the chktx test.
    if (chktx->isChecked()) tmrtx->start();
}

void TReminderController::chktxsoundChange() {
    m_ctx.settings().para().Set(settings::keys::txsound, chktxsound->isChecked());
    save();
}

void TReminderController::Button4Click() {
    // A value typed but not yet taken counts as entered.
    edttxdm->interpretText();
    edttxcs->interpretText();
    // These members change only here, so checks use the last saved values rather than whatever the
    // boxes show.
    itxdm = edttxdm->value();
    itxcs = edttxcs->value();
    TMyPara& p = m_ctx.settings().para();
    p.Set(settings::keys::txdm, itxdm);
    p.Set(settings::keys::txcs, itxcs);
    if (save()) m_ctx.showTip(QStringLiteral("参数已保存！"), 1000);
    // Saving restarts the wait so that the new values take effect at the next check.
    if (chktx->isChecked()) tmrtx->start();
}

void TReminderController::listtxDblClick() {
    QTreeWidgetItem* item = listtx->currentItem();
    if (!item || !item->isSelected()) return;
    const int position = item->data(0, Qt::UserRole).toInt();
    // Column 1 holds the point, which TxRowDigits reduces to the bare digits, as in "0 3 7" to
    // "037".
    const std::string digits = TxRowDigits(item->text(1).toStdString());
    emit trendRequested(position, qs(digits));
}

void ShowOneStarTrend(TQueriesController& queries, int position, const QString& digits) {
    TSelectionPanels* panels = queries.panels();
    // btnsel is indexed by position - 1, so a position outside 1 to 5 is refused, as is a missing
    // panel set.
    if (!panels || position < 1 || position > 5) return;
    panels->setStarCount(1);
    TPickPanel* one = panels->panel(1);
    one->btnsel[std::size_t(position - 1)]->click();
    // With empty digits, row 0 stays as the position click left it.
    if (!digits.isEmpty()) one->row(0)->setDigits(digits);
    queries.query(1, false, one->btnse);
}

}  // namespace cf
