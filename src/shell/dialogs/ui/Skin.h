#pragma once
// The program's look: the style sheet and the images under ":/skin/", and the
// fonts the windows use.

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QApplication;
class QCoreApplication;
class QToolButton;

namespace cf {

// Loads Qt's own texts in Chinese (qtbase_zh_CN: the buttons of system-style
// boxes, the standard dialogs) from Qt's translations folder, else from
// "translations" beside the executable (a copy that ships its own Qt). False
// when none was found; the texts then stay English.
bool installQtTranslations(QCoreApplication& app);

// Loads the resources and sets the application's style sheet and font.
void applySkin(QApplication& app);
// Makes the resources available (also for tests that build single windows).
void initSkin();

// An image of the skin by name ("closebtn", "maxbtn", ...) drawn at size.
QPixmap skinPixmap(const QString& name, QSize size);
QIcon skinIcon(const QString& name, QSize size = QSize(16, 16));

// The interface font: the YaHei face where it exists, a CJK face otherwise.
QFont uiFont(int pointSize, bool bold = false);

// A flat title-strip button showing a skin image.
QToolButton* makeTitleButton(QWidget* parent, const QString& objectName, const QString& image, const QString& hint);

}  // namespace cf
