#include "ZelWindows.h"

#include <QGlyphRun>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

namespace {
// Room a row keeps beyond its text's line height: a pixel above and below the text, and the grid
// line, which is drawn over the cell's last pixel row and would otherwise hide the descenders and
// underscores.
constexpr int kRowRoom = 3;

// What a cell asks of the list that holds it when it is painted or measured.
class CellLook {
public:
    virtual ~CellLook() = default;
    virtual bool GridLines() const = 0;
    virtual bool WrapsColumn(int column) const = 0;
    virtual int ColumnWidth(int column) const = 0;
    // The row's own colours, when it has them.
    virtual bool RowColors(int row, QColor& text, QColor& background) const = 0;
    // The alignment of a cell that has none of its own.
    virtual Qt::Alignment ColumnAlignment(int column) const = 0;
};

class ListLook : public CellLook {
public:
    explicit ListLook(const FancyList& list) : list(list) {}
    bool GridLines() const override { return list.GridLines(); }
    bool WrapsColumn(int column) const override { return list.WrapsColumn(column); }
    int ColumnWidth(int column) const override { return list.columnWidth(column); }
    bool RowColors(int row, QColor& text, QColor& background) const override {
        return list.RowColors(row, text, background);
    }
    Qt::Alignment ColumnAlignment(int column) const override { return list.ColumnAlignment(column); }

private:
    const FancyList& list;
};

class ModelListLook : public CellLook {
public:
    explicit ModelListLook(const FancyModelList& list) : list(list) {}
    bool GridLines() const override { return list.GridLines(); }
    bool WrapsColumn(int) const override { return false; }
    int ColumnWidth(int column) const override { return list.columnWidth(column); }
    bool RowColors(int, QColor&, QColor&) const override { return false; }
    Qt::Alignment ColumnAlignment(int) const override { return Qt::AlignLeft | Qt::AlignVCenter; }

private:
    const FancyModelList& list;
};

// Paints each row with the colours the owner gives at paint time, and the grid lines.
class FancyDelegate : public QStyledItemDelegate {
public:
    FancyDelegate(QObject* parent, std::unique_ptr<CellLook> look)
        : QStyledItemDelegate(parent), look(std::move(look)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        // A selected row shows by its colour; no cell draws a focus frame of its own.
        opt.state &= ~QStyle::State_HasFocus;
        if (look->WrapsColumn(index.column()))
            opt.features |= QStyleOptionViewItem::WrapText;
        QColor text = Qt::black, background = Qt::white;
        if (look->RowColors(index.row(), text, background) && !(option.state & QStyle::State_Selected)) {
            painter->fillRect(option.rect, background);
            opt.palette.setColor(QPalette::Text, text);
        }
        QStyledItemDelegate::paint(painter, opt, index);
        if (look->GridLines()) {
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
        if (look->WrapsColumn(index.column())) {
            // The style wraps only within a valid rectangle: the column's width, any height.
            opt.features |= QStyleOptionViewItem::WrapText;
            opt.rect = QRect(0, 0, look->ColumnWidth(index.column()) - 1, QWIDGETSIZE_MAX);
        }
        QSize size = QStyledItemDelegate::sizeHint(opt, index);
        size.rwidth() += 1; // the grid line over the cell's right edge
        size.rheight() = std::max(size.height(), opt.fontMetrics.height()) + kRowRoom;
        return size;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(Qt::TextAlignmentRole).isValid())
            option->displayAlignment = look->ColumnAlignment(index.column());
    }

private:
    std::unique_ptr<CellLook> look;
};

// A header whose captions wrap at word boundaries when their column is narrower, growing as many
// lines high as the longest caption needs.
class WrappingHeader : public QHeaderView {
public:
    explicit WrappingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

    QSize sizeHint() const override {
        QSize size = QHeaderView::sizeHint();
        // The base size has room for one line. With a line height of 16 and a caption wrapped into
        // three lines, 48 - 16 = 32 pixels are added.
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

    // Lays out the captions at their present section widths and returns the tallest result.
    // Without sections it is 0, and sizeHint then adds nothing.
    int WrappedTextHeight() const {
        int height = 0;
        for (int i = 0; i < count(); ++i) {
            const QString caption = model() ? model()->headerData(i, orientation()).toString() : QString();
            // A section narrower than its margins still gets a width of 1, which keeps the
            // rectangle valid for wrapping.
            const int width = std::max(1, sectionSize(i) - 2 * Margin());
            height = std::max(
                height, fontMetrics()
                            .boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextWordWrap, caption)
                            .height());
        }
        return height;
    }
};

// A list disabled while its owner works is still read: its text keeps the enabled colour.
void KeepTextContrast(QWidget& list) {
    QPalette p = list.palette();
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Active, QPalette::Text));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, p.color(QPalette::Active, QPalette::ButtonText));
    list.setPalette(p);
}

// The roles that give a cell more than a text in the list's font.
constexpr std::array kLookRoles = {Qt::FontRole, Qt::DecorationRole, Qt::CheckStateRole, Qt::SizeHintRole};

bool IsLookRole(int role) {
    return std::find(kLookRoles.begin(), kLookRoles.end(), role) != kLookRoles.end();
}

// The roles whose change can change the room a cell needs.
bool ChangesWidth(const QList<int>& roles) {
    if (roles.isEmpty())
        return true;
    return std::any_of(roles.begin(), roles.end(), [](int role) {
        return role == Qt::DisplayRole || role == Qt::EditRole || IsLookRole(role);
    });
}

enum class CellKind {
    Empty, // nothing to show
    Plain, // a text in the list's font, nothing beside it
    Other, // an icon, a check box, a font or a size of its own, or a value shown as text
};

bool ChangesLook(int role, const QVariant& value) {
    return IsLookRole(role) ||
           ((role == Qt::DisplayRole || role == Qt::EditRole) && value.typeId() != QMetaType::QString);
}

// `data` gives the cell's value in a role; `text` is the text of a plain cell. `textOnly`: the
// cell is known to hold a text and nothing else.
template <class Data> CellKind KindOf(const Data& data, QString& text, bool textOnly = false) {
    if (!textOnly &&
        std::any_of(kLookRoles.begin(), kLookRoles.end(), [&](int role) { return data(role).isValid(); }))
        return CellKind::Other;
    const QVariant display = data(Qt::DisplayRole);
    if (!display.isValid())
        return CellKind::Empty;
    if (display.typeId() != QMetaType::QString)
        return CellKind::Other;
    text = display.toString();
    return text.isEmpty() ? CellKind::Empty : CellKind::Plain;
}
} // namespace

// A row FancyList::AddRow made, which knows whether any of its cells was given more than a text:
// for the rest, a cell's text is all that is asked. A list may hold a row per scan point, so while
// its cells are texts and its data is the row's number, the row keeps them in one string of its
// own (the cell count, each cell's length or kNoValue, then the texts) rather than in the item's
// lists of values, which cost several times as much. The first cell given anything else moves the
// row into those lists, and from then on it reads and changes as any item. Either way it reads,
// and tells the list of its changes, as an item given the same calls would.
class FancyList::TextRow : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 0x4c;
    explicit TextRow(const QStringList& cells) : QTreeWidgetItem(kType) {
        if (cells.size() >= kNoValue || std::any_of(cells.begin(), cells.end(), [](const QString& cell) {
                return cell.size() >= kNoValue;
            })) {
            Expand();
            for (int column = 0; column < cells.size(); ++column)
                QTreeWidgetItem::setData(column, Qt::DisplayRole, cells[column]);
            return;
        }
        qsizetype length = 1 + cells.size();
        for (const QString& cell : cells)
            length += cell.size();
        texts.reserve(length);
        texts += QChar(char16_t(cells.size()));
        for (const QString& cell : cells)
            texts += QChar(char16_t(cell.size()));
        for (const QString& cell : cells)
            texts += cell;
    }

    QVariant data(int column, int role) const override {
        if (!compact)
            return QTreeWidgetItem::data(column, role);
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            const std::optional<QStringView> text = Cell(column);
            return text ? QVariant(text->toString()) : QVariant();
        }
        if (role == Qt::UserRole && column == 0 && numbered)
            return number;
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override {
        if (ChangesLook(role, value))
            textOnly = false;
        FancyList* list = qobject_cast<FancyList*>(treeWidget());
        if (compact && column >= 0 && (list || !treeWidget())) {
            if ((role == Qt::DisplayRole || role == Qt::EditRole) && value.typeId() == QMetaType::QString &&
                column < kNoValue && value.toString().size() < kNoValue) {
                const QString text = value.toString();
                if (Cell(column) == QStringView(text))
                    return; // unchanged: the item would not tell the list either
                SetCell(column, text);
                return Changed(list, column, {Qt::DisplayRole, Qt::EditRole}); // one value, both roles
            }
            if (role == Qt::UserRole && column == 0 && value.typeId() == QMetaType::Int) {
                if (numbered && number == value.toInt())
                    return;
                numbered = true;
                number = value.toInt();
                return Changed(list, column, {role});
            }
        }
        Expand();
        QTreeWidgetItem::setData(column, role, value);
    }

    static bool TextOnly(const QTreeWidgetItem& item) {
        return item.type() == kType && static_cast<const TextRow&>(item).textOnly;
    }

private:
    static constexpr int kNoValue = 0xffff; // a cell's length: the cell has no value

    int Cells() const { return texts.isEmpty() ? 0 : texts[0].unicode(); }
    int Length(int column) const { return texts[1 + column].unicode(); }
    // The cell's text; none when the row has no value there.
    std::optional<QStringView> Cell(int column) const {
        if (column < 0 || column >= Cells() || Length(column) == kNoValue)
            return std::nullopt;
        qsizetype at = 1 + Cells();
        for (int c = 0; c < column; ++c)
            at += Length(c) == kNoValue ? 0 : Length(c);
        return QStringView(texts).mid(at, Length(column));
    }
    // As the item's own lists grow: the cells between the last and `column` get no value.
    void SetCell(int column, const QString& text) {
        const int count = std::max(Cells(), column + 1);
        std::vector<std::optional<QString>> cells(static_cast<size_t>(count));
        for (int c = 0; c < count; ++c)
            if (c == column)
                cells[size_t(c)] = text;
            else if (const std::optional<QStringView> old = Cell(c))
                cells[size_t(c)] = old->toString();
        QString packed;
        packed += QChar(char16_t(count));
        for (const std::optional<QString>& cell : cells)
            packed += QChar(char16_t(cell ? cell->size() : kNoValue));
        for (const std::optional<QString>& cell : cells)
            if (cell)
                packed += *cell;
        texts = packed;
    }
    // What the item's own setData tells the list.
    void Changed(FancyList* list, int column, const QList<int>& roles) {
        if (!list)
            return;
        const QModelIndex index = list->indexFromItem(this, column);
        emit list->model()->dataChanged(index, index, roles);
    }
    // Moves the cells and the number into the item's own lists, where they read the same: the
    // list is told of no change.
    void Expand() {
        if (!compact)
            return;
        std::vector<std::optional<QString>> cells;
        for (int c = 0; c < Cells(); ++c)
            cells.push_back(Cell(c) ? std::optional<QString>(Cell(c)->toString()) : std::nullopt);
        compact = false;
        texts = QString();
        const QSignalBlocker quiet(treeWidget() ? treeWidget()->model() : nullptr);
        for (size_t c = 0; c < cells.size(); ++c)
            if (cells[c])
                QTreeWidgetItem::setData(int(c), Qt::DisplayRole, *cells[c]);
        if (numbered)
            QTreeWidgetItem::setData(0, Qt::UserRole, number);
    }

    QString texts; // while `compact`
    int number = 0;
    bool numbered = false;
    bool compact = true;
    bool textOnly = true;
};

// The width a cell needs in its column. Whether a plain text of printable ASCII fits is told by
// adding up its characters' advances and the kerning of each neighbouring pair as the text engine
// applies them (in its units of 1/64 pixel), plus the overhang of the last glyph past its advance:
// what laying the text out gives, at the cost of a few table look-ups. The font's characters and
// pairs are measured as the texts first use them. A text that may not fit is laid out, so that a
// column widens exactly as far as its texts need, and so is a text with a pair the font draws as
// one glyph (a ligature such as "fi", after which the kerning is that glyph's) or another
// character; a cell with more than text is measured by its delegate. What the delegate adds around
// a text (the margins, the grid line) is taken once from its own answer for a real cell.
class FancyCellWidths {
public:
    using OptionMaker = std::function<void(QStyleOptionViewItem*)>;
    FancyCellWidths(QAbstractItemView& view, OptionMaker makeOption)
        : view(view), makeOption(std::move(makeOption)) {}

    // The list's font or style changed.
    void Forget() {
        metrics.reset();
        extra = -1;
    }

    // The width a plain cell with `text` needs, exact when it is more than `have`; `index` gives
    // the cell should the delegate be asked.
    template <class Index> int PlainCell(const QString& text, int have, const Index& index) {
        if (extra < 0) {
            const int measured = DelegateWidth(index());
            extra = measured - LaidOutWidth(text);
            return measured;
        }
        // Counted, a text is never narrower than laid out (its trailing spaces count).
        const int counted = CountedWidth(text);
        if (counted >= 0 && counted + extra <= have)
            return counted + extra;
        return LaidOutWidth(text) + extra;
    }

    int OtherCell(const QModelIndex& index) { return DelegateWidth(index); }

private:
    static constexpr int kFirst = 0x20, kCount = 0x7f - kFirst; // printable ASCII
    static constexpr int kUnknown = INT_MIN, kJoined = INT_MIN + 1;
    static constexpr int kLots = 100000;

    int DelegateWidth(const QModelIndex& index) {
        QStyleOptionViewItem option;
        makeOption(&option);
        return view.itemDelegateForIndex(index)->sizeHint(option, index).width();
    }

    int LaidOutWidth(const QString& text) const {
        return view.fontMetrics().boundingRect(QRect(0, 0, kLots, kLots), 0, text).width();
    }

    // Pixels `text` takes, -1 when it cannot be counted.
    int CountedWidth(const QString& text) {
        if (!metrics) {
            metrics.emplace(view.font());
            advances.fill(kUnknown);
            overhangs.fill(kUnknown);
            pairs.assign(size_t(kCount) * kCount, kUnknown);
        }
        qint64 width = 0;
        int previous = -1, lastInk = -1;
        for (const QChar ch : text) {
            const int c = int(ch.unicode()) - kFirst;
            if (c < 0 || c >= kCount)
                return -1;
            width += Advance(c);
            if (previous >= 0) {
                const int pair = Pair(previous, c);
                if (pair == kJoined)
                    return -1;
                width += pair;
            }
            if (ch != u' ')
                lastInk = c;
            previous = c;
        }
        if (lastInk >= 0)
            width += Overhang(lastInk);
        return int((std::max<qint64>(width, 0) + 63) / 64);
    }

    static int Units(qreal pixels) { return int(std::lround(pixels * 64)); }
    static QChar Char(int c) { return QChar(char16_t(kFirst + c)); }

    int Advance(int c) {
        int& advance = advances[size_t(c)];
        if (advance == kUnknown)
            advance = Units(metrics->horizontalAdvance(Char(c)));
        return advance;
    }

    int Overhang(int c) {
        int& overhang = overhangs[size_t(c)];
        if (overhang == kUnknown)
            overhang = std::max(0, -Units(metrics->rightBearing(Char(c))));
        return overhang;
    }

    // The kerning of `a` followed by `b`, or kJoined.
    int Pair(int a, int b) {
        int& pair = pairs[size_t(a) * kCount + size_t(b)];
        if (pair == kUnknown) {
            const QString both = QString(Char(a)) + Char(b);
            pair = Glyphs(both) < 2 ? kJoined
                                    : Units(metrics->horizontalAdvance(both)) - Advance(a) - Advance(b);
        }
        return pair;
    }

    int Glyphs(const QString& text) const {
        QTextLayout layout(text, view.font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns())
            glyphs += int(run.glyphIndexes().size());
        return glyphs;
    }

    QAbstractItemView& view;
    OptionMaker makeOption;
    std::optional<QFontMetricsF> metrics; // of the font the tables hold
    int extra = -1;                       // what the delegate adds to a text's width
    std::array<int, kCount> advances{};
    std::array<int, kCount> overhangs{};
    std::vector<int> pairs;
};

FancyList::FancyList(QWidget* parent)
    : QTreeWidget(parent), cellWidths(std::make_unique<FancyCellWidths>(
                               *this, [this](QStyleOptionViewItem* option) { initViewItemOption(option); })) {
    setHeader(new WrappingHeader(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setColumnCount(0);
    setHeaderHidden(true);
    setItemDelegate(new FancyDelegate(this, std::make_unique<ListLook>(*this)));
    KeepTextContrast(*this);

    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { FitRows(first, last); });
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                if (ChangesWidth(roles))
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
    const int columns = columnCount();
    if (columns == 0)
        return;
    QVarLengthArray<int, 16> have(columns);
    const auto readWidths = [&] {
        for (int column = 0; column < columns; ++column)
            have[column] = columnWidth(column);
    };
    readWidths();
    QString text;
    for (int row = std::max(first, 0); row <= last && row < topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = topLevelItem(row);
        const bool textOnly = TextRow::TextOnly(*item);
        for (int column = 0; column < columns; ++column) {
            if (WrapsColumn(column))
                continue;
            const auto index = [&] { return model()->index(row, column); };
            const CellKind kind = KindOf([&](int role) { return item->data(column, role); }, text, textOnly);
            if (kind == CellKind::Empty)
                continue;
            const int need = kind == CellKind::Plain ? cellWidths->PlainCell(text, have[column], index)
                                                     : cellWidths->OtherCell(index());
            if (need > have[column]) {
                Widen(column, need);
                readWidths();
            }
        }
    }
}

void FancyList::FitColumnsToCaptions() {
    const auto* wrapping = static_cast<const WrappingHeader*>(header());
    for (int column = 0; column < columnCount(); ++column)
        Widen(column, wrapping->LeastSectionWidth(headerItem()->text(column)));
    // Needed even if no column grew: after a reset the other columns may have become narrower and
    // left more room.
    FitWrappingColumn();
}

// Grows a column but does not shrink it: at 80 pixels, a cell needing 60 changes nothing and one
// needing 120 sets 120. An ordinary column that grows takes its room from the wrapping one, which
// is then fitted again.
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
    // The largest of three widths wins. With a viewport of 500 and other columns of 320, the room
    // of 180 beats a least width of 100. If the others take 450, the room is 50, so the column
    // stays at 100 and the list scrolls sideways.
    const int width = std::max({leastWidths.value(wrappingColumn), room,
                                wrapping->LeastSectionWidth(headerItem()->text(wrappingColumn))});
    // Setting a width can resize the viewport and lead back here through resizeEvent. Stopping at
    // an unchanged width ends that circle.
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

void FancyList::changeEvent(QEvent* event) {
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        cellWidths->Forget();
}

// A negative column turns wrapping off. Uniform heights must be off while a column wraps, since
// rows then differ in height. The column may be named before it exists, because FitWrappingColumn
// ignores an index out of range.
void FancyList::SetWrappingColumn(int column) {
    wrappingColumn = column;
    setUniformRowHeights(column < 0);
    FitWrappingColumn();
}

bool FancyList::RowColors(int row, QColor& text, QColor& background) const {
    // Set first, so both colours are defined even when there is no callback or it leaves them
    // alone.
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
    alignments.resize(column + 1);
    alignments[column] = align | Qt::AlignVCenter;
    setColumnWidth(column, width);
    setHeaderHidden(false);
    FitColumnsToCaptions();
}

void FancyList::DeleteAllColumns() {
    clear();
    leastWidths.clear();
    alignments.clear();
    wrappingColumn = -1;
    setUniformRowHeights(true);
    setColumnCount(0);
    setHeaderHidden(true);
}

int FancyList::AddRow(const QStringList& cells) {
    // Inserted whole: the list fits its columns to the new row once.
    addTopLevelItem(new TextRow(cells));
    return topLevelItemCount() - 1;
}

void FancyList::AddRows(const QList<QStringList>& rows, int firstData) {
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const QStringList& cells : rows) {
        auto* item = new TextRow(cells);
        // The row's number is no look of it: the row stays a plain text row.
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
    // Cleared before the lookup, so a row out of range, such as -1, just removes the selection.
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

FancyModelList::FancyModelList(QWidget* parent)
    : QTableView(parent), cellWidths(std::make_unique<FancyCellWidths>(
                              *this, [this](QStyleOptionViewItem* option) { initViewItemOption(option); })) {
    setHorizontalHeader(new WrappingHeader(this));
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    // As FancyList: whole rows are selected, no grid of the table's own, one line a row.
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new FancyDelegate(this, std::make_unique<ModelListLook>(*this)));
    KeepTextContrast(*this);
    FitRowHeight();
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { updateGeometries(); });
}

FancyModelList::~FancyModelList() {
    for (const QMetaObject::Connection& connection : modelConnections)
        disconnect(connection);
}

void FancyModelList::SetModel(QAbstractItemModel* rows, const QList<int>& widths) {
    for (const QMetaObject::Connection& connection : modelConnections)
        disconnect(connection);
    modelConnections.clear();
    leastWidths = widths;
    setModel(rows);
    if (!rows)
        return;
    const auto fitAll = [this] {
        for (int column = 0; column < model()->columnCount(); ++column)
            setColumnWidth(column, leastWidths.value(column));
        FitColumnsToCaptions();
        FitRows(0, model()->rowCount() - 1);
    };
    fitAll();
    modelConnections << connect(rows, &QAbstractItemModel::rowsInserted, this,
                                [this](const QModelIndex&, int first, int last) { FitRows(first, last); })
                     << connect(rows, &QAbstractItemModel::dataChanged, this,
                                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                       const QList<int>& roles) {
                                    if (ChangesWidth(roles))
                                        FitRows(topLeft.row(), bottomRight.row());
                                })
                     << connect(rows, &QAbstractItemModel::modelReset, this, fitAll)
                     << connect(rows, &QAbstractItemModel::headerDataChanged, this,
                                [this] { FitColumnsToCaptions(); });
}

void FancyModelList::FitRows(int first, int last) {
    if (!model())
        return;
    const int columns = model()->columnCount();
    QVarLengthArray<int, 16> have(columns);
    for (int column = 0; column < columns; ++column)
        have[column] = columnWidth(column);
    QString text;
    for (int row = std::max(first, 0); row <= last; ++row)
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model()->index(row, column);
            const CellKind kind = KindOf([&](int role) { return index.data(role); }, text);
            if (kind == CellKind::Empty)
                continue;
            const int need = kind == CellKind::Plain
                                 ? cellWidths->PlainCell(text, have[column], [&] { return index; })
                                 : cellWidths->OtherCell(index);
            if (need > have[column]) {
                setColumnWidth(column, need);
                have[column] = need;
            }
        }
}

void FancyModelList::FitColumnsToCaptions() {
    if (!model())
        return;
    const auto* wrapping = static_cast<const WrappingHeader*>(horizontalHeader());
    for (int column = 0; column < model()->columnCount(); ++column) {
        const int width = wrapping->LeastSectionWidth(model()->headerData(column, Qt::Horizontal).toString());
        if (width > columnWidth(column))
            setColumnWidth(column, width);
    }
}

void FancyModelList::FitRowHeight() {
    // As high as a FancyList's row of text.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    const int text = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    verticalHeader()->setDefaultSectionSize(std::max(text, option.fontMetrics.height()) + kRowRoom);
}

void FancyModelList::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        cellWidths->Forget();
        FitRowHeight();
    }
}

void FancyModelList::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    if (dy)
        ShowTopRowWhole();
}

void FancyModelList::updateGeometries() {
    QTableView::updateGeometries();
    ShowTopRowWhole();
}

void FancyModelList::ShowTopRowWhole() {
    // At the end of its rows a table lines its last row up with the bottom and cuts the top one; a
    // FancyList shows its top row whole and leaves the room below the last.
    QScrollBar* bar = verticalScrollBar();
    if (verticalScrollMode() != QAbstractItemView::ScrollPerItem || bar->maximum() == 0 ||
        bar->value() != bar->maximum())
        return;
    const int offset = verticalHeader()->sectionPosition(bar->value());
    if (offset == verticalHeader()->offset())
        return;
    verticalHeader()->setOffset(offset);
    viewport()->update();
}

int FancyModelList::GetItemCount() const {
    return model() ? model()->rowCount() : 0;
}

QString FancyModelList::GetItemText(int row, int column) const {
    return model() ? model()->index(row, column).data().toString() : QString();
}

int FancyModelList::GetSelectedRow() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void FancyModelList::EnsureVisible(int row) {
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const int across = horizontalScrollBar()->value();
    scrollTo(model()->index(row, 0));
    horizontalScrollBar()->setValue(across);
}
