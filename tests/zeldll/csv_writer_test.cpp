/*
 * Holds CsvWriter to two references: the line container's output for rows joined by
 * SetCSVItemsIntoRow, and Qt's own number parsing and ISO time text. In the first test a Row sends
 * each value both to a list of cell texts and straight to one shared writer. When the row ends,
 * the list is joined into a line and EndRow is called, and at the end the two saved files are
 * compared byte for byte. The second test takes a new writer per value, so ToString yields just
 * that cell.
 */
#include "ZelCsvWriter.h"
#include "ZelNumbers.h"
#include "ZelText.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// One row two ways: cell texts joined by SetCSVItemsIntoRow and the cells written by CsvWriter.
struct Row {
    QStringList cells;
    // Borrowed, not owned: one writer gathers all rows, while cells starts empty for each.
    CsvWriter* writer;
    void Text(const QString& t) {
        cells << t;
        writer->Text(t);
    }
    void Fixed(double v) {
        cells << QString::asprintf("%f", v); // the data files' "%f" has always been Qt's
        writer->Fixed(v);
    }
    void Int(int v) {
        cells << QString::number(v);
        writer->Int(v);
    }
    void Coordinates(const Vector& v) {
        v.GetAsStrings(cells, false);
        writer->Coordinates(v);
    }
    void Time(const QDateTime& t) {
        cells << StringHelper::GetStringFromCTime(t);
        writer->Time(t);
    }
};

// A file that can't be opened gives a marker, so it doesn't pass for an empty one. Two such files
// would compare equal, so both saves must be asserted first.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// The writer promises the very file the line container writes for the joined rows.
TEST(CsvWriter, WritesTheFileTheLineContainerWritesForTheJoinedRows) {
    // The lone surrogate 0xD800 has no valid UTF-8 form, so both paths must replace it alike.
    const QStringList texts = {"plain",
                               "comma, inside",
                               "quote \"here\"",
                               "\"\"",
                               " lead",
                               "trail ",
                               "",
                               "two\r\nlines",
                               "Ünïcødé €",
                               QString(QChar(0x00A0)) + "nbsp",
                               "tab\tinside",
                               QString("bad ") + QChar(0xD800) + " surrogate"};
    // 0.0078125 is exactly 2^-7, a true tie at six decimals between 0.007812 and 0.007813;
    // -0.0000004 is negative but rounds to zero there.
    const double numbers[] = {-0.0000004,
                              2.675,
                              -0.0,
                              0.0078125,
                              1e15,
                              std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::infinity(),
                              123456.7890125};
    CsvWriter writer;
    TextFileContainer lines;
    for (int r = 0; r < 12; ++r) {
        Row row{{}, &writer};
        row.Text(texts[r % texts.size()]);
        row.Coordinates(Vector(numbers[r % 8], numbers[(r + 1) % 8], numbers[(r + 2) % 8]));
        row.Fixed(numbers[(r + 3) % 8]);
        row.Int(r - 6);
        // Rows 3, 7 and 11 stay shorter; rows 2, 6 and 10 get an invalid time.
        if (r % 4 != 3) {
            row.Text(texts[(r + 5) % texts.size()]);
            row.Time(r % 4 == 2 ? QDateTime() : QDateTime(QDate(2026, 3, 4), QTime(5, r, 7)));
        }
        // Only the first row can be compared so, before EndRow, as the writer keeps earlier rows.
        if (r == 0) {
            EXPECT_EQ(writer.ToString(), StringHelper::SetCSVItemsIntoRow(row.cells)) << "one row as text";
        }
        writer.EndRow();
        lines.AddLine(StringHelper::SetCSVItemsIntoRow(row.cells));
        // Follows rows 4 and 9: EndRow without cells must match an empty line.
        if (r % 5 == 4) { // an empty row
            writer.EndRow();
            lines.AddLine(QString());
        }
    }
    QTemporaryDir dir;
    ASSERT_TRUE(writer.SaveToFile(dir.filePath("writer.csv")));
    ASSERT_TRUE(lines.SaveToFile(dir.filePath("lines.csv")));
    EXPECT_EQ(Bytes(dir.filePath("writer.csv")), Bytes(dir.filePath("lines.csv")));
    EXPECT_FALSE(writer.SaveToFile(dir.filePath("no such folder/writer.csv")));
}

// Exact numbers read back to the same double; times read as Qt's own ISO text with milliseconds.
TEST(CsvWriter, ExactNumbersReadBackAndTimesAreQtsIsoText) {
    const double numbers[] = {1.0 / 3.0,
                              -0.1,
                              2.675,
                              1e-320,
                              5e-324,
                              1.7976931348623157e308,
                              -0.0,
                              0.0,
                              62.557931241785312,
                              123456789012345680.0};
    for (double v : numbers) {
        CsvWriter writer;
        writer.Exact(v);
        bool read = false;
        const double back = writer.ToString().toDouble(&read);
        EXPECT_TRUE(read) << writer.ToString().toStdString();
        EXPECT_EQ(back, v) << writer.ToString().toStdString();
        // -0.0 == 0.0 holds, so the sign needs its own check.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
    const QDateTime times[] = {QDateTime(QDate(2026, 12, 17), QTime(10, 42, 5, 123)),
                               QDateTime(QDate(9, 1, 2), QTime(0, 0, 0, 7)),
                               QDateTime(QDate(2026, 12, 17), QTime(23, 59, 59, 999)).toUTC(),
                               QDateTime(QDate(2026, 12, 17), QTime(10, 0)).toOffsetFromUtc(-5 * 3600),
                               QDateTime(QDate(12026, 1, 1), QTime(1, 2, 3)),
                               QDateTime()};
    for (const QDateTime& t : times) {
        CsvWriter writer;
        writer.IsoTime(t);
        EXPECT_EQ(writer.ToString(), t.toString(Qt::ISODateWithMs));
    }
}
