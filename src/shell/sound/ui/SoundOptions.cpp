/*
 * Puts the check box for playsound on the page "常规设置" and copies the setting between the box and
 * the TMyPara the options dialog passes in.
 */
#include "shell/sound/ui/SoundOptions.h"

#include "shell/settings/MyPara.h"

#include <QCheckBox>

namespace cf {

QString TSoundOptions::pageTitle() const {
    return QStringLiteral("常规设置");
}

QWidget* TSoundOptions::createPage(QWidget* parent) {
    chksound = new QCheckBox(QStringLiteral("播放软件提示音"), parent);
    chksound->setObjectName(QStringLiteral("chksound"));
    return chksound;
}

void TSoundOptions::readSettings(const TMyPara& para) {
    // Both reads and writes check chksound, so calling them before createPage does nothing.
    if (chksound) chksound->setChecked(para.Get(settings::keys::playsound));
}

void TSoundOptions::writeSettings(TMyPara& para) {
    if (chksound) para.Set(settings::keys::playsound, chksound->isChecked());
}

}  // namespace cf
