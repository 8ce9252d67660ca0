#pragma once
// Feedback boxes: the skinned message box (styles 1 information, 2 error,
// 3 warning, 4 question) and the system's own message box.

#include "shell/dialogs/ui/Fmbase.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace cf {

class Tfmmsg : public TFmbase {
    Q_OBJECT
public:
    static constexpr int ResultOk = 1;
    static constexpr int ResultOther = 2;

    explicit Tfmmsg(QWidget* parent = nullptr);

    // Caption, title, text, icon and buttons for a style 1 to 4; the box is
    // then centred on the screen.
    void setMessage(const QString& text, const QString& caption, int style);
    int style() const { return m_style; }

    QLabel* lbtitle;
    QToolButton* closebtn;
    QLabel* imgico;
    QLabel* lblmsg;
    QPushButton* btnok;
    QPushButton* btnclose;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void placeButtons();
    int m_style = 1;
};

// A text as a box shows it: at most kMaxMessageLines lines of at most
// kMaxMessageLineChars characters each; a longer line, and the text after
// the last line shown, are cut with "…". A peer's message of megabytes thus
// makes a box of a few lines.
inline constexpr int kMaxMessageLines = 6;
inline constexpr int kMaxMessageLineChars = 80;
QString elideMessageText(const QString& text);

// The skinned box, modal: 1 when "确 定" was pressed, 2 otherwise (also for
// the title-bar close button and any other close).
int ShowMsg(const QString& text, const QString& caption = QStringLiteral("提示"), int style = 1);

// The system's message box, top-most and without an owner. Styles: 1
// information, 2 warning, 3 error (OK, result 0); 4 question (OK and Cancel,
// result 1 for OK, 2 for Cancel); any other style shows nothing and gives 0.
int ShowSysMsg(const QString& text, const QString& caption, int style);

}  // namespace cf
