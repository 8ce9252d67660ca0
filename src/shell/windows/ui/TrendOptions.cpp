/*
 * Builds the "常规设置" options page with two check boxes and copies their states to and from TMyPara.
 * readSettings and writeSettings work only after createPage has made the boxes; the QPointer
 * fields turn null once the page is gone, so both calls then do nothing.
 */
#include "shell/windows/ui/TrendOptions.h"

#include "shell/settings/MyPara.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>

namespace cf {

QString TTrendOptions::pageTitle() const {
    return QStringLiteral("常规设置");
}

QWidget* TTrendOptions::createPage(QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("图形设置"), parent);
    group->setObjectName(QStringLiteral("grpgraph"));
    auto* hl = new QHBoxLayout(group);
    hl->setContentsMargins(12, 8, 12, 8);
    hl->setSpacing(24);
    chkpj = new QCheckBox(QStringLiteral("显示平均线"), group);
    chkpj->setObjectName(QStringLiteral("chkpj"));
    chkzb = new QCheckBox(QStringLiteral("显示坐标线"), group);
    chkzb->setObjectName(QStringLiteral("chkzb"));
    hl->addWidget(chkpj);
    hl->addWidget(chkzb);
    hl->addStretch(1);
    return group;
}

void TTrendOptions::readSettings(const TMyPara& para) {
    // Each box is checked separately, so a page whose boxes were destroyed neither reads nor
    // writes.
    if (chkpj) chkpj->setChecked(para.Get(settings::keys::showpj));
    if (chkzb) chkzb->setChecked(para.Get(settings::keys::showzb));
}

void TTrendOptions::writeSettings(TMyPara& para) {
    if (chkpj) para.Set(settings::keys::showpj, chkpj->isChecked());
    if (chkzb) para.Set(settings::keys::showzb, chkzb->isChecked());
}

}  // namespace cf
