#include "history/ui/DrawHeaderController.h"

#include "history/HisManager.h"
#include "shell/ui/ClientContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace cf {

TDrawHeaderController::TDrawHeaderController(IClientContext& ctx, QObject* parent) : QObject(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("drawheader"));
    auto* header = new QWidget;
    auto* dl = new QHBoxLayout(header);
    dl->setContentsMargins(14, 6, 14, 6);
    dl->setSpacing(8);
    auto* issueCol = new QVBoxLayout;
    issueCol->setSpacing(2);
    lbldrawissue = new QLabel(header);
    lbldrawissue->setObjectName(QStringLiteral("lbldrawissue"));
    lbldrawcount = new QLabel(header);
    lbldrawcount->setObjectName(QStringLiteral("lbldrawcount"));
    issueCol->addStretch();
    issueCol->addWidget(lbldrawissue);
    issueCol->addWidget(lbldrawcount);
    issueCol->addStretch();
    dl->addLayout(issueCol);
    dl->addSpacing(12);
    for (int i = 0; i < 5; ++i) {
        auto* ball = new QLabel(header);
        ball->setObjectName(QStringLiteral("lbldrawball%1").arg(i + 1));
        ball->setFixedSize(40, 40);
        ball->setAlignment(Qt::AlignCenter);
        ball->setProperty("skin", QStringLiteral("ball"));
        lbldrawballs.append(ball);
        dl->addWidget(ball);
    }
    dl->addStretch();
    ctx.fillRegion(IClientContext::Region::DrawHeader, header);
    refresh();
}

void TDrawHeaderController::refresh() {
    const THisManager& his = m_ctx.history();
    const TDrawRec* last = his.getLast();
    auto setBall = [](QLabel* b, const QString& text) {
        b->setText(text);
        b->setProperty("empty", text.isEmpty());
        b->style()->unpolish(b);
        b->style()->polish(b);
    };
    if (!last) {
        lbldrawissue->setText(QStringLiteral("暂无开奖数据"));
        lbldrawcount->setText(QStringLiteral("本地历史 0 期"));
        for (QLabel* b : lbldrawballs) setBall(b, QString());
        return;
    }
    lbldrawissue->setText(
        QStringLiteral("第 %1 期").arg(QString::fromLatin1(last->issue().data(), int(last->issue().size()))));
    lbldrawcount->setText(QStringLiteral("本地历史 %1 期").arg(his.getCount()));
    const std::string_view hm = last->number();
    for (int i = 0; i < lbldrawballs.size(); ++i)
        setBall(lbldrawballs[i], i < int(hm.size()) ? QString(QLatin1Char(hm[i])) : QString());
}

}  // namespace cf
