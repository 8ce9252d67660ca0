#include "shell/dialogs/ui/TipInfo.h"

#include "shell/dialogs/ui/Skin.h"

#include <QApplication>
#include <QBitmap>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTextBoundaryFinder>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace cf {

namespace {

constexpr int kTipW = 291;
constexpr int kTipH = 126;
const QRect kPanel(43, 27, 192, 71);
constexpr qreal kRadius = 5.0;
// A longer text widens the panel up to this, then wraps and grows it down.
constexpr int kMaxPanelW = 420;
constexpr int kPadX = 10;
constexpr int kPadY = 8;

QPointer<Tfmtipinfo> g_tip;

// The panel: a rounded rectangle with a vertical blue gradient and a light
// outline.
class TipPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x06, 0x4D, 0x8A));
        g.setColorAt(1, QColor(0x14, 0x5C, 0x9A));
        p.setBrush(g);
        p.setPen(QPen(QColor(0xD1, 0xD1, 0xD1), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    }
};

// The layer under the panel that carries the fade and paints the panel's
// soft shadow (3 px down and to the right).
class TipLayer : public QWidget {
public:
    using QWidget::QWidget;
    QRect panel = kPanel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF base = QRectF(panel).translated(1.5, 1.5);
        // Softness: a few widening rings whose alpha adds up to about 0.6.
        constexpr int rings = 4;
        for (int i = rings; i >= 1; --i) {
            const qreal grow = i * 0.6;
            p.setBrush(QColor(0, 0, 0, static_cast<int>(255 * 0.6 / (rings + 2))));
            p.drawRoundedRect(base.adjusted(-grow, -grow, grow, grow), kRadius + grow, kRadius + grow);
        }
    }
};

// The window's shape: only the panel and its shadow.
QBitmap tipShape(QSize window, const QRect& panel) {
    QBitmap shape(window);
    shape.clear();
    QPainter p(&shape);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    p.drawRoundedRect(QRectF(panel).adjusted(-1, -1, 4, 4), kRadius + 1, kRadius + 1);
    return shape;
}

}  // namespace

TipGeometry tipGeometry(const QString& text, const QFont& font) {
    const QFontMetrics fm(font);
    const int maxTextW = kMaxPanelW - 2 * kPadX;
    // A piece that cannot be broken (a long address) and is too long for
    // the widest panel loses its middle; everything else wraps where lines
    // may break (between words, between Chinese characters).
    TipGeometry g;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype next = lines.toNextBoundary();
        if (next < 0 || next <= at) next = text.size();
        const QString piece = text.mid(at, next - at);
        g.text += fm.horizontalAdvance(piece.trimmed()) > maxTextW
                      ? fm.elidedText(piece.trimmed(), Qt::ElideMiddle, maxTextW) +
                            (piece.back().isSpace() ? QString(piece.back()) : QString())
                      : piece;
        at = next;
    }
    int natural = 0;
    for (const QString& line : g.text.split(QLatin1Char('\n')))
        natural = std::max(natural, fm.horizontalAdvance(line));
    const int textW = std::clamp(natural + 2, kPanel.width() - 2 * kPadX, maxTextW);
    const int textH = fm.boundingRect(QRect(0, 0, textW, 100000), Qt::TextWordWrap | Qt::AlignCenter, g.text).height();
    g.panel = QRect(kPanel.topLeft(), QSize(textW + 2 * kPadX, std::max(kPanel.height(), textH + 2 * kPadY)));
    g.window = QSize(g.panel.right() + 1 + (kTipW - kPanel.right() - 1), g.panel.bottom() + 1 + (kTipH - kPanel.bottom() - 1));
    return g;
}

Tfmtipinfo::Tfmtipinfo(QWidget* anchor)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_anchor(anchor) {
    setObjectName(QStringLiteral("fmtipinfo"));
    // The name a task list or window switcher shows.
    setWindowTitle(QStringLiteral("乘风彩票趋势分析"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kTipW, kTipH);
    // Only the panel and its shadow belong to the window: where the desktop
    // cannot blend a translucent window, the rest would show as a dark box.
    setMask(tipShape(size(), kPanel));

    auto* layer = new TipLayer(this);
    m_layer = layer;
    layer->setObjectName(QStringLiteral("laytip"));
    layer->setGeometry(0, 0, kTipW, kTipH);
    opacity = new QGraphicsOpacityEffect(layer);
    opacity->setOpacity(0);
    layer->setGraphicsEffect(opacity);

    Rectangle1 = new TipPanel(layer);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->setGeometry(kPanel);

    txtinfo = new QLabel(Rectangle1);
    txtinfo->setObjectName(QStringLiteral("txtinfo"));
    txtinfo->setGeometry(QRect(QPoint(0, 0), kPanel.size()).adjusted(kPadX, kPadY, -kPadX, -kPadY));
    txtinfo->setAlignment(Qt::AlignCenter);
    txtinfo->setWordWrap(true);
    // Its colour and font are the skin's.
    txtinfo->hide();

    fani = new QPropertyAnimation(opacity, "opacity", this);
    fani->setDuration(200);
    fani->setStartValue(0.0);
    fani->setEndValue(1.0);
    connect(fani, &QPropertyAnimation::finished, this, &Tfmtipinfo::faniFinish);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(false);
    connect(Timer1, &QTimer::timeout, this, &Tfmtipinfo::Timer1Timer);

    g_tip = this;
}

Tfmtipinfo::~Tfmtipinfo() = default;  // g_tip, a QPointer, clears itself

qreal Tfmtipinfo::panelOpacity() const {
    return opacity->opacity();
}

void Tfmtipinfo::ShowTip(const QString& text, int ms) {
    fani->stop();
    Timer1->stop();
    if (m_tag == 1) hide();

    // The panel fits the text: wider for a long line, taller for more lines.
    txtinfo->ensurePolished();
    const TipGeometry g = tipGeometry(text, txtinfo->font());
    setFixedSize(g.window);
    setMask(tipShape(g.window, g.panel));
    auto* layer = static_cast<TipLayer*>(m_layer);
    layer->panel = g.panel;
    layer->setGeometry(QRect(QPoint(0, 0), g.window));
    Rectangle1->setGeometry(g.panel);
    txtinfo->setGeometry(QRect(QPoint(0, 0), g.panel.size()).adjusted(kPadX, kPadY, -kPadX, -kPadY));

    QRect a;
    QWidget* anchor = m_anchor ? m_anchor.data() : QApplication::activeWindow();
    if (anchor && anchor->isVisible())
        a = anchor->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        a = s->availableGeometry();
    move(a.left() + a.width() / 2 - width() / 2 + 20, a.top() + a.height() / 2 - height() / 2);

    opacity->setOpacity(0);
    fani->setDirection(QAbstractAnimation::Forward);
    fani->setStartValue(0.0);
    fani->setEndValue(1.0);
    txtinfo->setText(g.text);
    txtinfo->hide();
    Timer1->setInterval(std::max(ms, 0));
    m_tag = 0;

    show();
    raise();
    fani->start();
}

void Tfmtipinfo::faniFinish() {
    if (m_tag == 0) {
        m_tag = 1;
        txtinfo->show();
        Timer1->start();
    } else {
        hide();
    }
}

void Tfmtipinfo::Timer1Timer() {
    Timer1->stop();
    txtinfo->hide();
    fani->setDirection(QAbstractAnimation::Backward);
    fani->start();
}

Tfmtipinfo* Tfmtipinfo::instance() {
    if (!g_tip) g_tip = new Tfmtipinfo;
    return g_tip;
}

void ShowTip(const QString& text, int ms) {
    Tfmtipinfo::instance()->ShowTip(text, ms);
}

}  // namespace cf
