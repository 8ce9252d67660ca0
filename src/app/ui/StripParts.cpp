/*
 * Builders for the strips' small widgets; each returns a new widget owned by the given parent.
 */
#include "app/ui/StripParts.h"

#include "shell/dialogs/ui/Skin.h"

#include <QLabel>
#include <QToolButton>

namespace cf::strip {

QToolButton* textButton(QWidget* parent, const QString& name, const QString& icon, const QString& text,
                        const QString& skin) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    // The skin property is set only when given, so style rules that select on it, such as the
    // title strip's "topbtn", reach just those buttons.
    if (!skin.isEmpty()) b->setProperty("skin", skin);
    b->setText(text);
    b->setToolTip(text);
    b->setIcon(skinIcon(icon));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    // NoFocus keeps a click on a strip button from taking the keyboard focus away from the
    // content.
    b->setFocusPolicy(Qt::NoFocus);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QWidget* grip(QWidget* parent, const QString& name) {
    auto* g = new QWidget(parent);
    g->setObjectName(name);
    g->setAttribute(Qt::WA_StyledBackground);
    g->setFixedWidth(6);
    return g;
}

QLabel* mutedLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setProperty("role", QStringLiteral("muted"));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace cf::strip
