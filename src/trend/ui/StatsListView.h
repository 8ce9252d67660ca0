#pragma once
// The list of a statistics tab: a flat tree with a header row, whose rows
// carry a tone per cell (the label colour, above or below the theory). The
// colours are the skin's (qproperty-labelColor, -aboveColor, -belowColor,
// -separatorColor) and are looked up when a cell is painted, so a list
// filled before the skin reached it still shows them. With a separator
// colour set, the cells are parted by dash-dot lines.

#include <QColor>
#include <QStringList>
#include <QTreeWidget>

namespace cf {

class TStatsListView : public QTreeWidget {
    Q_OBJECT
    Q_PROPERTY(QColor labelColor MEMBER m_label)
    Q_PROPERTY(QColor aboveColor MEMBER m_above)
    Q_PROPERTY(QColor belowColor MEMBER m_below)
    Q_PROPERTY(QColor separatorColor MEMBER m_separator)
public:
    // The tone of a cell, kept in its data under ToneRole.
    enum Tone { Plain = 0, Label = 1, Above = 2, Below = 3 };
    static constexpr int ToneRole = Qt::UserRole + 1;

    TStatsListView(const QString& name, const QStringList& headers, QWidget* parent = nullptr);

    QColor toneColor(int tone) const;
    QColor separatorColor() const { return m_separator; }
    // The selected row, -1 when none.
    int selectedRow() const;
    // Selects the row (or nothing for -1) without telling the listeners.
    void selectRowSilently(int row);

private:
    QColor m_label;
    QColor m_above{0x00, 0x82, 0x02};
    QColor m_below{0xB5, 0x00, 0x00};
    QColor m_separator;
};

}  // namespace cf
