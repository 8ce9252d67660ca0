#pragma once
// The sound feature's part of the options dialog, on "常规设置": the check box
// `chksound` "播放软件提示音" for the setting "playsound". The feature follows
// a change when the settings are saved.

#include "shell/options/ui/OptionsPage.h"

#include <QObject>
#include <QPointer>

class QCheckBox;

namespace cf {

class TSoundOptions : public QObject, public IOptionsPage {
    Q_OBJECT
public:
    using QObject::QObject;
    QString pageTitle() const override;
    QWidget* createPage(QWidget* parent) override;
    void readSettings(const TMyPara& para) override;
    void writeSettings(TMyPara& para) override;

private:
    QPointer<QCheckBox> chksound;
};

}  // namespace cf
