#pragma once
// A menu item with an object name, by which tests and scripts find it.

#include <QAction>
#include <QMenu>
#include <QString>

namespace cf {

inline QAction* addNamedAction(QMenu* menu, const char* name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

}  // namespace cf
