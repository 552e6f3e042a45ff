// FancyList and FancyModelList widen their columns to every text they hold, measured as the text is
// laid out on screen, however the texts come: many short ones and a long one late, a text of fewer
// but wider characters, kerned pairs and ligatures, characters outside ASCII, a text changed later,
// a cell with a font of its own. A row the list makes reads and changes as any item would.
#include "ZelWindows.h"

#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>
#include <QStyle>
#include <functional>
#include <gtest/gtest.h>

namespace {

constexpr int kLots = 100000;

// The pixels a cell needs to show `text` whole in `font`, as a list paints it: the text laid out,
// the view item's margins either side and the grid line over its right edge.
int Need(const QAbstractItemView& view, const QFont& font, const QString& text) {
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return QFontMetrics(font).boundingRect(QRect(0, 0, kLots, kLots), 0, text).width() + 2 * margin + 1;
}

struct Case {
    const char* name;
    QString early;          // the text of the many rows added first
    QString late;           // the text of one row added after them
    QString changedTo = {}; // the late row's text set afterwards, when not empty
};

const Case kCases[] = {
    {"a long text late among many short ones", "12", "a text much longer than all of the ones before it"},
    {"fewer characters, wider glyphs", "iiiiiiiiiiiiiiii", "WWWWWWWWW"},
    {"kerned pairs", "AAAAAAAA", "AVAVAVAV To Ty Yo"},
    {"ligatures, whose neighbours kern against the joined glyph", "ooooooooooooooo",
     "office affine waffle ffi-"},
    {"a glyph reaching past its advance at the end", "nnnnn", "nnnnf"},
    {"characters outside ASCII", "mmmm", "µm ± 0,5 Ω — ÄÖÜ"},
    {"trailing spaces", "abc", "abcdefgh      "},
    {"changed after it was added", "12", "1", "a text set after the row was added, longer than all"},
};

// Rows of the early text, then the late one: the list's column is as wide as the widest text
// needs, no narrower (a text would be cut) and no wider.
template <class AddRow, class SetLate, class Width>
void CheckCase(const Case& c, const QAbstractItemView& view, const AddRow& addRow, const SetLate& setLate,
               const Width& width) {
    for (int i = 0; i < 300; ++i)
        addRow(c.early);
    addRow(c.late);
    if (!c.changedTo.isEmpty())
        setLate(c.changedTo);
    const QString widest = c.changedTo.isEmpty() ? c.late : c.changedTo;
    const int need = std::max(Need(view, view.font(), c.early), Need(view, view.font(), widest));
    EXPECT_EQ(width(), need) << c.name;
}

} // namespace

TEST(FancyList, AColumnIsAsWideAsItsWidestTextHoweverTheTextsCome) {
    for (const Case& c : kCases) {
        FancyList list;
        list.AddColumn("", 0, 1);
        CheckCase(
            c, list, [&](const QString& text) { list.AddRow({text}); },
            [&](const QString& text) { list.topLevelItem(list.GetItemCount() - 1)->setText(0, text); },
            [&] { return list.columnWidth(0); });
    }
}

// Texts a little wider than their column: each must widen it by the pixel it lacks. Among them
// the texts whose width depends on more than each character's advance: a ligature and what
// follows it, a last glyph that reaches past its advance, kerned pairs, other characters.
TEST(ListColumns, ATextOnePixelWiderThanItsColumnWidensIt) {
    // Each wider than the least a header section takes.
    const QString wide = QStringLiteral("mmmmmm ");
    QStringList probes;
    for (char16_t c = 0x21; c < 0x7f; ++c) {
        for (const char* start : {"ff", "fi", "fl", "f", "nn", "AV", "T", "L"})
            probes << wide + QString::fromLatin1(start) + QChar(c);
        probes << wide + QChar(c) + QStringLiteral("ffi") << wide + QString(QChar(c)).repeated(7);
    }
    probes << QStringLiteral("µm ± 0,5 Ω") << QStringLiteral("ÄÖÜ äöü ß") << wide + QStringLiteral("a b  ");
    QStringList cut;
    const auto check = [&](const char* kind, int width, int need, const QString& probe) {
        if (width != need)
            cut << QStringLiteral("%1 \"%2\" %3 px of %4").arg(kind, probe).arg(width).arg(need);
    };
    FancyList list;
    for (const QString& probe : probes) {
        const int need = Need(list, list.font(), probe);
        list.DeleteAllColumns();
        list.AddColumn("", 0, need - 1);
        list.AddRow({"1"});
        list.AddRow({probe});
        check("FancyList", list.columnWidth(0), need, probe);
    }
    FancyModelList modelList;
    for (const QString& probe : probes) {
        const int need = Need(modelList, modelList.font(), probe);
        QStandardItemModel model(0, 1);
        model.setHorizontalHeaderLabels({""});
        modelList.SetModel(&model, {need - 1});
        model.appendRow(new QStandardItem("1"));
        model.appendRow(new QStandardItem(probe));
        check("FancyModelList", modelList.columnWidth(0), need, probe);
        modelList.SetModel(nullptr, {});
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
}

TEST(FancyList, RowsAddedInOneInsertionAndCellsWithAFontOfTheirOwnFit) {
    FancyList list;
    list.AddColumn("", 0, 1);
    list.AddColumn("", 1, 1);
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < 300; ++i)
        items << new QTreeWidgetItem(QStringList{QString::number(i), "0.25"});
    items << new QTreeWidgetItem(QStringList{"a long name among the numbers", "0.25"});
    list.addTopLevelItems(items);
    EXPECT_EQ(list.columnWidth(0), Need(list, list.font(), "a long name among the numbers"));

    // A larger font given to a cell of a row added whole, then to one of a row AddRow made.
    QFont large = list.font();
    large.setBold(true);
    large.setPointSize(large.pointSize() * 2);
    list.topLevelItem(5)->setFont(1, large);
    EXPECT_GE(list.columnWidth(1), Need(list, large, "0.25"));
    list.AddRow({"1", "0.2500"});
    list.topLevelItem(list.GetItemCount() - 1)->setFont(1, large);
    EXPECT_GE(list.columnWidth(1), Need(list, large, "0.2500"));
}

// A row AddRows made (which packs its texts) reads, and tells the list of each change, as an
// item given the same calls: its texts, its number, a cell given a colour, a value that is no
// text, a cell where it had none, a row too long to pack.
TEST(FancyList, ARowReadsAndChangesAsAnItemGivenTheSameCalls) {
    FancyList rows, items;
    struct Told {
        int row, column, lastRow, lastColumn;
        QList<int> roles;
        bool operator==(const Told&) const = default;
    };
    QList<Told> told[2];
    FancyList* lists[2] = {&rows, &items};
    for (int l = 0; l < 2; ++l) {
        for (int c = 0; c < 3; ++c)
            lists[l]->AddColumn(QString::number(c), 0, 1);
        QObject::connect(lists[l]->model(), &QAbstractItemModel::dataChanged,
                         [&told, l](const QModelIndex& a, const QModelIndex& b, const QList<int>& roles) {
                             told[l].append({a.row(), a.column(), b.row(), b.column(), roles});
                         });
    }
    const QList<QStringList> cells = {
        {"A1", "0.251", ""}, {QStringLiteral("Größe µm"), "", "0.001"}, {"B", QString(70000, u'x')}};
    rows.AddRows(cells, 7);
    QList<QTreeWidgetItem*> plain;
    for (int i = 0; i < int(cells.size()); ++i) {
        auto* item = new QTreeWidgetItem(cells[i]);
        item->setData(0, Qt::UserRole, 7 + i);
        plain << item;
    }
    items.addTopLevelItems(plain);

    const auto same = [&](const char* after) {
        for (int r = 0; r < int(cells.size()); ++r)
            for (int c = -1; c < 6; ++c)
                for (const int role : {Qt::DisplayRole, Qt::EditRole, Qt::UserRole, Qt::ForegroundRole}) {
                    const QVariant got = rows.topLevelItem(r)->data(c, role),
                                   want = items.topLevelItem(r)->data(c, role);
                    EXPECT_EQ(got, want) << after << ": row " << r << ", column " << c << ", role " << role
                                         << ": " << got.toString().left(20).toStdString() << " for "
                                         << want.toString().left(20).toStdString();
                }
        EXPECT_EQ(rows.topLevelItem(0)->text(1), items.topLevelItem(0)->text(1)) << after;
        const auto text = [](const QList<Told>& list) {
            QString t;
            for (const Told& x : list) {
                t += QStringLiteral("(%1,%2)-(%3,%4)")
                         .arg(x.row)
                         .arg(x.column)
                         .arg(x.lastRow)
                         .arg(x.lastColumn);
                for (const int role : x.roles)
                    t += QStringLiteral(" %1").arg(role);
                t += "; ";
            }
            return t.toStdString();
        };
        EXPECT_TRUE(told[0] == told[1]) << after << ": " << text(told[0]) << " for " << text(told[1]);
    };
    same("added");
    const struct {
        const char* name;
        int row;
        std::function<void(QTreeWidgetItem&)> call;
    } steps[] = {
        {"a text changed", 0, [](QTreeWidgetItem& i) { i.setText(1, "0.252"); }},
        {"the same text again", 0, [](QTreeWidgetItem& i) { i.setText(1, "0.252"); }},
        {"a text beyond the last cell", 0, [](QTreeWidgetItem& i) { i.setText(4, "far"); }},
        {"an empty text where the row had none", 0, [](QTreeWidgetItem& i) { i.setText(3, ""); }},
        {"the number", 0, [](QTreeWidgetItem& i) { i.setData(0, Qt::UserRole, 9); }},
        {"a text given as its edit value", 1, [](QTreeWidgetItem& i) { i.setData(1, Qt::EditRole, "e"); }},
        {"a colour", 0, [](QTreeWidgetItem& i) { i.setForeground(2, Qt::red); }},
        {"a text after the colour", 0, [](QTreeWidgetItem& i) { i.setText(0, "A2"); }},
        {"a value that is no text", 1, [](QTreeWidgetItem& i) { i.setData(1, Qt::DisplayRole, 0.5); }},
        {"a text of the long row", 2, [](QTreeWidgetItem& i) { i.setText(0, "C"); }},
    };
    for (const auto& step : steps) {
        step.call(*rows.topLevelItem(step.row));
        step.call(*items.topLevelItem(step.row));
        same(step.name);
    }
}

TEST(FancyList, ACellTakesItsColumnsAlignment) {
    FancyList list;
    list.AddColumn("Left", 0, 200);
    list.AddColumn("Right", 1, 200);
    list.AddRow({"1", "1"});
    list.resize(450, 100);
    list.show();
    const QImage image = list.viewport()->grab().toImage();
    const qreal scale = image.devicePixelRatio();
    // The x of the text's ink in each cell of the row.
    const QRect row = list.visualItemRect(list.topLevelItem(0));
    const auto ink = [&](int left, int right) {
        QList<int> xs;
        for (int x = left; x < right; ++x)
            for (int y = row.top(); y <= row.bottom(); ++y)
                if (qGray(image.pixel(QPoint(x, y) * scale)) < 128)
                    xs << x;
        return xs;
    };
    const QList<int> left = ink(0, list.columnWidth(0));
    const QList<int> right = ink(list.columnWidth(0), list.columnWidth(0) + list.columnWidth(1));
    ASSERT_FALSE(left.isEmpty());
    ASSERT_FALSE(right.isEmpty());
    EXPECT_LT(left.last(), list.columnWidth(0) / 2) << "left-aligned";
    EXPECT_GT(right.first(), list.columnWidth(0) + list.columnWidth(1) / 2) << "right-aligned";
}

TEST(FancyModelList, AColumnIsAsWideAsItsWidestTextHoweverTheTextsCome) {
    for (const Case& c : kCases) {
        QStandardItemModel model(0, 1);
        model.setHorizontalHeaderLabels({""});
        FancyModelList list;
        list.SetModel(&model, {1});
        CheckCase(
            c, list, [&](const QString& text) { model.appendRow(new QStandardItem(text)); },
            [&](const QString& text) { model.item(model.rowCount() - 1)->setText(text); },
            [&] { return list.columnWidth(0); });
    }
}

TEST(FancyModelList, ShowsFancyListsLook) {
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({"Name", "A caption wider than its texts"});
    for (int i = 0; i < 300; ++i)
        model.appendRow({new QStandardItem(QString::number(i)), new QStandardItem("x")});
    FancyModelList modelList;
    modelList.SetModel(&model, {40, 20});
    FancyList list;
    list.AddColumn("Name", 0, 40);
    list.AddColumn("A caption wider than its texts", 0, 20);
    for (int i = 0; i < 300; ++i)
        list.AddRow({QString::number(i), "x"});
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{&list, &modelList}) {
        view->resize(300, 200);
        view->show();
    }
    // Rows as high, the same columns (the least width kept, a caption's words whole), the same
    // header height with the wrapped caption.
    EXPECT_EQ(modelList.rowHeight(0), list.visualItemRect(list.topLevelItem(0)).height());
    EXPECT_EQ(modelList.columnWidth(0), list.columnWidth(0));
    EXPECT_EQ(modelList.columnWidth(1), list.columnWidth(1));
    EXPECT_EQ(modelList.horizontalHeader()->sizeHint().height(), list.header()->sizeHint().height());
    EXPECT_EQ(modelList.GetItemCount(), 300);
    EXPECT_EQ(modelList.GetItemText(299, 0), "299");

    // Scrolled to the last row, each shows its top row whole, the last row whole below it.
    list.EnsureVisible(299);
    modelList.EnsureVisible(299);
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{&list, &modelList}) {
        const QModelIndex top = view->indexAt(QPoint(5, 1));
        EXPECT_EQ(view->visualRect(top).top(), 0) << view->metaObject()->className();
        const QRect last = view->visualRect(view->model()->index(299, 0));
        EXPECT_LE(last.bottom(), view->viewport()->height()) << view->metaObject()->className();
        EXPECT_EQ(last.top() - view->visualRect(top).top(), (299 - top.row()) * last.height());
    }
    EXPECT_EQ(modelList.indexAt(QPoint(5, 1)).row(), list.indexAt(QPoint(5, 1)).row());
}
