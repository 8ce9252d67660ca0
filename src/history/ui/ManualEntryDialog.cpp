/*
 * Builds the manual-entry dialog with fixed geometry: a read-only issue box that the controller
 * fills through setIssue, a number box, a warning and two buttons. showOver places the dialog over
 * its owner and focuses the number box. The OK button, or Enter in the number box, runs
 * btnokClick, which either reports a bad number in an on-top message box or emits entered and
 * closes. Cancel, the title's close button and Escape all close the dialog.
 */
#include "history/ui/ManualEntryDialog.h"

#include "history/DrawNavigation.h"
#include "shell/dialogs/ui/MsgBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace cf {

namespace {

constexpr int kTitleHeight = 30;

// The skinned information box, on top like the dialog, so it never opens
// hidden under it.
void showOnTop(const QString& text) {
    // The box lives on the stack, and execModal blocks until it is dismissed.
    Tfmmsg box;
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setMessage(text, QStringLiteral("提示"), 1);
    box.execModal(Tfmmsg::ResultOther);
}

}  // namespace

Tfmadd::Tfmadd(QWidget* owner) : TFmbase(owner, Qt::WindowStaysOnTopHint), m_owner(owner) {
    setObjectName(QStringLiteral("fmadd"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setProperty("skin", QStringLiteral("dialog"));
    setWindowTitle(QStringLiteral("乘风趋势 - 手动输入"));
    setFixedSize(336, 174);

    const TitleStrip title = buildDialogTitle(QStringLiteral("乘风趋势 - 手动输入"), kTitleHeight);
    Layout1 = title.strip;
    Layout1->setObjectName(QStringLiteral("Layout1"));
    btnclose = title.close;
    btnclose->setObjectName(QStringLiteral("btnclose"));

    auto* lblqs = new QLabel(QStringLiteral("期号："), this);
    lblqs->setGeometry(40, 46, 44, 24);
    txtqs = new QLineEdit(this);
    txtqs->setObjectName(QStringLiteral("txtqs"));
    // The issue can be neither typed nor focused; only setIssue changes it.
    txtqs->setReadOnly(true);
    txtqs->setFocusPolicy(Qt::NoFocus);
    txtqs->setGeometry(88, 46, 200, 24);

    auto* lblhm = new QLabel(QStringLiteral("号码："), this);
    lblhm->setGeometry(40, 78, 44, 24);
    txthm = new QLineEdit(this);
    txthm->setObjectName(QStringLiteral("txthm"));
    // Up to 64 characters are accepted here; checkTypedNumber decides what counts as a valid
    // number.
    txthm->setMaxLength(64);
    txthm->setPlaceholderText(QStringLiteral("五位数字，如 01234"));
    txthm->setGeometry(88, 78, 200, 24);

    lblwarn = new QLabel(QStringLiteral("请确认输入的正确性，一经输入无法修改"), this);
    lblwarn->setObjectName(QStringLiteral("lblwarn"));
    lblwarn->setProperty("role", QStringLiteral("warning"));
    lblwarn->setGeometry(40, 106, 260, 20);

    btnok = new QPushButton(QStringLiteral("确 定"), this);
    btnok->setObjectName(QStringLiteral("btnok"));
    btnexit = new QPushButton(QStringLiteral("取 消"), this);
    btnexit->setObjectName(QStringLiteral("btnexit"));
    for (QPushButton* b : {btnok, btnexit}) {
        b->setProperty("skin", QStringLiteral("dlgbtn"));
        // No button becomes default, so Enter in the number box runs btnokClick once, through
        // returnPressed.
        b->setAutoDefault(false);
        b->resize(64, 24);
    }
    btnok->move(94, 136);
    btnexit->move(178, 136);

    connect(btnok, &QPushButton::clicked, this, &Tfmadd::btnokClick);
    connect(txthm, &QLineEdit::returnPressed, this, &Tfmadd::btnokClick);
    connect(btnexit, &QPushButton::clicked, this, &QWidget::close);
    connect(btnclose, &QToolButton::clicked, this, &QWidget::close);
    txthm->setFocus();
}

void Tfmadd::setIssue(const QString& issue) {
    txtqs->setText(issue);
}

void Tfmadd::showOver() {
    if (m_owner && m_owner->isVisible()) {
        const QRect o = m_owner->frameGeometry();
        // Centred on the owner's frame: an owner 800 pixels wide at x 100 puts the 336-wide dialog
        // at x 100 + (800 - 336) / 2 = 332.
        move(o.x() + (o.width() - width()) / 2, o.y() + (o.height() - height()) / 2);
    } else {
        centreOnScreen();
    }
    show();
    raise();
    activateWindow();
    txthm->setFocus();
}

void Tfmadd::btnokClick() {
    const TTypedNumber typed = checkTypedNumber(txthm->text().toStdString());
    if (typed.check != NumberCheck::Ok) {
        // NotDigits gets its own message; every other failed check is reported as a wrong length.
        showOnTop(typed.check == NumberCheck::NotDigits ? QStringLiteral("号码只能是数字！")
                                                        : QStringLiteral("号码长度不正确！"));
        txthm->setFocus();
        return;
    }
    // entered goes out before close, while the dialog still exists, because its receiver may call
    // setIssue on this dialog.
    emit entered(txtqs->text(), QString::fromStdString(typed.digits));
    close();
}

void Tfmadd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape closes the dialog, which, with delete-on-close, also frees it.
        close();
        return;
    }
    TFmbase::keyPressEvent(event);
}

}  // namespace cf
