#pragma once
// The number filter window "乘风趋势 - 号码过滤": star count (二星 … 五星),
// banker mode (组选: any position, 直选: one column per position), the banker
// columns, the kill digits, the span and sum sets with "排除" / "包含", and
// "生成号码" with the output list, its count, "复制号码" and "查看趋势". The
// window keeps every control's state, the last result included, while it
// is hidden; closing it only hides it.

#include "filter/NumberFilter.h"
#include "shell/dialogs/ui/Fmbase.h"

#include <array>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace cf {

class Tfmsh : public TFmbase {
    Q_OBJECT
public:
    explicit Tfmsh(QWidget* parent = nullptr);

    // The filters as the controls hold them.
    TFilterChoices readChoices() const;

    // "生成号码", "复制号码", "查看趋势".
    void Button1Click();
    void Button2Click();
    void Button3Click();

    int iwsindex = 2;   // star count, 2 to 5
    int iselindex = 0;  // 0 组选, 1 直选

    std::array<QRadioButton*, 4> rbws{};  // rb2 … rb5
    QRadioButton* RadioButton4;           // 组选
    QRadioButton* RadioButton5;           // 直选
    QLabel* txt1;                         // header of column 1
    std::array<QWidget*, 5> columns{};    // banker columns 1 to 5
    std::array<QListWidget*, 5> lbsel{};  // lbsel, lbsel2 … lbsel5
    QWidget* laydel;                      // the kill column
    QListWidget* lbdel;
    QRadioButton* rbkd;                        // span "排除"
    QRadioButton* RadioButton2;                // span "包含"
    std::array<QCheckBox*, 10> kd{};           // span boxes 0 … 9
    QRadioButton* rbhz;                        // sum "排除"
    QRadioButton* rbhzin;                      // sum "包含"
    std::array<QCheckBox*, kMaxSum + 1> hz{};  // sum boxes 0 … 45
    QPushButton* Button1;
    QPlainTextEdit* mmh;
    QLabel* txtcount;
    QPushButton* Button2;
    QPushButton* Button3;
    QToolButton* btnmin;

signals:
    void tipRequested(const QString& text, int ms);
    // "查看趋势": the star count and the output list's trimmed text.
    void viewTrendRequested(int iws, const QString& numbers);

private:
    QWidget* buildColumn(int index, const QString& header, QListWidget*& list, const char* listName);
    QWidget* buildSpanGroup();
    QWidget* buildSumGroup();
    // Star count or mode changed: sum boxes and columns follow.
    void relayout();
};

}  // namespace cf
