/*
 * Builds the registration dialog and sends one registration request to the web API. The
 * constructor lays out six labelled input rows from a table, plus two buttons and a title strip.
 * btnloginClick checks the typed fields with account::checkRegistration and reports the first
 * failure. If the fields pass, it builds an encrypted URL and starts an asynchronous GET whose
 * callback decodes the reply and picks the outcome. m_reply is set for as long as that request
 * runs, so at most one request is ever in flight.
 */
#include "account/ui/UserRegDialog.h"

#include "account/Registration.h"
#include "shell/dialogs/ui/InfoDlg.h"
#include "shell/dialogs/ui/MsgBox.h"
#include "webapi/ui/ApiRequest.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QToolButton>

namespace cf {

namespace {
// Fixed dialog size; the six rows start 44 px down and sit 34 px apart, so the last row is at y =
// 44 + 5 × 34 = 214 and ends at 240, above the buttons at 258.
constexpr int kWidth = 360;
constexpr int kHeight = 318;
constexpr int kRowTop = 44;
constexpr int kRowStep = 34;
}  // namespace

Tfrmuserreg::Tfrmuserreg(const QString& baseUrl, std::string key, QWidget* parent)
    : TFmbase(parent), m_baseUrl(baseUrl), m_key(std::move(key)), m_timeoutMs(kApiTimeoutMs) {
    setObjectName(QStringLiteral("frmuserreg"));
    setWindowTitle(QStringLiteral("用户注册"));
    setAttribute(Qt::WA_StyledBackground);
    // Every close frees the dialog: the cancel button, the title close button and a successful
    // registration.
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("skin", QStringLiteral("dialog"));
    setFixedSize(kWidth, kHeight);
    // Owned by the dialog, so it is freed with it.
    m_http = new QNetworkAccessManager(this);

    const TitleStrip title = buildDialogTitle(QStringLiteral("用户注册"), 30);
    txtcaption = title.title;
    txtcaption->setObjectName(QStringLiteral("txtcaption"));
    closebtn = title.close;

    // Each entry writes the edit it creates back through its edit pointer, which sets the matching
    // member field.
    struct Row {
        QLineEdit** edit;
        const char* name;
        QString label;
        QString hint;
        bool masked;
    };
    const Row rows[] = {
        {&edtuser, "edtuser", QStringLiteral("用 户 名："), QStringLiteral("请输入登录的用户名"), false},
        {&edtpwd, "edtpwd", QStringLiteral("用户密码："), QStringLiteral("请输入登录密码"), true},
        {&edtpwd2, "edtpwd2", QStringLiteral("确认密码："), QStringLiteral("请确认一次登录密码"), true},
        {&edtmail, "edtmail", QStringLiteral("E-Mail："), QStringLiteral("请输入正确的EMail地址"), false},
        {&edtmob, "edtmob", QStringLiteral("手    机："), QStringLiteral("请输入手机号码"), false},
        {&edtqq, "edtqq", QStringLiteral("QQ号  码："), QStringLiteral("请输入QQ号码"), false},
    };
    int y = kRowTop;
    for (const Row& r : rows) {
        auto* l = new QLabel(r.label, this);
        l->setGeometry(10, y, 86, 26);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(r.name));
        e->setPlaceholderText(r.hint);
        e->setGeometry(100, y, 190, 26);
        e->setMaxLength(128);
        // Only the two password rows hide their text.
        if (r.masked) e->setEchoMode(QLineEdit::Password);
        *r.edit = e;
        auto* need = new QLabel(QStringLiteral("(必填)"), this);
        need->setGeometry(296, y, 56, 26);
        // Example: the second row sits at 44 + 34 = 78.
        y += kRowStep;
    }

    btnlogin = new QPushButton(QStringLiteral("注 册"), this);
    btnlogin->setObjectName(QStringLiteral("btnlogin"));
    btnlogin->setProperty("skin", QStringLiteral("dlgbtn"));
    btnlogin->setGeometry(100, 258, 88, 28);
    btnreg = new QPushButton(QStringLiteral("取 消"), this);
    btnreg->setObjectName(QStringLiteral("btnreg"));
    btnreg->setProperty("skin", QStringLiteral("dlgbtn"));
    btnreg->setGeometry(202, 258, 88, 28);

    connect(btnlogin, &QPushButton::clicked, this, &Tfrmuserreg::btnloginClick);
    // btnreg carries the cancel label and only closes the form.
    connect(btnreg, &QPushButton::clicked, this, &QWidget::close);
    connect(closebtn, &QToolButton::clicked, this, &QWidget::close);
    centreOnScreen();
}

void Tfrmuserreg::btnloginClick() {
    // m_reply is a QPointer that stays non-null while the request runs, so a second click during a
    // request does nothing.
    if (m_reply) return;
    account::TRegForm form{edtuser->text().toStdString(), edtpwd->text().toStdString(),
                           edtpwd2->text().toStdString(), edtmail->text().toStdString(),
                           edtmob->text().toStdString(),  edtqq->text().toStdString()};
    // The check yields the message of the first failing field and the field that should take the
    // focus.
    const account::RegCheck check = account::checkRegistration(form);
    if (!check.ok()) {
        ShowMsg(QString::fromStdString(check.message), QStringLiteral("提示"), 1);
        show();
        QLineEdit* focus = nullptr;
        switch (check.focus) {
            case account::RegField::User: focus = edtuser; break;
            case account::RegField::Pwd: focus = edtpwd; break;
            case account::RegField::Pwd2: focus = edtpwd2; break;
            case account::RegField::Mail: focus = edtmail; break;
            case account::RegField::Mob: focus = edtmob; break;
            case account::RegField::Qq: focus = edtqq; break;
            // No field is tied to the failure, so the focus stays where it is.
            case account::RegField::None: break;
        }
        if (focus) focus->setFocus();
        return;
    }

    QString url;
    try {
        url = apiUrl(m_baseUrl, webapi::kEpUserLogin, account::registrationParams(form), m_key);
    } catch (const webapi::CipherError&) {
        url.clear();  // cannot be fetched: the request fails like any other
    }
    // The button stays disabled until the callback runs; apiGet is given the time-out, so the
    // callback also runs when there is no answer.
    btnlogin->setEnabled(false);
    btnlogin->setText(QStringLiteral("注册中..."));
    m_reply = apiGet(
        *m_http, url, this,
        [this, form](bool ok, const QByteArray& body) {
            // Cleared first, so requestRunning() is already false when requestFinished is emitted
            // and when any outcome dialog opens.
            m_reply.clear();
            btnlogin->setText(QStringLiteral("注 册"));
            btnlogin->setEnabled(true);
            // A failed request gives an empty ApiReply, and registrationOutcome decides what to
            // show from ok and that reply.
            const webapi::ApiReply reply = ok ? webapi::decodeReply(body.toStdString(), m_key) : webapi::ApiReply{};
            const account::RegOutcome out = account::registrationOutcome(ok, reply, form);
            // Emitted before any outcome dialog opens.
            emit requestFinished();
            switch (out.kind) {
                case account::RegOutcome::Kind::Success:
                    // Hidden before the info dialog and closed after it; close() then frees the
                    // dialog.
                    hide();
                    ShowInfoDlg(QString::fromStdString(out.text));
                    close();
                    break;
                case account::RegOutcome::Kind::Message:
                    // The form stays open with what was typed.
                    ShowSysMsg(QString::fromStdString(out.text), QStringLiteral("提示"), 1);
                    break;
                case account::RegOutcome::Kind::Nothing:
                    break;
            }
        },
        m_timeoutMs);
}

}  // namespace cf
