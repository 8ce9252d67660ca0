/*
 * Builds and runs a small modal dialog that shows a block of read-only text under a title strip,
 * with a close button and one default button. The constructor places its widgets at fixed pixel
 * positions and centres the window on the primary screen. setText fills the text box and moves
 * focus to the button. ShowInfoDlg ties these steps together: it runs the dialog through execModal
 * and turns the exit code into the caller's result. The default button ends the dialog with code 1
 * after setting iReturn to 0, and the close button ends it with code 2.
 */
#include "shell/InfoDlg.h"

#include "shell/Skin.h"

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

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Label2"));
    strip->setProperty("skin", QStringLiteral("titlestrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    // The width is read after resize(337, 175), so the strip spans the starting width of 337. It
    // is placed by geometry rather than by the dialog's layout, so it does not follow later
    // resizes.
    strip->setGeometry(0, 0, width(), 30);
    auto* hl = new QHBoxLayout(strip);
    hl->setContentsMargins(10, 0, 0, 0);
    lbtitle = new QLabel(QStringLiteral("乘风趋势"), strip);
    lbtitle->setObjectName(QStringLiteral("lbtitle"));
    lbtitle->setProperty("skin", QStringLiteral("title"));
    hl->addWidget(lbtitle, 1);
    closebtn = makeTitleButton(strip, QStringLiteral("closebtn"), QStringLiteral("closebtn"), QStringLiteral("关闭"));
    closebtn->setProperty("skin", QStringLiteral("closebtn"));
    hl->addWidget(closebtn);
    // The label is registered separately because it covers most of the strip and takes the mouse
    // events over that area itself.
    attachTitle(strip);
    attachTitle(lbtitle);

    mmo = new QPlainTextEdit(this);
    mmo->setObjectName(QStringLiteral("mmo"));
    mmo->setGeometry(11, 38, 314, 93);
    mmo->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmo->setReadOnly(true);
    mmo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    btnlogin = new QPushButton(QStringLiteral("确 定"), this);
    btnlogin->setObjectName(QStringLiteral("btnlogin"));
    btnlogin->setProperty("skin", QStringLiteral("dlgbtn"));
    // (337 - 55) / 2 = 141, which centres the 55-pixel button in the starting width of 337.
    btnlogin->setGeometry((337 - 55) / 2, 141, 55, 22);
    btnlogin->setDefault(true);

    // iReturn is set before done(1), and ShowInfoDlg reads it only when the exit code is 1.
    connect(btnlogin, &QPushButton::clicked, this, [this] {
        iReturn = 0;
        done(1);
    });
    connect(closebtn, &QToolButton::clicked, this, [this] { done(2); });

    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        // The dialog is centred inside the available area, which excludes reserved areas such as
        // taskbars. If there is no primary screen, the dialog keeps its default position.
        move(a.x() + (a.width() - width()) / 2, a.y() + (a.height() - height()) / 2);
    }
}

void Tfminfodlg::setText(const QString& text) {
    // Surrounding whitespace is trimmed away. Lines are not wrapped, so long lines scroll
    // sideways.
    mmo->setPlainText(text.trimmed());
    btnlogin->setFocus();
}

int ShowInfoDlg(const QString& text) {
    // The QPointer becomes null if the dialog is destroyed while execModal runs. Both the result
    // check and the delete depend on that, and deleting a null pointer does nothing.
    QPointer<Tfminfodlg> dlg = new Tfminfodlg;
    dlg->setText(text);
    const int r = dlg->execModal(2);
    // Exit code 2, any other code, or a dialog that is already gone all give 0.
    const int result = (r == 1 && dlg) ? dlg->iReturn : 0;
    delete dlg.data();
    return result;
}

}  // namespace cf
