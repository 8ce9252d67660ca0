#pragma once
// The panel of one play type: its way controls, its digit rows (a label
// naming the row's position, ten stay-pressed toggles "0" … "9" and a strip
// of quick-select texts), for 2 to 5 stars the mode texts "直选", "组选",
// "自选号码" with the own-pick list and its "粘贴号码" button, and the two
// query buttons "查询趋势" and "添加窗口". The panel keeps its state while it
// is hidden; nothing here is stored.

#include "selection/PickText.h"

#include <QWidget>

#include <array>
#include <cstddef>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace cf {

class TDigitRow : public QWidget {
    Q_OBJECT
public:
    // name: the row's object name; invert: the strip starts with "反" (the
    // 1-star row).
    TDigitRow(const QString& name, const QString& labelName, const QString& stripName, bool invert,
              QWidget* parent = nullptr);

    // The captions of the toggles whose pressed state equals pressed, in
    // button order (GetRowDigits).
    QString digits(bool pressed) const;
    // Presses exactly the toggles whose digit occurs in text (SetRowDigits).
    void setDigits(const QString& text);

    void setLabel(const QString& text);
    QString label() const;

    // The quick-select text with the caption, or null.
    QToolButton* quick(const QString& caption) const;

    QLabel* txt;
    QWidget* strip;
    std::array<QToolButton*, 10> buttons{};

signals:
    // "粘": the row takes the clipboard's digits.
    void pasteClicked();

private:
    std::vector<QToolButton*> m_quick;
};

// The own-pick list's text becomes the numbers of ParseOwnPick(n, text),
// joined by single blanks (FillOwnPickMemo). A list of more than
// kOwnPickOneBlock numbers is cut into blocks of whole lines as the memo
// wraps them (a line break where a wrap would fall), so the memo lays out
// only what it shows.
inline constexpr std::size_t kOwnPickOneBlock = 2000;
void FillOwnPickMemo(int n, const QString& text, QPlainTextEdit* memo);
// The own-pick list's text as the user sees it: the blocks FillOwnPickMemo
// cut a list into join with a blank again; every other line break (one the
// user typed) stays.
QString OwnPickText(const QPlainTextEdit* memo);

class TPickPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPickPanel(int stars, QWidget* parent = nullptr);

    int stars() const { return m_stars; }
    // The way code: 1 star the pressed position, 0 for 5 stars.
    int way() const { return m_way; }
    TPickMode mode() const { return m_mode; }
    // Shows the mode's controls (2 to 5 stars; 1 star has no mode).
    void setMode(TPickMode mode);
    // The panel's height in its mode.
    int panelHeight() const;

    TDigitRow* row(int i) const { return rows[std::size_t(i)]; }
    int rowCount() const { return int(rows.size()); }

    // Way controls: the position toggles of 1 star, the check boxes of 2 to
    // 4 stars (first to last as captioned).
    std::array<QToolButton*, 5> btnsel{};
    std::vector<QCheckBox*> pc;
    std::vector<TDigitRow*> rows;
    std::array<QToolButton*, 3> modeTexts{};  // 直选, 组选, 自选号码
    QPlainTextEdit* memo = nullptr;
    QPushButton* btnpaste = nullptr;
    QPushButton* btnse = nullptr;   // 查询趋势
    QPushButton* btnadd = nullptr;  // 添加窗口

signals:
    // The panel's height changed (a mode switch).
    void heightChanged();
    // A query button: newWindow for "添加窗口".
    void queryClicked(bool newWindow, QAbstractButton* button);
    // A row's "粘".
    void rowPasteClicked(TDigitRow* row);

private:
    void buildPositions();
    void buildModeLine();
    void positionClicked(int position);
    void wayClicked(QCheckBox* box);
    void wayChanged(QCheckBox* box, bool checked);
    void applyLabels();
    void pasteOwnPick();

    int m_stars;
    int m_way;
    TPickMode m_mode = TPickMode::Direct;
    // The first row's position label while group mode shows "选号：".
    QString m_savedLabel;
    // Set while the program unchecks way boxes.
    bool m_unchecking = false;
};

}  // namespace cf
