#pragma once
// Small builders shared by the main window's strips.

#include <QString>

class QLabel;
class QToolButton;
class QWidget;

namespace cf::strip {

// A flat button with an image of the skin and a text beside it.
QToolButton* textButton(QWidget* parent, const QString& name, const QString& icon, const QString& text,
                        const QString& skin = {});
// A thin resize grip.
QWidget* grip(QWidget* parent, const QString& name);
// A grey centred text of an empty region.
QLabel* mutedLabel(const QString& text, QWidget* parent);

}  // namespace cf::strip
