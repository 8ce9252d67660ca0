#pragma once
// The registration form "用户注册": user name, password twice, e-mail,
// mobile and QQ number. "注 册" checks the fields (the first failure is
// shown and its field takes the focus), then sends one request to the web
// API. The request has a time-out and does not hold up the program; while
// it runs the register button says "注册中..." and is disabled, and every
// outcome gives it back. Success shows the new login data and closes the
// form; every failure leaves the form open with what was typed.

#include "shell/dialogs/ui/Fmbase.h"

#include <QNetworkReply>
#include <QPointer>

#include <string>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QToolButton;

namespace cf {

class Tfrmuserreg : public TFmbase {
    Q_OBJECT
public:
    // baseUrl: the chosen web API base URL ("" when none: the request
    // fails); key: the parameter cipher's key.
    Tfrmuserreg(const QString& baseUrl, std::string key, QWidget* parent = nullptr);

    void btnloginClick();
    bool requestRunning() const { return m_reply != nullptr; }
    // How long the request may go without an answer.
    void setRequestTimeout(int ms) { m_timeoutMs = ms; }

    QLabel* txtcaption;
    QToolButton* closebtn;
    QLineEdit* edtuser;
    QLineEdit* edtpwd;
    QLineEdit* edtpwd2;
    QLineEdit* edtmail;
    QLineEdit* edtmob;
    QLineEdit* edtqq;
    QPushButton* btnlogin;
    QPushButton* btnreg;

signals:
    // The request has ended, with whatever outcome (tests wait for it).
    void requestFinished();

private:
    QString m_baseUrl;
    std::string m_key;
    QNetworkAccessManager* m_http;
    QPointer<QNetworkReply> m_reply;
    int m_timeoutMs;
};

}  // namespace cf
