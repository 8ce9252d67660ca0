#include "account/ui/AccountController.h"

#include "shell/ui/ClientContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace cf {

namespace {
constexpr int kCooldownSeconds = 20;
}

TAccountController::TAccountController(IClientContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("account"));
    tmrref = new QTimer(this);
    tmrref->setObjectName(QStringLiteral("tmrref"));
    tmrref->setInterval(1000);
    tmrlogin = new QTimer(this);
    tmrlogin->setObjectName(QStringLiteral("tmrlogin"));
    tmrlogin->setInterval(1000);
    tmrlogin->setSingleShot(true);
    connect(tmrref, &QTimer::timeout, this, &TAccountController::tmrrefTimer);

    auto* panel = new QWidget;
    auto* ul = new QVBoxLayout(panel);
    ul->setContentsMargins(14, 8, 14, 8);
    ul->setSpacing(4);
    auto* userRow = new QHBoxLayout;
    lbluser = new QLabel(QStringLiteral("用户：未登录"), panel);
    lbluser->setObjectName(QStringLiteral("lbluser"));
    lblref = new QPushButton(QStringLiteral("刷新"), panel);
    lblref->setObjectName(QStringLiteral("lblref"));
    lblref->setCursor(Qt::PointingHandCursor);
    lblref->setFlat(true);
    lblref->setFocusPolicy(Qt::NoFocus);
    userRow->addWidget(lbluser);
    userRow->addStretch();
    userRow->addWidget(lblref);
    ul->addLayout(userRow);
    auto* lblhint = new QLabel(QStringLiteral("登录后显示账户信息"), panel);
    lblhint->setObjectName(QStringLiteral("lbluserhint"));
    ul->addWidget(lblhint);
    ul->addStretch();
    ctx.fillRegion(IClientContext::Region::UserPanel, panel);
    m_lblrefConn = connect(lblref, &QPushButton::clicked, this, &TAccountController::lblrefClick);
}

void TAccountController::lblrefClick() {
    disconnect(m_lblrefConn);
    lblref->setEnabled(false);
    tmrrefTag = 0;
    tmrref->start();
    emit refreshRequested();
}

void TAccountController::tmrrefTimer() {
    ++tmrrefTag;
    if (tmrrefTag < kCooldownSeconds) {
        lblref->setText(QStringLiteral("%1秒").arg(kCooldownSeconds - tmrrefTag));
        return;
    }
    tmrref->stop();
    lblref->setText(QStringLiteral("刷新"));
    lblref->setEnabled(true);
    m_lblrefConn = connect(lblref, &QPushButton::clicked, this, &TAccountController::lblrefClick);
}

}  // namespace cf
