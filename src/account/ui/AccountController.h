#pragma once
// The account feature: the user panel of the title strip (the logged-in
// user and its "刷新" link with a 20-second cooldown, `tmrref`), the login
// start (`tmrlogin`) and whether automatic login is suppressed (`bForce`).

#include <QMetaObject>
#include <QObject>

class QLabel;
class QPushButton;
class QTimer;

namespace cf {

class IClientContext;

class TAccountController : public QObject {
    Q_OBJECT
public:
    explicit TAccountController(IClientContext& ctx, QObject* parent = nullptr);

    // A tick of the refresh cooldown.
    void tmrrefTimer();

    QTimer* tmrref;
    QTimer* tmrlogin;
    int tmrrefTag = 0;
    bool bForce = false;

signals:
    // Refresh the logged-in user's information ("刷新").
    void refreshRequested();

private:
    void lblrefClick();

    IClientContext& m_ctx;
    QLabel* lbluser;
    QPushButton* lblref;
    QMetaObject::Connection m_lblrefConn;
};

}  // namespace cf
