#pragma once
// The trend windows' part of the options dialog, on "常规设置": the group
// "图形设置" with `chkpj` "显示平均线" ("showpj") and `chkzb` "显示坐标线"
// ("showzb"). The values are taken when the next trend window is opened: they
// set the switches every trend window's drawing shares, and that window's
// check marks; the check marks of windows already open stay as they are.

#include "shell/options/ui/OptionsPage.h"

#include <QObject>
#include <QPointer>

class QCheckBox;

namespace cf {

class TTrendOptions : public QObject, public IOptionsPage {
    Q_OBJECT
public:
    using QObject::QObject;
    QString pageTitle() const override;
    QWidget* createPage(QWidget* parent) override;
    void readSettings(const TMyPara& para) override;
    void writeSettings(TMyPara& para) override;

private:
    QPointer<QCheckBox> chkpj;
    QPointer<QCheckBox> chkzb;
};

}  // namespace cf
