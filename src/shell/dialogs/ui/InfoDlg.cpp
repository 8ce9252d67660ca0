/*
 * Builds the information dialog and runs it modally. The constructor places the widgets at fixed
 * positions on a 337 by 175 window under a 30-pixel title strip. setText fills the read-only text
 * box and gives the button focus. ShowInfoDlg creates a dialog, runs it with execModal and deletes
 * it.
 */
#include "shell/dialogs/ui/InfoDlg.h"

#include "shell/dialogs/ui/Skin.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace cf {

Tfminfodlg::Tfminfodlg(QWidget* parent) : TFmbase(parent) {
    setObjectName(QStringLiteral("fminfodlg"));
    setWindowTitle(QStringLiteral("用户登录"));
    setAttribute(Qt::WA_StyledBackground);
    setProperty("skin", QStringLiteral("dialog"));
    setMinimumSize(100, 100);
    resize(337, 175);

    const TitleStrip title = buildDialogTitle(QStringLiteral("乘风趋势"), 30);
    lbtitle = title.title;
    closebtn = title.close;

    mmo = new QPlainTextEdit(this);
    mmo->setObjectName(QStringLiteral("mmo"));
    mmo->setGeometry(11, 38, 314, 93);
    mmo->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmo->setReadOnly(true);
    mmo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    btnlogin = new QPushButton(QStringLiteral("确 定"), this);
    btnlogin->setObjectName(QStringLiteral("btnlogin"));
    btnlogin->setProperty("skin", QStringLiteral("dlgbtn"));
    // Centred on the fixed width: (337 - 55) / 2 = 141.
    btnlogin->setGeometry((337 - 55) / 2, 141, 55, 22);
    btnlogin->setDefault(true);

    // The button ends the modal run with result 1 and the close button with 2; ShowInfoDlg reads
    // iReturn only for result 1.
    connect(btnlogin, &QPushButton::clicked, this, [this] {
        iReturn = 0;
        done(1);
    });
    connect(closebtn, &QToolButton::clicked, this, [this] { done(2); });

    centreOnScreen();
}

void Tfminfodlg::setText(const QString& text) {
    mmo->setPlainText(text.trimmed());
    // With focus on the default button, Enter presses it straight away.
    btnlogin->setFocus();
}

int ShowInfoDlg(const QString& text) {
    // The QPointer becomes null if the dialog is destroyed while the modal loop runs, so it is
    // checked before iReturn is read; any result other than 1, including the default 2 for a plain
    // close, gives 0.
    QPointer<Tfminfodlg> dlg = new Tfminfodlg;
    dlg->setText(text);
    const int r = dlg->execModal(2);
    const int result = (r == 1 && dlg) ? dlg->iReturn : 0;
    delete dlg.data();
    return result;
}

}  // namespace cf
