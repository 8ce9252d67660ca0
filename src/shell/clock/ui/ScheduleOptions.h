#pragma once
// The scheduled shutdown's page of the options dialog, "计划任务": the group
// "自动关机" with `chktaskclose` "启用计划关机" ("taskclose"), the time
// "关机时间设置：" `sphour` "时" (0 to 23, "closehour") `spmin` "分" (0 to 59,
// "closemin") and `chkcloseen` ("closeenable": the schedule switches itself
// off after it has run). The clock reads the settings on every check.

#include "shell/options/ui/OptionsPage.h"

#include <QObject>
#include <QPointer>

class QCheckBox;
class QSpinBox;

namespace cf {

class TScheduleOptions : public QObject, public IOptionsPage {
    Q_OBJECT
public:
    using QObject::QObject;
    QString pageTitle() const override;
    QWidget* createPage(QWidget* parent) override;
    void readSettings(const TMyPara& para) override;
    void writeSettings(TMyPara& para) override;

private:
    QPointer<QCheckBox> chktaskclose;
    QPointer<QSpinBox> sphour;
    QPointer<QSpinBox> spmin;
    QPointer<QCheckBox> chkcloseen;
};

}  // namespace cf
