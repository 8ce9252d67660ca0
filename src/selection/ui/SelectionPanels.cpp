/*
 * Builds the selection column and makes its five pick panels lazily. The constructor lays out a
 * heading with the bet-count label and a radio row of play types from 5 down to 1. It records
 * where panels go in the layout and shows the 1-star panel. panel() makes a panel on first request
 * through makePanel, which inserts it in star order and forwards its query, height and row-paste
 * signals. rbw1Click shows the checked type's panel and hides the others already made.
 */
#include "selection/ui/SelectionPanels.h"

#include "selection/NumberLists.h"

#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QClipboard>
#include <QLabel>
#include <QRadioButton>

namespace cf {

TSelectionPanels::TSelectionPanels(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("selectionpanels"));
    auto* vl = new QVBoxLayout(this);
    m_layout = vl;
    vl->setContentsMargins(0, 0, 0, 4);
    vl->setSpacing(2);

    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("layplayhead"));
    head->setAttribute(Qt::WA_StyledBackground);
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(8, 2, 8, 2);
    auto* title = new QLabel(QStringLiteral("玩法："), head);
    title->setObjectName(QStringLiteral("txtplay"));
    txttip = new QLabel(head);
    txttip->setObjectName(QStringLiteral("txttip"));
    txttip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hl->addWidget(title);
    hl->addStretch();
    hl->addWidget(txttip);
    vl->addWidget(head);

    auto* types = new QHBoxLayout;
    types->setContentsMargins(6, 0, 6, 0);
    auto* group = new QButtonGroup(this);
    // Buttons are added from 5 down to 1 so the row reads "5星" first; each button's id equals its
    // star count, and rbw is indexed by stars minus one.
    for (int n = 5; n >= 1; --n) {
        auto* rb = new QRadioButton(QStringLiteral("%1星").arg(n), this);
        rb->setObjectName(QStringLiteral("rbw%1").arg(n));
        rb->setFocusPolicy(Qt::NoFocus);
        group->addButton(rb, n);
        rbw[std::size_t(n - 1)] = rb;
        types->addWidget(rb);
    }
    vl->addLayout(types);

    // The panels' places: each is made when its play type is first shown
    // (or asked for), at its own place in the column.
    m_panelsAt = vl->count();
    vl->addStretch();
    // setChecked does not emit idClicked, so rbw1Click is called directly; it builds only the
    // 1-star panel.
    rbw[0]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, this, &TSelectionPanels::rbw1Click);
    rbw1Click();
}

TPickPanel* TSelectionPanels::panel(int stars) const {
    if (stars < 1 || stars > 5) return nullptr;
    // A reference into the mutable cache lets this const accessor store the panel it makes.
    TPickPanel*& p = lblx[std::size_t(stars - 1)];
    if (!p) p = makePanel(stars);
    return p;
}

TPickPanel* TSelectionPanels::makePanel(int n) const {
    // The cast is needed because panel() is const, yet the new panel is parented to and connected
    // with this object.
    auto* self = const_cast<TSelectionPanels*>(this);
    auto* p = new TPickPanel(n, self);
    p->setVisible(false);
    // After the panels of fewer stars already made.
    int at = m_panelsAt;
    for (int k = 1; k < n; ++k)
        if (lblx[std::size_t(k - 1)]) ++at;
    m_layout->insertWidget(at, p);
    connect(p, &TPickPanel::queryClicked, self,
            [self, n](bool newWindow, QAbstractButton* b) { emit self->queryRequested(n, newWindow, b); });
    connect(p, &TPickPanel::heightChanged, self, &TSelectionPanels::panelHeightChanged);
    connect(p, &TPickPanel::rowPasteClicked, self, [self](TDigitRow* row) {
        const QString digits = self->GetClipboardDigits();
        // An empty result leaves the row as it was; GetClipboardDigits has already emitted a tip.
        if (!digits.isEmpty()) row->setDigits(digits);
    });
    return p;
}

int TSelectionPanels::GetStarCount() const {
    // The lowest checked button wins; 1 is returned when none is checked.
    for (int n = 1; n <= 5; ++n)
        if (rbw[std::size_t(n - 1)]->isChecked()) return n;
    return 1;
}

int TSelectionPanels::GetWayIndex() const {
    return currentPanel()->way();
}

void TSelectionPanels::setStarCount(int stars) {
    if (stars < 1 || stars > 5) return;
    rbw[std::size_t(stars - 1)]->setChecked(true);
    // Programmatic checking emits no idClicked, so the panels are switched here.
    rbw1Click();
}

void TSelectionPanels::rbw1Click() {
    const int n = GetStarCount();
    for (int i = 1; i <= 5; ++i)
        if (i == n || lblx[std::size_t(i - 1)]) panel(i)->setVisible(i == n);
    emit playTypeChanged(n);
}

QString TSelectionPanels::GetClipboardDigits() {
    // The clipboard text goes to ClipboardDigits as UTF-8; each error becomes a tip and an empty
    // result, and success returns the digits.
    const TClipDigits got = ClipboardDigits(QApplication::clipboard()->text().toStdString());
    switch (got.error) {
        case TClipDigitsError::NoData:
            emit tipRequested(QStringLiteral("粘贴板中没有可用数据"), 1000);
            return {};
        case TClipDigitsError::BadFormat:
            emit tipRequested(QStringLiteral("粘贴板数据格式不正确！"), 1000);
            return {};
        case TClipDigitsError::None:
            break;
    }
    return QString::fromStdString(got.text);
}

}  // namespace cf
