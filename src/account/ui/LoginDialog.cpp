/*
 * Builds the login dialog at fixed positions and turns its input into a single loginRequested
 * signal. Pressing "登 录", pressing Enter in the name with both fields filled, or releasing Enter
 * in the password all go through btnloginClick, which checks the fields and disables the buttons.
 * loginFailed is how the controller restores the login button. The dialog deletes itself when
 * closed, including after "注 册".
 */
#include "account/ui/LoginDialog.h"

#include "shell/dialogs/ui/MsgBox.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace cf {

namespace {
constexpr int kWidth = 330;
constexpr int kHeight = 232;
}  // namespace

Tfmlogin::Tfmlogin(QWidget* parent) : TFmbase(parent) {
    setObjectName(QStringLiteral("fmlogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    setAttribute(Qt::WA_StyledBackground);
    // The dialog is freed on close; a holder that keeps it in a QPointer then reads null.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("skin", QStringLiteral("dialog"));
    setFixedSize(kWidth, kHeight);

    const TitleStrip title = buildDialogTitle(QStringLiteral("用户登录"), 30);
    txtcaption = title.title;
    txtcaption->setObjectName(QStringLiteral("txtcaption"));
    closebtn = title.close;

    // Right-aligned captions in a 70 px column that ends just left of the fields at x 104.
    auto label = [this](const QString& text, int y) {
        auto* l = new QLabel(text, this);
        l->setGeometry(30, y, 70, 26);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    label(QStringLiteral("用户名："), 52);
    label(QStringLiteral("密  码："), 90);

    edtuser = new QLineEdit(this);
    edtuser->setObjectName(QStringLiteral("edtuser"));
    edtuser->setGeometry(104, 52, 180, 26);
    edtuser->setMaxLength(64);
    edtpwd = new QLineEdit(this);
    edtpwd->setObjectName(QStringLiteral("edtpwd"));
    edtpwd->setGeometry(104, 90, 180, 26);
    edtpwd->setEchoMode(QLineEdit::Password);
    edtpwd->setMaxLength(128);
    // The filter catches Enter in the password field; see eventFilter.
    edtpwd->installEventFilter(this);

    chkpwd = new QCheckBox(QStringLiteral("记住密码"), this);
    chkpwd->setObjectName(QStringLiteral("chkpwd"));
    chkpwd->setGeometry(104, 126, 86, 22);
    chkauto = new QCheckBox(QStringLiteral("自动登录"), this);
    chkauto->setObjectName(QStringLiteral("chkauto"));
    chkauto->setGeometry(198, 126, 86, 22);

    btnlogin = new QPushButton(QStringLiteral("登 录"), this);
    btnlogin->setObjectName(QStringLiteral("btnlogin"));
    btnlogin->setProperty("skin", QStringLiteral("dlgbtn"));
    btnlogin->setGeometry(104, 172, 84, 28);
    btnreg = new QPushButton(QStringLiteral("注 册"), this);
    btnreg->setObjectName(QStringLiteral("btnreg"));
    btnreg->setProperty("skin", QStringLiteral("dlgbtn"));
    btnreg->setGeometry(200, 172, 84, 28);

    connect(chkauto, &QCheckBox::toggled, this, [this](bool on) {
        // Checking auto login also checks remember, and the link below clears auto login when
        // remember is cleared. Neither loops: setChecked to the current value emits nothing, and
        // each lambda ignores the other direction.
        if (on) chkpwd->setChecked(true);
    });
    connect(chkpwd, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) chkauto->setChecked(false);
    });
    connect(btnlogin, &QPushButton::clicked, this, &Tfmlogin::btnloginClick);
    // Enter in the name goes on to the password, or logs in when both are
    // filled.
    connect(edtuser, &QLineEdit::returnPressed, this, [this] {
        // The isEnabled test keeps a login that is already running from being sent twice.
        if (!edtuser->text().isEmpty() && !edtpwd->text().isEmpty() && btnlogin->isEnabled())
            btnloginClick();
        else
            edtpwd->setFocus();
    });
    connect(btnreg, &QPushButton::clicked, this, [this] {
        emit registerRequested();
        // The signal goes out first; close then deletes the dialog.
        close();
    });
    connect(closebtn, &QToolButton::clicked, this, &QWidget::close);

    centreOnScreen();
}

void Tfmlogin::btnloginClick() {
    if (edtuser->text().isEmpty()) {
        ShowSysMsg(QStringLiteral("请输入用户名！"), QStringLiteral("提示"), 1);
        edtuser->setFocus();
        return;
    }
    if (edtpwd->text().isEmpty()) {
        ShowSysMsg(QStringLiteral("请输入密码！"), QStringLiteral("提示"), 1);
        edtpwd->setFocus();
        return;
    }
    btnlogin->setEnabled(false);
    btnreg->setEnabled(false);
    btnlogin->setText(QStringLiteral("登录中..."));
    // The texts go out as typed, untrimmed; the controller restores the button through
    // loginFailed.
    emit loginRequested(edtuser->text(), edtpwd->text(), chkpwd->isChecked(), chkauto->isChecked());
}

void Tfmlogin::loginFailed() {
    btnlogin->setText(QStringLiteral("登 录"));
    // "注 册" is left disabled.
    btnlogin->setEnabled(true);
}

bool Tfmlogin::eventFilter(QObject* watched, QEvent* e) {
    // The key press reaches the line edit as usual; the release triggers the login and is
    // consumed.
    if (watched == edtpwd && e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && btnlogin->isEnabled()) {
            btnloginClick();
            return true;
        }
    }
    // Every other event goes on to the base class filter.
    return TFmbase::eventFilter(watched, e);
}

}  // namespace cf
