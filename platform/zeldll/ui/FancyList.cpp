#include "ZelWindows.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
// Paints each row with the colours the owner gives at paint time.
class RowColorDelegate : public QStyledItemDelegate {
public:
    explicit RowColorDelegate(FancyList* list) : QStyledItemDelegate(list), list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        QColor text = Qt::black, background = Qt::white;
        if (list->RowColors(index.row(), text, background) && !(option.state & QStyle::State_Selected)) {
            painter->fillRect(option.rect, background);
            opt.palette.setColor(QPalette::Text, text);
        }
        QStyledItemDelegate::paint(painter, opt, index);
        if (list->GridLines()) {
            // Each cell draws its right and bottom edge, so neighbours share one line.
            painter->save();
            painter->setPen(FancyList::kGridColor);
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->restore();
        }
    }

private:
    FancyList* list;
};
} // namespace

FancyList::FancyList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setColumnCount(0);
    setHeaderHidden(true);
    setItemDelegate(new RowColorDelegate(this));
}

bool FancyList::RowColors(int row, QColor& text, QColor& background) const {
    text = Qt::black;
    background = Qt::white;
    return rowColor ? rowColor(row, text, background) : false;
}

void FancyList::AddColumn(const QString& caption, int format, int width) {
    const int column = columnCount();
    setColumnCount(column + 1);
    QTreeWidgetItem* header = headerItem();
    header->setText(column, caption);
    const Qt::Alignment align = format == 1 ? Qt::AlignRight : (format == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    header->setTextAlignment(column, align | Qt::AlignVCenter);
    setColumnWidth(column, width);
    setHeaderHidden(false);
}

void FancyList::DeleteAllColumns() {
    clear();
    setColumnCount(0);
    setHeaderHidden(true);
}

int FancyList::AddRow(const QStringList& cells) {
    auto* item = new QTreeWidgetItem(this, cells);
    for (int c = 0; c < columnCount(); ++c)
        item->setTextAlignment(c, Qt::Alignment(headerItem()->textAlignment(c)));
    return indexOfTopLevelItem(item);
}

QString FancyList::GetItemText(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

int FancyList::GetSelectedRow() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void FancyList::SelectRow(int row) {
    clearSelection();
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setSelected(true);
        setCurrentItem(item);
    }
}

void FancyList::EnsureVisible(int row) {
    if (QTreeWidgetItem* item = topLevelItem(row))
        scrollToItem(item);
}
