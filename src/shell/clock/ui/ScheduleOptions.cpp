/*
 * Builds the options page for the scheduled shutdown and copies its four controls to and from the
 * settings. createPage must run first: readSettings and writeSettings both return early while
 * chktaskclose is null. Because the members are QPointers, they also become null again once the
 * page widget is destroyed, so a dialog without the page leaves the settings untouched.
 */
#include "shell/clock/ui/ScheduleOptions.h"

#include "shell/settings/MyPara.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cf {

QString TScheduleOptions::pageTitle() const {
    return QStringLiteral("计划任务");
}

QWidget* TScheduleOptions::createPage(QWidget* parent) {
    auto* group = new QGroupBox(QStringLiteral("自动关机"), parent);
    group->setObjectName(QStringLiteral("grpclose"));
    auto* vl = new QVBoxLayout(group);
    vl->setContentsMargins(12, 10, 12, 10);
    vl->setSpacing(12);

    chktaskclose = new QCheckBox(QStringLiteral("启用计划关机"), group);
    chktaskclose->setObjectName(QStringLiteral("chktaskclose"));
    vl->addWidget(chktaskclose);

    auto* row = new QWidget(group);
    auto* hl = new QHBoxLayout(row);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(6);
    hl->addWidget(new QLabel(QStringLiteral("关机时间设置："), row));
    // Adds one spin box, followed by its unit label, to the row. The range 0..max bounds what can
    // be written back: 0..23 for the hour and 0..59 for the minute.
    auto spin = [row, hl](const char* name, int max, const QString& unit) {
        auto* sp = new QSpinBox(row);
        sp->setObjectName(QString::fromLatin1(name));
        sp->setRange(0, max);
        sp->setSingleStep(1);
        sp->setFixedWidth(60);
        hl->addWidget(sp);
        hl->addWidget(new QLabel(unit, row));
        return sp;
    };
    // The calls run in this order so the row reads: label, hour, 时, minute, 分.
    sphour = spin("sphour", 23, QStringLiteral("时"));
    spmin = spin("spmin", 59, QStringLiteral("分"));
    hl->addStretch(1);
    vl->addWidget(row);

    chkcloseen = new QCheckBox(QStringLiteral("执行完成后即取消此计划（避免下次开机忘记取消而自动关机）"), group);
    chkcloseen->setObjectName(QStringLiteral("chkcloseen"));
    vl->addWidget(chkcloseen);
    return group;
}

void TScheduleOptions::readSettings(const TMyPara& para) {
    // Every control is made in the same createPage call, so checking one of them covers all four.
    if (!chktaskclose) return;
    chktaskclose->setChecked(para.Get(settings::keys::taskclose));
    sphour->setValue(para.Get(settings::keys::closehour));
    spmin->setValue(para.Get(settings::keys::closemin));
    chkcloseen->setChecked(para.Get(settings::keys::closeenable));
}

void TScheduleOptions::writeSettings(TMyPara& para) {
    if (!chktaskclose) return;
    para.Set(settings::keys::taskclose, chktaskclose->isChecked());
    para.Set(settings::keys::closehour, sphour->value());
    para.Set(settings::keys::closemin, spmin->value());
    para.Set(settings::keys::closeenable, chkcloseen->isChecked());
}

}  // namespace cf
