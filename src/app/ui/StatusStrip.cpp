/*
 * Builds the status strip as one row: a dot and a text for the service state, the version line, a
 * stretch, then four text buttons. Three of the buttons are relayed as the strip's own signals for
 * the main window to wire, while 计划关机 has no click handler and only carries a tip. Later changes
 * come in through the setters, which change only texts, icons and a style property the skin
 * selects on.
 */
#include "app/ui/StatusStrip.h"

#include "shell/dialogs/ui/Skin.h"
#include "app/ui/StripParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace cf {

namespace {

// Re-applies the style sheet after a property the sheet selects on changed.
void repolish(QWidget* w) {
    // Style sheets read dynamic properties only when a widget is polished, so without this
    // unpolish and polish pair a changed "connected" value would not change the colours on screen.
    w->style()->unpolish(w);
    w->style()->polish(w);
}

}  // namespace

TStatusStrip::TStatusStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("laystatus"));
    setAttribute(Qt::WA_StyledBackground);
    // The fixed height keeps the strip from growing when the window is resized.
    setFixedHeight(28);
    auto* hl = new QHBoxLayout(this);
    hl->setContentsMargins(10, 0, 8, 0);
    hl->setSpacing(6);
    imgmode = new QLabel(QStringLiteral("●"), this);
    imgmode->setObjectName(QStringLiteral("imgmode"));
    txtmode = new QLabel(this);
    txtmode->setObjectName(QStringLiteral("txtmode"));
    txtverinfo = new QLabel(this);
    txtverinfo->setObjectName(QStringLiteral("txtverinfo"));
    hl->addWidget(imgmode);
    hl->addWidget(txtmode);
    hl->addSpacing(16);
    hl->addWidget(txtverinfo);
    // The stretch after the version line pushes the four buttons to the right end of the strip.
    hl->addStretch();

    // The schedule itself is set in the options dialog; this only names it.
    auto* btn18 = strip::textButton(this, QStringLiteral("BitmapButton18"), QStringLiteral("clock"),
                                    QStringLiteral("计划关机"));
    // This overrides the pointing hand that textButton sets, because this button has no click
    // action.
    btn18->setCursor(Qt::ArrowCursor);
    btn18->setToolTip(QStringLiteral("在“参数设置”中设置计划关机"));
    auto* btn13 = strip::textButton(this, QStringLiteral("BitmapButton13"), QStringLiteral("settings"),
                                    QStringLiteral("参数设置"));
    btnsound =
        strip::textButton(this, QStringLiteral("btnsound"), QStringLiteral("sound"), QStringLiteral("关闭声音"));
    auto* bitver =
        strip::textButton(this, QStringLiteral("bitver"), QStringLiteral("update"), QStringLiteral("检测更新"));
    for (QToolButton* b : {btn18, btn13, btnsound, bitver}) hl->addWidget(b);

    connect(btn13, &QToolButton::clicked, this, &TStatusStrip::optionsClicked);
    connect(btnsound, &QToolButton::clicked, this, &TStatusStrip::soundClicked);
    connect(bitver, &QToolButton::clicked, this, &TStatusStrip::updateClicked);
    // Starting in the disconnected state sets the text and the skin property before any report
    // arrives.
    setServiceState(false);
}

void TStatusStrip::setServiceState(bool connected) {
    txtmode->setText(connected ? QStringLiteral("服务连接中") : QStringLiteral("服务未连接"));
    // The colours are the skin's, chosen by this property.
    for (QLabel* l : {imgmode, txtmode}) {
        l->setProperty("connected", connected);
        repolish(l);
    }
}

void TStatusStrip::setVersionLine(const QString& text) {
    txtverinfo->setText(text);
}

void TStatusStrip::setSoundOn(bool on) {
    // The text names what a click would do: while sounds play, the button offers to turn them off.
    const QString text = on ? QStringLiteral("关闭声音") : QStringLiteral("打开声音");
    btnsound->setIcon(skinIcon(on ? QStringLiteral("sound") : QStringLiteral("nosound")));
    btnsound->setText(text);
    btnsound->setToolTip(text);
}

}  // namespace cf
