// The files of the exchange with the analysis application as the station reads and writes them.
#include "log/LogSink.h"
#include "points/LocPointList.h"
#include "points/ScanPointList.h"
#include "revalue/AnalysisFiles.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Keeps one entry for each call. AddLogEntries joins its lines with newlines, so a test can tell
// one entry of several lines from several entries.
struct RecordingLog : LogSink {
    QStringList entries;
    void AddLogEntry(const QString& text) override { entries << text; }
    void AddLogEntries(const QStringList& lines) override { entries << lines.join('\n'); }
};

// The four T1/T2 lines, each a name and three coordinates. With the status and message lines ahead
// of them they make the shortest file that is accepted, six lines.
const QStringList kBrackets{"T1-A,0,0,0", "T1-B,40,0,1", "T2-A,0,20,0.5", "T2-B,40,20,1.5"};

// Status and measured position stay at the defaults of a new LocPoint; a test that needs them sets
// them afterwards.
LocPoint* Ball(const QString& name, const Vector& nominal) {
    auto* p = new LocPoint;
    p->name = name;
    p->nominal = nominal;
    return p;
}

} // namespace

// The first line holds the status and the second the message, then come four T1/T2 points and any
// number of surface points. A surface line needs seven items: name, position and normal. One unfit
// line refuses the file as a whole, even if the lines before it were good.
TEST(NominalsFile, ReadsBracketsAndSurfacePointsOrRefusesTheWholeFile) {
    // With a status other than 0 the error is the first item of the message line, so the text
    // after the comma is dropped. If that item is empty, a sentence with the status number takes
    // its place, and 094155 appears there as 94155.
    const struct {
        const char* what;
        QStringList lines;
        bool ok;
        QString error;
        int brackets, surface;
    } cases[] = {
        {"exactly six lines", QStringList{"0", "Nominals extracted"} + kBrackets, true, "", 4, 0},
        {"surface points follow",
         QStringList{"0", "ok"} + kBrackets + QStringList{"S1,10,10,0.5,0,0,2", "S2,1,2,3,3,0,4"}, true, "",
         4, 2},
        {"status 3 gives its message",
         {"3", "The job file lacks its T1/T2 points.,more"},
         false,
         "The job file lacks its T1/T2 points.",
         0,
         0},
        // Found by fuzzing: a failure whose message item is empty.
        {"status 94155 without a message",
         {"094155", ",3"},
         false,
         "The analysis application failed with status 94155 and gave no message.",
         0,
         0},
        {"a surface line with six items",
         QStringList{"0", "ok"} + kBrackets + QStringList{"S1,10,10,0.5,0,0"}, false, "Invalid format", 0, 0},
        {"five lines", QStringList{"0", "ok"} + kBrackets.mid(0, 3), false, "Invalid format", 0, 0},
        {"no message line", {"0"}, false, "Invalid format", 0, 0},
        {"a T1/T2 line of three items", QStringList{"0", "ok", "T1-A,0,0"} + kBrackets.mid(1), false,
         "Invalid format", 0, 0},
        {"a coordinate that is no number", QStringList{"0", "ok", "T1-A,0,zero,0"} + kBrackets.mid(1), false,
         "Invalid format", 0, 0},
        {"a status that is no number", QStringList{"abc", "ok"} + kBrackets, false, "Invalid format", 0, 0},
        {"a surface normal of no length", QStringList{"0", "ok"} + kBrackets + QStringList{"S1,1,2,3,0,0,0"},
         false, "Invalid format", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lists holding points from before: a refused file leaves them as they were.
        LocPointList brackets;
        brackets.Add(Ball("old", Vector(1, 2, 3)));
        ScanPointList surface;
        RecordingLog log;
        QString error;
        EXPECT_EQ(AnalysisFiles::ParseNominals(TextFileContainer(c.lines), &log, error, brackets, surface),
                  c.ok);
        EXPECT_EQ(log.entries, QStringList{c.lines.join('\n')}); // every line, before parsing
        if (!c.ok) {
            EXPECT_EQ(error, c.error);
            ASSERT_EQ(brackets.GetSize(), 1);
            EXPECT_EQ(brackets.GetAt(0)->name, "old");
            EXPECT_EQ(surface.GetSize(), 0);
            continue;
        }
        // On success the old point is replaced and not joined by the new ones, so the count is
        // exactly that of the file.
        ASSERT_EQ(brackets.GetSize(), c.brackets);
        EXPECT_EQ(brackets.GetAt(1)->name, "T1-B");
        EXPECT_EQ(brackets.GetAt(1)->nominal, Vector(40, 0, 1));
        ASSERT_EQ(surface.GetSize(), c.surface);
        if (c.surface > 1) {
            const ScanPoint& s2 = *surface.GetAt(1);
            EXPECT_EQ(s2.name, "S2");
            EXPECT_EQ(s2.nominal, Vector(1, 2, 3));
            // A surface point starts with IML nominal and measured position both equal to its
            // nominal. Its status stays false, so these values do not pass for a measurement.
            EXPECT_EQ(s2.imlNominal, s2.nominal);
            EXPECT_EQ(s2.measured, s2.nominal);
            // The normal (3, 0, 4) from the file has length 5 and is scaled to (0.6, 0, 0.8). A
            // normal of length zero cannot be scaled, which is why such a line refuses the file.
            EXPECT_NEAR(s2.direction.x, 0.6, 1e-15);
            EXPECT_NEAR(s2.direction.z, 0.8, 1e-15);
            EXPECT_FALSE(s2.status);
        }
    }
}

TEST(MeasurementFiles, CarryMeasuredPointsIntoThePartFrameAndLeaveUnmeasuredOnesOut) {
    QTemporaryDir dir;
    // The slash at the end matters: file names are joined directly to this text, as the logged
    // path below shows.
    const QString work = dir.path() + "/";
    // Turns 90 degrees about Z, then moves 10 along X. TB1 goes from (1, 0, 0) over (0, 1, 0) to
    // (10, 1, 0), and T1-A from (0, 2, 0) over (-2, 0, 0) to (8, 0, 0).
    const Transform toPart = Transform::FromEulerXYZ(0, 0, 90, Vector(10, 0, 0));
    LocPointList balls, brackets;
    for (const char* name : {"TB1", "TB2"}) {
        LocPoint* p = Ball(name, Vector());
        p->measured = Vector(1, 0, 0);
        // Both balls carry the same measured position, so the status alone keeps TB2 out of the
        // file.
        p->status = QString(name) == "TB1" ? LocPoint::kMeasured : LocPoint::kFailed;
        balls.Add(p);
    }
    LocPoint* t1 = Ball("T1-A", Vector());
    t1->measured = Vector(0, 2, 0);
    t1->status = LocPoint::kMeasured;
    brackets.Add(t1);
    ScanPointList surface;
    for (int i = 0; i < 3; ++i) {
        auto* p = new ScanPoint;
        p->name = QString("S%1").arg(i);
        p->measured = Vector(i, 0.5, 0.25);
        p->status = i != 1;
        surface.Add(p);
    }
    RecordingLog log;
    ASSERT_TRUE(AnalysisFiles::WriteMeasurements(work, toPart, balls, brackets, surface, &log));

    // Uses EXPECT because the ASSERT macros return without a value, which does not compile in a
    // function that returns the lines.
    const auto rows = [&](const QString& name) {
        TextFileContainer file;
        EXPECT_TRUE(file.LoadFromFile(work + name)) << name.toStdString();
        return file.Lines();
    };
    EXPECT_EQ(rows("TB_Measurements.csv"), QStringList{"TB1,10.000000,1.000000,0.000000"});
    EXPECT_EQ(rows("T1_T2_Measurements.csv"), QStringList{"T1-A,8.000000,0.000000,0.000000"});
    // Surface positions are written as they stand, without the transform applied to the other two
    // files: S2 keeps (2, 0.5, 0.25). S1 has a false status and is left out.
    EXPECT_EQ(rows("Surface_Measurements.csv"),
              QStringList({"S0,0.000000,0.500000,0.250000", "S2,2.000000,0.500000,0.250000"}));
    EXPECT_TRUE(log.entries.contains("Writing surface points to: " + work + "Surface_Measurements.csv"));

    // A measurement file that cannot be written stops the rest.
    ASSERT_TRUE(QFile::remove(work + "T1_T2_Measurements.csv"));
    // A folder with the file's name makes the write fail.
    ASSERT_TRUE(QDir(work).mkdir("T1_T2_Measurements.csv"));
    // The surface file of the first run has to go, or its presence at the end would say nothing
    // about whether the second run reached it.
    QFile::remove(work + "Surface_Measurements.csv");
    EXPECT_FALSE(AnalysisFiles::WriteMeasurements(work, toPart, balls, brackets, surface, nullptr));
    EXPECT_FALSE(QFile::exists(work + "Surface_Measurements.csv"));
}

// The whole first item must be a number: blanks around 0 are accepted, but 0abc is refused, where
// ReadLeadingInt would take the leading digit. An empty file is refused as well.
TEST(RegistrationResults, StatusIsAWholeNumberOrTheFileIsRefused) {
    const struct {
        QStringList lines;
        bool ok;
        int status;
    } cases[] = {
        {{"0,Status", "0.001,T1/T2 RMS (in)"}, true, 0},
        {{"4,Too few T1/T2 points measured"}, true, 4},
        {{" 0 "}, true, 0},
        {{"abc,Status"}, false, 0},
        {{"0abc"}, false, 0},
        {{"0.5"}, false, 0},
        {{",Status"}, false, 0},
        {{}, false, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value that no case expects, so a success that did not set the status would
        // be noticed.
        int status = -1;
        EXPECT_EQ(AnalysisFiles::ReadResultsStatus(TextFileContainer(c.lines), status), c.ok)
            << c.lines.join('|').toStdString();
        if (c.ok) {
            EXPECT_EQ(status, c.status) << c.lines.join('|').toStdString();
        }
    }
}
