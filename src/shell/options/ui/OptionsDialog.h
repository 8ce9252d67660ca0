#pragma once
// The options dialog `Tfmoption` ("参数设置"): borderless, 598 × 377, a title
// strip that moves it with the caption `txtcaption` and the close button
// `closebtn`; at the left the page buttons in `rcbtns`, in the middle one
// visible page (`laytab0`, `laytab1`, `laytab4`, ...), at the bottom
// `BitmapButton1` ("确 定") and `BitmapButton2` ("取 消"). The pages are
// made of the parts the features gave (OptionsPage.h).
//
// "确 定" ends the dialog with ResultOk; "取 消", the close button, Esc and
// any other close end it without.

#include "shell/dialogs/ui/Fmbase.h"

#include <map>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace cf {

class IOptionsPage;
class TMyPara;

class Tfmoption : public TFmbase {
    Q_OBJECT
public:
    static constexpr int ResultOk = 1;
    static constexpr int ResultCancel = 2;
    static constexpr int ClientWidth = 598;
    static constexpr int ClientHeight = 377;

    // The page number of a page title: "常规设置" 0, "计划任务" 1, "版权信息" 4;
    // -1 for any other.
    static int fixedPageNumber(const QString& title);

    Tfmoption(const std::vector<IOptionsPage*>& parts, QWidget* owner = nullptr);

    // Selects the page button of that page number and shows its page; a
    // number without a page selects nothing.
    void SetTab(int page);
    // The page shown (-1 before any).
    int currentPage() const { return m_current; }
    // The page numbers, in the order of their buttons.
    std::vector<int> pageNumbers() const;
    QToolButton* pageButton(int page) const;
    QWidget* pageWidget(int page) const;

    // Every part reads, or writes, the settings.
    void readSettings(const TMyPara& para);
    void writeSettings(TMyPara& para);

    QLabel* txtcaption;
    QToolButton* closebtn;
    QWidget* rcbtns;
    QStackedWidget* pages;
    QPushButton* BitmapButton1;
    QPushButton* BitmapButton2;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Page {
        QToolButton* button;
        QWidget* widget;
    };
    std::vector<IOptionsPage*> m_parts;
    std::map<int, Page> m_pages;
    int m_current = -1;
};

}  // namespace cf
