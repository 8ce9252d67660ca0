#pragma once
// The login dialog "用户登录": user name, password, "记住密码", "自动登录",
// "登 录" and "注 册". Not modal; the account feature keeps at most one and
// closing frees it. "自动登录" implies "记住密码": checking the one checks
// the other, clearing "记住密码" clears "自动登录".

#include "shell/dialogs/ui/Fmbase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace cf {

class Tfmlogin : public TFmbase {
    Q_OBJECT
public:
    explicit Tfmlogin(QWidget* parent = nullptr);

    // The login button: an empty user name or password is refused with a
    // message; otherwise both buttons are disabled, the login button says
    // "登录中..." and loginRequested goes out with the texts as typed.
    void btnloginClick();
    // Back to "登 录", enabled (a failed login); "注 册" stays as it is.
    void loginFailed();

    QLabel* txtcaption;
    QToolButton* closebtn;
    QLineEdit* edtuser;
    QLineEdit* edtpwd;
    QCheckBox* chkpwd;
    QCheckBox* chkauto;
    QPushButton* btnlogin;
    QPushButton* btnreg;

signals:
    void loginRequested(const QString& user, const QString& password, bool remember, bool autoLogin);
    void registerRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace cf
