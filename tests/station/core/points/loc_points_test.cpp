/*
 * Exercises LocPointList through its files: loading nominals, saving and reloading measurements,
 * and writing measured points in a part frame, besides its size, count and copy functions. Points
 * come from Ball, whose status decides which fields are filled. Tests that touch files work in a
 * temporary directory of their own. The round trip goes from one list through a file into a second
 * list, with the raw lines split into cells in between.
 */
#include "TestFiles.h"
#include "log/AppLog.h"
#include "points/LocPointList.h"
#include "zel/ZelText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Only kMeasured fills the measurement fields; a kFailed or kNone point keeps the defaults of a
// new LocPoint. The measured position is the nominal plus (10, 20, 30), far enough off that the
// two cannot be confused. The point is allocated with new, so the caller must hand it to a list or
// a smart pointer.
LocPoint* Ball(const QString& name, const Vector& nominal, int status) {
    auto* p = new LocPoint;
    p->name = name;
    p->nominal = nominal;
    p->status = status;
    if (status == LocPoint::kMeasured) {
        p->measured = nominal + Vector(10, 20, 30);
        p->ignoreInFit = true;
        p->delta = Vector(0.001, -0.002, 0.0005);
        p->reading = Vector(250.125, 33.5, -4.25);
        p->serialNumber = "RV9-7";
        p->temperatureF = 70.25;
        p->quality = 0.88;
        p->time = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    }
    return p;
}

TEST(ToolDefinition, TitleCommentsAndShortLinesAreSkipped) {
    QTemporaryDir dir;
    const QString path = dir.filePath("T1_TB.csv");
    // Nine lines give three points: TB1, B2 despite its surplus cell, and B3, whose 4in reads as
    // 4. The title, comment and blank line count as skipped, as do B1 for abc, B4 for its lacking
    // Z and B5 for nan, which makes six.
    WriteFixture(path, "Name,X,Y,Z\r\n"
                       "// comment\r\n"
                       "\r\n"
                       "TB1, 1.5,2,3\r\n"
                       "B1,1.0,2.0,abc\r\n"
                       "B2,1,2,3,extra\r\n"
                       "B3,4in,5,6\r\n"
                       "B4,1,2\r\n"
                       "B5,nan,2,3\r\n");
    LocPointList list;
    LocPointList::ReadCounts counts;
    ASSERT_TRUE(list.loadNominals(path, &counts));
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(counts.kept, 3);
    EXPECT_EQ(counts.skipped, 6);
    EXPECT_EQ(list.GetAt(0)->name, "TB1");
    EXPECT_EQ(list.GetAt(0)->nominal, Vector(1.5, 2, 3));
    EXPECT_EQ(list.GetAt(1)->name, "B2");
    EXPECT_EQ(list.GetAt(1)->nominal, Vector(1, 2, 3));
    EXPECT_EQ(list.GetAt(2)->nominal, Vector(4, 5, 6));
    EXPECT_EQ(list.GetAt(2)->status, LocPoint::kNone);

    EXPECT_FALSE(list.loadNominals(dir.filePath("missing.csv")));
    EXPECT_EQ(list.GetSize(), 3) << "an unreadable file leaves the list as it was";
}

TEST(MeasurementFile, RoundTripKeepsGeometryAndDropsInstrumentDetails) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tb.csv");
    LocPointList list;
    list.Add(Ball("TB1", Vector(1, 2, 3), LocPoint::kMeasured));
    // The comma in the name tests quoting: written bare, it would split the name and give this row
    // six cells instead of five.
    list.Add(Ball("TB 2, left", Vector(-4.5, 0.25, 100), LocPoint::kFailed));
    list.Add(Ball("TB3", Vector(7, 8, 9), LocPoint::kNone));
    ASSERT_TRUE(list.save(path));

    const QStringList lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 4);
    // The title line is as wide as a measured row, 19 cells. Failed and unmeasured points end
    // after name, three coordinates and status, which makes 5.
    const int cells[] = {19, 19, 5, 5};
    for (int i = 0; i < 4; ++i) {
        QStringList items;
        EXPECT_EQ(StringHelper::GetCSVItems(lines[i], items), cells[i]) << lines[i].toStdString();
    }

    LocPointList back;
    ASSERT_TRUE(back.load(path));
    ASSERT_EQ(back.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        const LocPoint& a = *list.GetAt(i);
        const LocPoint& b = *back.GetAt(i);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.nominal, a.nominal);
        EXPECT_EQ(b.status, a.status);
        EXPECT_EQ(b.ignoreInFit, a.ignoreInFit);
        EXPECT_NEAR(b.measured.Distance(a.measured), 0, 1e-6);
        EXPECT_NEAR(b.delta.Distance(a.delta), 0, 1e-6);
        EXPECT_NEAR(b.reading.Distance(a.reading), 0, 1e-6);
        // TB1 was saved with a serial number, temperature, quality and time, so the blank values
        // here show that load does not restore them.
        EXPECT_TRUE(b.serialNumber.isEmpty());
        EXPECT_EQ(b.temperatureF, 0.0);
        EXPECT_EQ(b.quality, 0.0);
        EXPECT_FALSE(b.time.isValid());
    }
}

TEST(MeasurementFile, OneFailedPointAndEmptyList) {
    QTemporaryDir dir;
    LocPointList list;
    ASSERT_TRUE(list.save(dir.filePath("empty.csv")));
    // An empty list gets no title line either: save succeeds and leaves a file of zero bytes.
    EXPECT_TRUE(ReadBytes(dir.filePath("empty.csv")).isEmpty());

    list.Add(Ball("F1", Vector(1, 2, 3), LocPoint::kFailed));
    ASSERT_TRUE(list.save(dir.filePath("failed.csv")));
    const QStringList lines = ReadLines(dir.filePath("failed.csv"));
    ASSERT_EQ(lines.size(), 2);
    // The status is written as its number in the fifth cell, 2 for kFailed.
    EXPECT_EQ(lines[1], "F1,1.000000,2.000000,3.000000,2");
}

TEST(MeasurementFile, ShortAndDamagedRowsAreDropped) {
    QTemporaryDir dir;
    const QString path = dir.filePath("tb.csv");
    LocPointList list;
    list.Add(Ball("M1", Vector(1, 2, 3), LocPoint::kMeasured));
    ASSERT_TRUE(list.save(path));
    const QString full = ReadLines(path).at(1);
    QStringList items;
    StringHelper::GetCSVItems(full, items);
    ASSERT_EQ(items.size(), 19);

    // A measured row needs all 19 cells, so one fewer drops it.
    QStringList cut = items.mid(0, 18);
    cut[0] = "CUT18";
    QStringList badDelta = items;
    badDelta[0] = "BADDELTA";
    badDelta[10] = "inf";
    // Five cells are enough for this row because the status x reads as 0, and the full width is
    // required only of measured rows.
    QStringList badStatusText = items.mid(0, 5);
    badStatusText[0] = "TEXT";
    badStatusText[4] = "x";
    QByteArray text;
    // The intact row comes last, so finding M1 shows that damaged rows before it do not end the
    // reading.
    for (const QStringList& row : {cut, badDelta, QStringList{"FOUR", "1", "2", "3"}, badStatusText, items})
        text += StringHelper::SetCSVItemsIntoRow(row).toUtf8() + "\r\n";
    WriteFixture(path, text);

    LocPointList back;
    LocPointList::ReadCounts counts;
    ASSERT_TRUE(back.load(path, &counts));
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(counts.kept, 2);
    EXPECT_EQ(counts.skipped, 3);
    EXPECT_EQ(back.GetAt(0)->name, "TEXT"); // a status that does not read is 0
    EXPECT_EQ(back.GetAt(0)->status, 0);
    EXPECT_EQ(back.GetAt(1)->name, "M1");

    // Unlike loadNominals, load empties the list when the file cannot be read.
    EXPECT_FALSE(back.load(dir.filePath("missing.csv")));
    EXPECT_EQ(back.GetSize(), 0);
}

TEST(PartFrameFile, LogsPathThenRowsAndWritesMeasuredPointsMapped) {
    QTemporaryDir dir;
    LocPointList list;
    list.Add(Ball("A", Vector(0, 0, 0), LocPoint::kMeasured));
    list.Add(Ball("B", Vector(1, 0, 0), LocPoint::kFailed));
    list.Add(Ball("C", Vector(0, 1, 0), LocPoint::kMeasured));
    // Turns 90 degrees about Z, then moves 1 along X: the measured point of A, (10, 20, 30), turns
    // to (-20, 10, 30) and ends at (-19, 10, 30).
    const Transform shift = Transform::FromEulerXYZ(0, 0, 90, Vector(1, 0, 0));

    AppLog log(dir.path());
    QStringList logged;
    log.SetListener([&](const QString& row) { logged << row; });
    const QString path = dir.filePath("TB_Measurements.csv");
    ASSERT_TRUE(list.saveMeasuredInPartFrame(path, shift, &log));

    const QStringList lines = ReadLines(path);
    // One line each for A and C and no title; B failed and is left out.
    ASSERT_EQ(lines.size(), 2);
    QStringList items;
    StringHelper::GetCSVItems(lines[0], items);
    Vector v;
    ASSERT_TRUE(v.SetFromStrings(items, 1));
    EXPECT_EQ(items[0], "A");
    EXPECT_NEAR(v.Distance(shift * Vector(10, 20, 30)), 0, 1e-6);
    EXPECT_TRUE(lines[1].startsWith("C,"));

    // The path comes first, then one row for each written point, with the text in the third cell.
    ASSERT_EQ(logged.size(), 3);
    StringHelper::GetCSVItems(logged[0], items);
    EXPECT_EQ(items.value(2), "Writing points to: " + path);
    StringHelper::GetCSVItems(logged[2], items);
    EXPECT_EQ(items.value(2), lines[1]);
}

TEST(LocPointList, ToolSizeAndMeasuredCount) {
    LocPointList list;
    EXPECT_EQ(list.toolSize(), 0.0);
    list.Add(Ball("A", Vector(0, 0, 0), LocPoint::kMeasured));
    EXPECT_EQ(list.toolSize(), 0.0);
    list.Add(Ball("B", Vector(3, 4, 0), LocPoint::kFailed));
    list.Add(Ball("C", Vector(1, 1, 0), LocPoint::kMeasured));
    // The value is the distance from A to B, (0, 0) to (3, 4). B failed and still counts, so the
    // size rests on nominals and not on measurements; measuredCount takes only A and C.
    EXPECT_DOUBLE_EQ(list.toolSize(), 5.0);
    EXPECT_EQ(list.measuredCount(), 2);
}

TEST(LocPointList, CopyFromKeepsClassAndLeavesDriftFieldsBehind) {
    struct Derived : LocPoint {
        // The list copies a point through this method. Without the override the copy would be a
        // plain LocPoint and the cast below would give null.
        LocPoint* CreateSameClass() const override { return new Derived; }
    };
    LocPointList a, b;
    auto* d = new Derived;
    // The unique_ptr frees the temporary point once its fields are copied.
    d->copyFrom(*std::unique_ptr<LocPoint>(Ball("D", Vector(1, 2, 3), LocPoint::kMeasured)));
    d->previousMeasured = Vector(5, 5, 5);
    d->measuredOnce = true;
    a.Add(d);
    // Two points are put in first to show that copyFrom replaces the contents instead of
    // appending: the size ends at 1.
    b.Add(new LocPoint);
    b.Add(new LocPoint);
    b.copyFrom(a);
    ASSERT_EQ(b.GetSize(), 1);
    const LocPoint* c = b.GetAt(0);
    EXPECT_NE(dynamic_cast<const Derived*>(c), nullptr);
    EXPECT_EQ(c->measured, d->measured);
    EXPECT_EQ(c->serialNumber, "RV9-7");
    EXPECT_EQ(c->time, d->time);
    EXPECT_EQ(c->previousMeasured, Vector());
    EXPECT_FALSE(c->measuredOnce);
}

} // namespace
