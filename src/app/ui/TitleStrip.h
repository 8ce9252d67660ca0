#pragma once
// The main window's title strip `topbox`: the caption row (logo, caption,
// the text buttons 置顶, 意见建议, 菜单 and the window buttons) and, below
// it, the places of the draw header `laydraw` and the user panel `layuser`.
// It only shows and reports; the main window wires what the buttons do.

#include <QWidget>

class QLabel;
class QToolButton;

namespace cf {

class TFmbase;

class TTitleStrip : public QWidget {
    Q_OBJECT
public:
    // window: the borderless window moved by the caption and sized by the
    // strip's right grip.
    explicit TTitleStrip(TFmbase* window);

    void setCaption(const QString& text);
    // The look of the two toggles.
    void setOnTop(bool on);
    void setMaximised(bool on);

    QWidget* drawPlace() const { return laydraw; }
    QWidget* userPlace() const { return layuser; }

signals:
    void topClicked();
    void supportClicked();
    void menuClicked();
    void minimiseClicked();
    void maximiseClicked();
    void closeClicked();

private:
    QLabel* txtcaption;
    QToolButton* btntop;
    QToolButton* maxbtn;
    QWidget* laydraw;
    QWidget* layuser;
};

}  // namespace cf
