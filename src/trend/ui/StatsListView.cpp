/*
 * Provides a read-only, single-selection list for the statistics tabs, whose cells are coloured by
 * a tone stored in each item under ToneRole. The delegate asks the view for the tone's colour and
 * for the separator colour at paint time, so changing those view colours affects every cell at the
 * next paint. selectRowSilently changes the selection without the view or its selection model
 * emitting signals.
 */
#include "trend/ui/StatsListView.h"

#include <QHeaderView>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace cf {

namespace {

class TToneDelegate : public QStyledItemDelegate {
public:
    explicit TToneDelegate(TStatsListView* view) : QStyledItemDelegate(view), m_view(view) {}

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Tones other than Label, Above and Below give an invalid colour, and the style's text
        // colour stays.
        const QColor c = m_view->toneColor(index.data(TStatsListView::ToneRole).toInt());
        if (c.isValid()) option->palette.setColor(QPalette::Text, c);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QColor sep = m_view->separatorColor();
        // No separator is drawn after the last column, or when the separator colour is invalid.
        if (!sep.isValid() || index.column() + 1 >= index.model()->columnCount()) return;
        painter->save();
        painter->setPen(QPen(sep, 1, Qt::DashDotLine));
        // QRect::right() is the last pixel inside the cell, so the dashed line lies on the cell's
        // own edge.
        const int x = option.rect.right();
        painter->drawLine(x, option.rect.top(), x, option.rect.bottom());
        painter->restore();
    }

private:
    TStatsListView* m_view;
};

}  // namespace

TStatsListView::TStatsListView(const QString& name, const QStringList& headers, QWidget* parent) : QTreeWidget(parent) {
    setObjectName(name);
    setColumnCount(int(headers.size()));
    setHeaderLabels(headers);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tabs get what the selection panels leave; a few rows are enough.
    setMinimumHeight(40);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    header()->setDefaultAlignment(Qt::AlignCenter);
    header()->setStretchLastSection(true);
    // Parenting the delegate to the view ties the delegate's lifetime to the view.
    setItemDelegate(new TToneDelegate(this));
}

QColor TStatsListView::toneColor(int tone) const {
    switch (tone) {
        case Label:
            return m_label;
        case Above:
            return m_above;
        case Below:
            return m_below;
        default:
            return {};
    }
}

int TStatsListView::selectedRow() const {
    const QList<QTreeWidgetItem*> sel = selectedItems();
    // Under single selection the first selected item is the row. The result is -1 when nothing is
    // selected.
    return sel.isEmpty() ? -1 : indexOfTopLevelItem(sel.front());
}

void TStatsListView::selectRowSilently(int row) {
    const QSignalBlocker block(this);
    // The selection model emits its own signals, so it is blocked as well as the view.
    const QSignalBlocker blockSelection(selectionModel());
    clearSelection();
    // A row out of range leaves the list with nothing selected.
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        setCurrentItem(item);
        item->setSelected(true);
    }
    // Requests a repaint of the rows after the silent change.
    viewport()->update();
}

}  // namespace cf
