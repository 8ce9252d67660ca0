#pragma once
// The draw feed's part of the options dialog, on "常规设置": `chkupdate`
// "关闭自动更新号码" for the setting "closeupdate" (pushed draws are ignored
// and no history is asked after a login while it is on).

#include "shell/options/ui/OptionsPage.h"

#include <QObject>
#include <QPointer>

class QCheckBox;

namespace cf {

class TFeedOptions : public QObject, public IOptionsPage {
    Q_OBJECT
public:
    using QObject::QObject;
    QString pageTitle() const override;
    QWidget* createPage(QWidget* parent) override;
    void readSettings(const TMyPara& para) override;
    void writeSettings(TMyPara& para) override;

private:
    QPointer<QCheckBox> chkupdate;
};

}  // namespace cf
