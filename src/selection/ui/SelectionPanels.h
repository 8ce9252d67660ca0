#pragma once
// The selection column of the main window: the heading "玩法：" with the
// bet count `txttip`, the play-type radio group "5星" … "1星" and the five
// panels, of which only the checked play type's is shown. The read
// operations of the pick (GetStarCount, GetWayIndex) and the clipboard rule
// of a digit row are here; the queries are the controller's.

#include "selection/ui/PickPanel.h"

#include <QWidget>

#include <array>

class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace cf {

class TSelectionPanels : public QWidget {
    Q_OBJECT
public:
    explicit TSelectionPanels(QWidget* parent = nullptr);

    // The star count of the checked play type.
    int GetStarCount() const;
    // The way code of the checked play type (0 for 5 stars).
    int GetWayIndex() const;
    // The clipboard's digits for a row; a tip and an empty text when the
    // clipboard holds none or something else.
    QString GetClipboardDigits();

    // The panel of a play type, made when first asked for: the start builds
    // only the panel it shows.
    TPickPanel* panel(int stars) const;
    TPickPanel* currentPanel() const { return panel(GetStarCount()); }
    // Checks the play type's button and shows its panel.
    void setStarCount(int stars);

    QLabel* txttip;
    std::array<QRadioButton*, 5> rbw{};  // rbw1 … rbw5

signals:
    // The play type changed (rbw1Click) or the shown panel's height did.
    void playTypeChanged(int stars);
    void panelHeightChanged();
    // A query button of a panel.
    void queryRequested(int stars, bool newWindow, QAbstractButton* button);
    void tipRequested(const QString& text, int ms);

private:
    void rbw1Click();
    TPickPanel* makePanel(int stars) const;

    mutable std::array<TPickPanel*, 5> lblx{};  // lblx1 … lblx5, made on first use
    QVBoxLayout* m_layout;
    int m_panelsAt = 0;  // the layout index of lblx1's place
};

}  // namespace cf
