#include "shell/dialogs/ui/Skin.h"

#include "resources/ui/Resources.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QPainter>
#include <QStyleOption>
#include <QStyle>
#include <QIconEngine>
#include <QHash>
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
    // Each picture is drawn once per size and run (the draw header's balls,
    // the markers and the buttons ask for the same ones many times).
    static QHash<QString, QPixmap> drawn;
    const QString key = QStringLiteral("%1@%2x%3").arg(name).arg(size.width()).arg(size.height());
    if (const auto it = drawn.constFind(key); it != drawn.cend()) return *it;
    initSkin();
    QImageReader reader(QStringLiteral(":/skin/%1.svg").arg(name));
    reader.setScaledSize(size);
    QImage img = reader.read();
    if (img.isNull()) {
        // Never leave a hole: an empty square keeps the layout.
        img = QImage(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
    }
    return drawn.insert(key, QPixmap::fromImage(img)).value();
}

namespace {

// An icon drawn from the skin's picture at the size it is shown at, when it
// is first shown: the start draws only what it shows, at the screen's
// pixel ratio.
class TSkinIconEngine : public QIconEngine {
public:
    explicit TSkinIconEngine(QString name) : m_name(std::move(name)) {}
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        QPixmap p = skinPixmap(m_name, size);
        if (mode == QIcon::Disabled) {
            QStyleOption opt;
            return QApplication::style()->generatedIconPixmap(QIcon::Disabled, p, &opt);
        }
        return p;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap p = pixmap(rect.size() * dpr, mode, state);
        p.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect, p);
    }
    QIconEngine* clone() const override { return new TSkinIconEngine(m_name); }
    QString key() const override { return QStringLiteral("cf-skin"); }

private:
    QString m_name;
};

}  // namespace

QIcon skinIcon(const QString& name, QSize size) {
    Q_UNUSED(size);
    return QIcon(new TSkinIconEngine(name));
}

namespace {

// The skin's typefaces in order of preference, those installed first: a
// name the system does not have would have it search its whole font list
// for a stand-in, for every size, script and weight the windows use.
const QStringList& uiFamilies() {
    static const QStringList families = [] {
        const QStringList wanted = {QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("sans-serif")};
        // The names as installed, without asking the system for aliases.
        const QStringList present = QFontDatabase::families();
        QStringList installed, missing;
        for (const QString& f : wanted) (present.contains(f, Qt::CaseInsensitive) ? installed : missing) << f;
        return installed + missing;
    }();
    return families;
}

}  // namespace

QFont uiFont(int pointSize, bool bold) {
    QFont f;
    f.setFamilies(uiFamilies());
    f.setPointSize(pointSize);
    f.setBold(bold);
#ifndef Q_OS_WIN
    // Unhinted glyphs are laid out from the font's own advances; hinting
    // had FreeType fit every Chinese glyph of every size before a label
    // could measure its text (a tenth of the start). Windows keeps its own
    // rasteriser's default.
    f.setHintingPreference(QFont::PreferNoHinting);
#endif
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
