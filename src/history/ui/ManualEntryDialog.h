#pragma once
// The manual-entry dialog `Tfmadd`: the proposed issue (read-only) and the
// five digits of its draw typed in by hand. Borderless, on top, centred on
// the window that opens it, not modal, freed when closed. "确 定" checks the
// number (digits only, exactly five, blanks around it dropped); a bad one is
// named in a message box and the focus goes back to the number box, a good
// one goes out as entered() and the dialog closes.

#include "shell/dialogs/ui/Fmbase.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace cf {

class Tfmadd : public TFmbase {
    Q_OBJECT
public:
    explicit Tfmadd(QWidget* owner);

    // The issue the entry is for; the number box is left as it is.
    void setIssue(const QString& issue);
    // Centres the dialog on its owner (or the screen) and brings it forward.
    void showOver();

    // "确 定".
    void btnokClick();

    QWidget* Layout1;
    QToolButton* btnclose;
    QLineEdit* txtqs;
    QLineEdit* txthm;
    QLabel* lblwarn;
    QPushButton* btnok;
    QPushButton* btnexit;

signals:
    // A checked entry: the issue and its five digits.
    void entered(const QString& issue, const QString& digits);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* m_owner;
};

}  // namespace cf
