/*
 * Binds one check box to one Boolean setting: createPage makes the box, readSettings shows the
 * stored value and writeSettings stores the box's state and reports it through written.
 */
#include "shell/options/ui/CheckOption.h"

#include "shell/settings/MyPara.h"

#include <QCheckBox>

namespace cf {

TCheckOption::TCheckOption(QString title, QString name, QString text, settings::BoolKey key, QObject* parent)
    : QObject(parent), m_title(std::move(title)), m_name(std::move(name)), m_text(std::move(text)), m_key(key) {}

QWidget* TCheckOption::createPage(QWidget* parent) {
    m_box = new QCheckBox(m_text, parent);
    m_box->setObjectName(m_name);
    return m_box;
}

void TCheckOption::readSettings(const TMyPara& para) {
    if (m_box) m_box->setChecked(para.Get(m_key));
}

void TCheckOption::writeSettings(TMyPara& para) {
    // The box is held weakly, so before createPage, or once the dialog has destroyed it, nothing
    // is written.
    if (!m_box) return;
    para.Set(m_key, m_box->isChecked());
    emit written(m_box->isChecked());
}

}  // namespace cf
