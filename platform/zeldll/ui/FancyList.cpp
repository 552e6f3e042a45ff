#include "ZelWindows.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {
// Room a row keeps beyond its text's line height: a pixel above and below the text, and the grid
// line, which is drawn over the cell's last pixel row and would otherwise hide the descenders and
// underscores.
constexpr int kRowRoom = 3;

// Paints each row with the colours the owner gives at paint time.
class RowColorDelegate : public QStyledItemDelegate {
public:
    explicit RowColorDelegate(FancyList* list) : QStyledItemDelegate(list), list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        if (list->WrapsColumn(index.column()))
            opt.features |= QStyleOptionViewItem::WrapText;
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

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        if (list->WrapsColumn(index.column())) {
            // The style wraps only within a valid rectangle: the column's width, any height.
            opt.features |= QStyleOptionViewItem::WrapText;
            opt.rect = QRect(0, 0, list->columnWidth(index.column()) - 1, QWIDGETSIZE_MAX);
        }
        QSize size = QStyledItemDelegate::sizeHint(opt, index);
        size.rwidth() += 1; // the grid line over the cell's right edge
        size.rheight() = std::max(size.height(), opt.fontMetrics.height()) + kRowRoom;
        return size;
    }

private:
    FancyList* list;
};

// A header whose captions wrap at word boundaries when their column is narrower, growing as many
// lines high as the longest caption needs.
class WrappingHeader : public QHeaderView {
public:
    explicit WrappingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    QSize sizeHint() const override {
        QSize size = QHeaderView::sizeHint();
        const int extra = WrappedTextHeight() - fontMetrics().height();
        if (extra > 0)
            size.rheight() += extra;
        return size;
    }

    // Width a caption needs so that none of its words is cut.
    int LeastSectionWidth(const QString& caption) const {
        int widest = 0;
        for (const QString& word : caption.split(u' ', Qt::SkipEmptyParts))
            widest = std::max(widest, fontMetrics().horizontalAdvance(word));
        return widest + 2 * Margin() + 1;
    }

private:
    int Margin() const { return style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this); }

    int WrappedTextHeight() const {
        int height = 0;
        for (int i = 0; i < count(); ++i) {
            const QString caption = model() ? model()->headerData(i, orientation()).toString() : QString();
            const int width = std::max(1, sectionSize(i) - 2 * Margin());
            height = std::max(
                height, fontMetrics()
                            .boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextWordWrap, caption)
                            .height());
        }
        return height;
    }
};
} // namespace

FancyList::FancyList(QWidget* parent) : QTreeWidget(parent) {
    setHeader(new WrappingHeader(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setColumnCount(0);
    setHeaderHidden(true);
    setItemDelegate(new RowColorDelegate(this));
    // A list disabled while its owner works is still read: its text keeps the enabled colour.
    QPalette p = palette();
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, p.color(QPalette::Active, QPalette::ButtonText));
    setPalette(p);

    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { FitRows(first, last); });
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                FitRows(topLeft.row(), bottomRight.row());
            });
    connect(model(), &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 0; c < columnCount() && c < leastWidths.size(); ++c)
            setColumnWidth(c, leastWidths[c]);
        FitColumnsToCaptions();
    });
    connect(header(), &QHeaderView::sectionResized, this, [this] { updateGeometries(); });
}

FancyList::~FancyList() {
    // The model goes with the widget's children, after this list's own members: it must not
    // report its last reset here.
    disconnect(model(), nullptr, this, nullptr);
}

void FancyList::FitRows(int first, int last) {
    if (columnCount() == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = std::max(first, 0); row <= last && row < topLevelItemCount(); ++row)
        for (int column = 0; column < columnCount(); ++column)
            if (!WrapsColumn(column)) {
                const QModelIndex index = model()->index(row, column);
                Widen(column, itemDelegateForIndex(index)->sizeHint(option, index).width());
            }
}

void FancyList::FitColumnsToCaptions() {
    const auto* wrapping = static_cast<const WrappingHeader*>(header());
    for (int column = 0; column < columnCount(); ++column)
        Widen(column, wrapping->LeastSectionWidth(headerItem()->text(column)));
    FitWrappingColumn();
}

void FancyList::Widen(int column, int width) {
    if (width <= columnWidth(column))
        return;
    setColumnWidth(column, width);
    if (!WrapsColumn(column))
        FitWrappingColumn();
}

void FancyList::FitWrappingColumn() {
    if (wrappingColumn < 0 || wrappingColumn >= columnCount())
        return;
    int others = 0;
    for (int column = 0; column < columnCount(); ++column)
        if (column != wrappingColumn)
            others += columnWidth(column);
    const int room = viewport()->width() - others;
    const auto* wrapping = static_cast<const WrappingHeader*>(header());
    const int width = std::max({leastWidths.value(wrappingColumn), room,
                                wrapping->LeastSectionWidth(headerItem()->text(wrappingColumn))});
    if (width == columnWidth(wrappingColumn))
        return;
    setColumnWidth(wrappingColumn, width);
    // Row heights follow the wrapped text at the new width.
    scheduleDelayedItemsLayout();
}

void FancyList::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    FitWrappingColumn();
}

void FancyList::SetWrappingColumn(int column) {
    wrappingColumn = column;
    setUniformRowHeights(column < 0);
    FitWrappingColumn();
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
    const Qt::Alignment align =
        format == 1 ? Qt::AlignRight : (format == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    header->setTextAlignment(column, align | Qt::AlignVCenter | Qt::Alignment::fromInt(Qt::TextWordWrap));
    leastWidths.resize(column + 1);
    leastWidths[column] = width;
    setColumnWidth(column, width);
    setHeaderHidden(false);
    FitColumnsToCaptions();
}

void FancyList::DeleteAllColumns() {
    clear();
    leastWidths.clear();
    wrappingColumn = -1;
    setUniformRowHeights(true);
    setColumnCount(0);
    setHeaderHidden(true);
}

namespace {
void AlignAsHeader(QTreeWidgetItem& item, const QTreeWidgetItem& header, int columns) {
    for (int c = 0; c < columns; ++c)
        item.setTextAlignment(c, Qt::Alignment::fromInt(header.textAlignment(c) & ~Qt::TextWordWrap));
}
} // namespace

int FancyList::AddRow(const QStringList& cells) {
    auto* item = new QTreeWidgetItem(this, cells);
    AlignAsHeader(*item, *headerItem(), columnCount());
    return indexOfTopLevelItem(item);
}

void FancyList::AddRows(const QList<QStringList>& rows, int firstData) {
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const QStringList& cells : rows) {
        auto* item = new QTreeWidgetItem(cells);
        AlignAsHeader(*item, *headerItem(), columnCount());
        item->setData(0, Qt::UserRole, firstData++);
        items << item;
    }
    addTopLevelItems(items);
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
