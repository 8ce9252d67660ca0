/*
 * Builds the feed's options page as one check box and copies the closeupdate setting between that
 * box and a TMyPara; reading and writing are skipped while the box pointer is null.
 */
#include "net/ui/FeedOptions.h"

#include "shell/settings/MyPara.h"

#include <QCheckBox>

namespace cf {

QString TFeedOptions::pageTitle() const {
    return QStringLiteral("常规设置");
}

QWidget* TFeedOptions::createPage(QWidget* parent) {
    chkupdate = new QCheckBox(QStringLiteral("关闭自动更新号码"), parent);
    chkupdate->setObjectName(QStringLiteral("chkupdate"));
    return chkupdate;
}

void TFeedOptions::readSettings(const TMyPara& para) {
    if (chkupdate) chkupdate->setChecked(para.Get(settings::keys::closeupdate));
}

void TFeedOptions::writeSettings(TMyPara& para) {
    if (chkupdate) para.Set(settings::keys::closeupdate, chkupdate->isChecked());
}

}  // namespace cf
