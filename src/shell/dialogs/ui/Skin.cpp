#include "shell/dialogs/ui/Skin.h"

#include "resources/ui/Resources.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QToolButton>

namespace cf {

void initSkin() {
    initResources();
}

bool installQtTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    const QString name = QStringLiteral("qtbase_zh_CN");
    const bool loaded =
        translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        translator->load(name, QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
    if (!loaded) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

void applySkin(QApplication& app) {
    initSkin();
    app.setFont(uiFont(9));
    // The text colour of every window goes in the palette, not in a style
    // sheet rule matching every widget: such a rule makes the style sheet
    // style polish each widget of its own, which was a fifth of the start.
    QPalette palette = app.palette();
    const QColor text(0x1F, 0x2D, 0x3D);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    app.setPalette(palette);
    QFile qss(QStringLiteral(":/skin/chengfeng.qss"));
    if (qss.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(qss.readAll()));
    app.setWindowIcon(skinIcon(QStringLiteral("logo"), QSize(64, 64)));
}

QPixmap skinPixmap(const QString& name, QSize size) {
    initSkin();
    QImageReader reader(QStringLiteral(":/skin/%1.svg").arg(name));
    reader.setScaledSize(size);
    QImage img = reader.read();
    if (img.isNull()) {
        // Never leave a hole: an empty square keeps the layout.
        img = QImage(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
    }
    return QPixmap::fromImage(img);
}

QIcon skinIcon(const QString& name, QSize size) {
    QIcon icon;
    icon.addPixmap(skinPixmap(name, size));
    icon.addPixmap(skinPixmap(name, size * 2));
    return icon;
}

QFont uiFont(int pointSize, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")});
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

QToolButton* makeTitleButton(QWidget* parent, const QString& objectName, const QString& image, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setProperty("skin", QStringLiteral("titlebtn"));
    b->setIcon(skinIcon(image, QSize(16, 16)));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(hint);
    b->setFixedSize(32, 28);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace cf
