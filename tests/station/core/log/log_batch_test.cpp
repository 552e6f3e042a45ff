// The log's point batches: a point's lines wait for the point's end or its age limit, every other
// entry is written at once after what waited, and the files get the same bytes as when every
// entry is written on its own.
#include "TestFiles.h"
#include "log/AppLog.h"
#include "zel/ZelText.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

// The entry items of a file's rows.
QStringList Entries(const QString& path) {
    QStringList entries;
    for (const QString& line : ReadLines(path)) {
        QStringList items;
        StringHelper::GetCSVItems(line, items);
        entries << items.value(2);
    }
    return entries;
}

// A log with its main log and, while `folders` is set, the two record logs, on clocks the test moves.
class PointBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.path() + "/";
        backup = root + "QUELT_Backup/Serial_Jobs/P/S/QUELT/";
        job = root + "Serial_Jobs/P/S/QUELT/";
        log.SetDataRoot(root);
        log.SetClock([this] { return time; });
        log.SetSteadyClock([this] { return ticks; });
        log.SetDestinationProvider([this] { return AppLog::Destination{user, folders}; });
    }
    QStringList Files() const { return {root + "log.csv", backup + "log.csv", job + "log.csv"}; }
    // Every file holds exactly `entries`.
    void ExpectInEveryFile(const QStringList& entries, const char* when) const {
        for (const QString& file : Files())
            EXPECT_EQ(Entries(file), entries) << when << ": " << file.toStdString();
    }

    QTemporaryDir dir;
    QString root, backup, job;
    QDateTime time = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9));
    steady_clock::time_point ticks = steady_clock::time_point(1h);
    QString user = "op1";
    QStringList folders;
    AppLog log;
};

TEST_F(PointBatchTest, APointsLinesReachEveryFileTogetherAndInOrderWhenThePointEnds) {
    folders = {backup, job};
    log.AddLogEntry("scan begins");
    {
        const PointLines point(&log);
        log.AddPointEntry("Pt: A1, Incidence Angle = 1.000000, so BoxDim = 0.1");
        ticks += 100ms;
        log.AddPointEntry("Scan Point A1 -  SUCCEEDED - quality of 99.0, error of 0.001");
        ExpectInEveryFile({"scan begins"}, "while the point is measured");
    }
    ExpectInEveryFile({"scan begins", "Pt: A1, Incidence Angle = 1.000000, so BoxDim = 0.1",
                       "Scan Point A1 -  SUCCEEDED - quality of 99.0, error of 0.001"},
                      "once the point ended");

    // Points nest: only the outermost end writes.
    {
        const PointLines outer(&log);
        {
            const PointLines inner(&log);
            log.AddPointEntry("inner");
        }
        EXPECT_EQ(Entries(root + "log.csv").size(), 3) << "the inner end writes nothing";
    }
    EXPECT_EQ(Entries(root + "log.csv").value(3), "inner");
    PointLines none(nullptr); // a null sink: nothing to mark
}

TEST_F(PointBatchTest, APointsLinesOlderThanTheLimitAreWrittenBeforeThePointEnds) {
    const PointLines point(&log);
    log.AddPointEntry("plan");
    ticks += AppLog::kPointBatchLimit - 1ms;
    log.AddPointEntry("taken");
    EXPECT_TRUE(Entries(root + "log.csv").isEmpty()) << "younger than the limit: both wait";
    ticks += 1ms;
    log.AddPointEntry("the limit reached");
    EXPECT_EQ(Entries(root + "log.csv"), QStringList({"plan", "taken", "the limit reached"}));
    log.AddPointEntry("a new batch");
    ticks += 1h; // a stalled point: the limit counts from the batch's first line, not the point's
    EXPECT_EQ(Entries(root + "log.csv").size(), 3);
    log.AddPointEntry("after the stall");
    EXPECT_EQ(Entries(root + "log.csv").mid(3), QStringList({"a new batch", "after the stall"}));
}

// Anything but a point's own line is written at once, after what waited; so is a point line made
// outside any point.
TEST_F(PointBatchTest, AnyOtherEntryIsWrittenAtOnceAfterThePointsLinesThatWaited) {
    const std::vector<std::pair<const char*, std::function<void(AppLog&)>>> atOnce = {
        {"an entry", [](AppLog& l) { l.AddLogEntry("MSG BOX: Check the part"); }},
        {"a multi-line entry",
         [](AppLog& l) {
             l.AddLogEntries({"Scan finished.", "Total"});
         }},
        {"a point line with a line break", [](AppLog& l) { l.AddPointEntry("two\nlines"); }},
    };
    for (const auto& [what, entry] : atOnce) {
        SCOPED_TRACE(what);
        QTemporaryDir folder;
        log.SetDataRoot(folder.path());
        const QString file = folder.path() + "/log.csv";
        {
            const PointLines point(&log);
            log.AddPointEntry("Pt: A1");
            entry(log);
            const QStringList written = Entries(file);
            ASSERT_GE(written.size(), 2);
            EXPECT_EQ(written.first(), "Pt: A1") << "what waited comes first";
            log.AddPointEntry("Scan Point A1 -  SUCCEEDED");
            EXPECT_EQ(Entries(file), written) << "the point's next line waits again";
        }
        EXPECT_EQ(Entries(file).last(), "Scan Point A1 -  SUCCEEDED");
    }
    log.SetDataRoot(root);
    log.AddPointEntry("outside a point");
    EXPECT_EQ(Entries(root + "log.csv"), QStringList{"outside a point"});
}

// Lines wait for the record logs they were made for: a process that ends while a point's lines
// wait does not take them out of its record logs, nor put the next lines in.
TEST_F(PointBatchTest, WaitingLinesGoToTheFoldersTheyWereMadeFor) {
    folders = {backup, job};
    {
        const PointLines point(&log);
        log.AddPointEntry("during the process");
        folders.clear();
        log.AddPointEntry("after it");
        EXPECT_EQ(Entries(job + "log.csv"), QStringList{"during the process"});
    }
    EXPECT_EQ(Entries(root + "log.csv"), QStringList({"during the process", "after it"}));
    EXPECT_EQ(Entries(backup + "log.csv"), QStringList{"during the process"});
}

// Where the thread runs an event loop, a timer writes the lines of a point that stalls with no
// further entry.
TEST(PointBatchTimer, ThePointsLinesReachTheFileWhileThePointStalls) {
    static int argc = 1;
    static char name[] = "test_log";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    QTemporaryDir dir;
    AppLog log(dir.path());
    log.SetPointBatchLimit(20ms);
    const PointLines point(&log);
    log.AddPointEntry("Pt: A1");
    const QString file = dir.path() + "/log.csv";
    const QDeadlineTimer deadline(10s);
    while (Entries(file).isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(Entries(file), QStringList{"Pt: A1"});
}

// What the log wrote before it batched or kept any time text: each entry alone, its rows joined
// by SetCSVItemsIntoRow with the time of GetStringFromCTime, encoded by EncodeText.
QByteArray UnbatchedBytes(const QDateTime& time, const QString& user, const QStringList& lines) {
    QString text;
    for (qsizetype i = 0; i < lines.size(); ++i)
        text += StringHelper::SetCSVItemsIntoRow(
                    i == 0 ? QStringList{StringHelper::GetStringFromCTime(time), user, lines[i]}
                           : QStringList{{}, {}, lines[i]}) +
                "\r\n";
    return EncodeText(text, TextEncoding{});
}

// A scripted run of a station: the process starts and ends, points of passes, listings, messages,
// the clock crossing seconds forwards and backwards (before 1970 too), users, and texts that need
// quotes or are not valid UTF-16. Every file gets what each entry written on its own gives.
TEST_F(PointBatchTest, EveryFileGetsTheBytesOfTheEntriesWrittenOneByOne) {
    const QChar high(0xD800), low(0xDC00);
    const QDateTime start(QDate(2026, 5, 6), QTime(7, 8, 9, 998), Qt::LocalTime);
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    struct Step {
        enum Kind {
            Entry,
            Entries,
            Point,
            BeginPoint,
            EndPoint,
            BeginBatch,
            EndBatch,
            Process,
            NoProcess
        } kind;
        QStringList lines = {};
        QDateTime time = {};
        QString user = {};
    };
    const QList<Step> script = {
        {Step::Entry, {"*** Application Started"}, start},
        {Step::Process},
        {Step::Entry, {"Process launched, with \"quotes\""}, start.addMSecs(1)},
        {Step::BeginPoint},
        {Step::Point,
         {"Pt: A1, Incidence Angle = 1.5, so BoxDim = 0.1, Stacking = 2, numPts = 9"},
         start.addMSecs(2)},
        {Step::Point, {"Scan Point A1 -  SUCCEEDED - quality of 99.0, error of 0.001"}, start.addMSecs(3)},
        {Step::EndPoint},
        {Step::BeginPoint},
        {Step::Point, {" leading blank"}, start.addMSecs(1000)},
        {Step::Entry, {"Scan Point A2 - command failed."}, start.addMSecs(999)}, // the clock set back
        {Step::Point, {"trailing blank ", ""}, start.addMSecs(1001), "op2"},
        {Step::Point, {QString("lone ") + high}, start.addMSecs(1002), "op2"},
        {Step::Point, {low + QString(" ünïcode ") + high + low}, start.addMSecs(1003)},
        {Step::EndPoint},
        {Step::BeginBatch},
        {Step::Entry, {"** IML measurement outlier check **"}, start.addSecs(5)},
        {Step::BeginPoint},
        {Step::Point, {"Point: A1, error = 0.001"}, start.addSecs(5)},
        {Step::EndPoint},
        {Step::Entry, {"line a\r\nline b\rline c\nline d"}, start.addSecs(6)},
        {Step::EndBatch},
        {Step::BeginPoint},
        {Step::Point, {"waiting when the process ends"}, start.addSecs(7), "op, \"1\""},
        {Step::NoProcess},
        {Step::Point, {"after it"}, start.addSecs(7), "op, \"1\""},
        {Step::EndPoint},
        {Step::Entries, {"before 1970", "second line"}, epoch.addMSecs(-1500)},
        {Step::Entry, {"still before"}, epoch.addMSecs(-1)},
        {Step::Entry, {"at 1970"}, epoch},
        {Step::Entry, {"no time"}, QDateTime()},
        {Step::Entry, {"*** Application EXITED"}, start.addSecs(3600)},
    };

    std::map<QString, QByteArray> expected; // by file
    QStringList rows;
    log.SetListener([&rows](const QString& row) { rows << row; });
    for (const Step& step : script) {
        if (!step.user.isEmpty())
            user = step.user;
        time = step.time;
        const auto expect = [&](const QStringList& lines) {
            const QByteArray bytes = UnbatchedBytes(time, user, lines);
            expected[root + "log.csv"] += bytes;
            for (const QString& folder : folders)
                expected[folder + "log.csv"] += bytes;
        };
        switch (step.kind) {
        case Step::Entry:
            log.AddLogEntry(step.lines.first());
            expect(step.lines.first().split(QRegularExpression("\r\n|\n|\r")));
            break;
        case Step::Entries:
            log.AddLogEntries(step.lines);
            expect(step.lines);
            break;
        case Step::Point:
            for (const QString& line : step.lines) {
                log.AddPointEntry(line);
                expect({line});
            }
            break;
        case Step::BeginPoint:
            log.BeginPoint();
            break;
        case Step::EndPoint:
            log.EndPoint();
            break;
        case Step::BeginBatch:
            log.BeginBatch();
            break;
        case Step::EndBatch:
            log.EndBatch();
            break;
        case Step::Process:
            folders = {backup, job};
            break;
        case Step::NoProcess:
            folders.clear();
            break;
        }
    }
    for (const QString& file : Files())
        EXPECT_EQ(ReadBytes(file), expected[file]) << file.toStdString();
    EXPECT_EQ(rows, log.KeptRows()) << "the listener is told every row, in order";
}

} // namespace
