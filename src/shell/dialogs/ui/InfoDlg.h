#pragma once
// The information dialog: a text the user can select and copy (the login
// data of a new account, for example) and one button.

#include "shell/dialogs/ui/Fmbase.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace cf {

class Tfminfodlg : public TFmbase {
    Q_OBJECT
public:
    explicit Tfminfodlg(QWidget* parent = nullptr);

    // The text without leading and trailing blanks goes into mmo.
    void setText(const QString& text);

    QLabel* lbtitle;
    QToolButton* closebtn;
    QPlainTextEdit* mmo;
    QPushButton* btnlogin;
    int iReturn = 0;
};

// Shows the dialog modally; returns 0.
int ShowInfoDlg(const QString& text);

}  // namespace cf
