#pragma once
// A part of an options page that is one check box bound to one Boolean
// setting. Features whose options are a single switch derive from it.

#include "shell/options/ui/OptionsPage.h"
#include "shell/settings/SettingKeys.h"

#include <QObject>
#include <QPointer>

class QCheckBox;

namespace cf {

class TCheckOption : public QObject, public IOptionsPage {
    Q_OBJECT
public:
    // title: the page it joins; name: the check box's object name.
    TCheckOption(QString title, QString name, QString text, settings::BoolKey key, QObject* parent = nullptr);
    QString pageTitle() const override { return m_title; }
    QWidget* createPage(QWidget* parent) override;
    void readSettings(const TMyPara& para) override;
    void writeSettings(TMyPara& para) override;

signals:
    // The user confirmed the dialog: the value was written to the settings.
    void written(bool checked);

private:
    QString m_title;
    QString m_name;
    QString m_text;
    settings::BoolKey m_key;
    QPointer<QCheckBox> m_box;
};

}  // namespace cf
