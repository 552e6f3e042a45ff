/*
 * Runs the station's start-up, its message handling and its logs against a temporary data root,
 * and supplies the program's main. A test lays out config files and folders first, since the
 * start-up reads them once, and then checks the context, the messages the runner collected and the
 * rows read back from the logs. Two tests drive the whole application object instead, each under a
 * lock name of its own. Log rows hold time, user and text, which is why so many checks look at
 * column 2.
 */
#include "StationFixture.h"

#include "Artwork.h"
#include "CHarlundQueltApp.h"
#include "CHarlundQueltDlg.h"
#include "ShownJobEntry.h"
#include "job/ServerPath.h"
#include "widgets/DLogFileView.h"
#include "zel/ZelProcess.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

class StationApp : public StationFixture {
protected:
    // One entry while a process runs on job PN, S1.
    void LogWhileAProcessRuns(const QString& text) {
        // Part and serial number name the record folder, PN/S1/QUELT, and stay set afterwards.
        // Only processRunning opens the record logs, and it is cleared again so that later entries
        // go to the main log alone.
        context->partNumber = "PN";
        context->serialNumber = "S1";
        context->processRunning = true;
        context->AddLogEntry(text);
        context->processRunning = false;
    }
};

// Only the first item of the first line counts, and it must be an absolute path in the local
// style. "/srv/quelt server,ignored" yields "/srv/quelt server/": the space stays, the second item
// and the second line are dropped, and a missing slash is added. A refused value leaves the path
// empty.
TEST_F(StationApp, ServerPathTable) {
    const struct {
        const char* name;
        QStringList lines; // empty list: no file
        bool ok;
        QString path;
    } cases[] = {
        {"no file", {}, false, {}},
        {"empty first line", {""}, false, {}},
        {"blank first item", {"  ,/srv/x"}, false, {}},
        {"relative", {"shared/quelt"}, false, {}},
        {"windows share", {"\\\\server\\quelt\\"}, false, {}},
        {"drive letter", {"C:\\QUELT Server\\"}, false, {}},
        {"absolute without slash", {"/srv/quelt server,ignored", "/other"}, true, "/srv/quelt server/"},
        {"absolute with slash", {"/srv/q/"}, true, "/srv/q/"},
    };
    for (const auto& c : cases) {
        // A file per case, so that "no file" really finds none and no case reads the lines of
        // another.
        const QString file = root + "server path " + c.name + ".csv";
        if (!c.lines.isEmpty())
            WriteLines(file, c.lines);
        const ServerPathResult result = ReadServerPath(file);
        EXPECT_EQ(result.ok, c.ok) << c.name;
        EXPECT_EQ(result.path, c.path) << c.name;
    }
}

TEST_F(StationApp, InitializeUsesTheServerRootAndBuildsOnlyTheLocalTree) {
    const QString server = root + "server root";
    // Makes the server root exist with one of its fixed folders. The measurement plans and
    // Serial_Jobs folders stay missing on purpose, for the check further down that they are logged
    // and not created.
    ASSERT_TRUE(QDir().mkpath(server + "/Part_Templates"));
    WriteLines(root + "QUELT_Config/server path.csv", {server});
    WriteLines(root + "QUELT_Config/part number lookup.csv", {"PN-1*,PLAN-1"});
    ASSERT_TRUE(context->Initialize());
    EXPECT_EQ(context->serverPath, server + "/");
    EXPECT_EQ(context->serialJobsFolder, server + "/Serial_Jobs/");
    // The backup tree hangs on the local data root even when a server is in use.
    EXPECT_EQ(context->backupSerialJobsFolder, root + "QUELT_Backup/Serial_Jobs/");
    for (const QString& folder :
         {context->backupSerialJobsFolder, context->backupPartTemplatesFolder, context->localPlansFolder})
        EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
    // The server's fixed folders belong to the server: missing ones are logged, never made.
    for (const QString& folder : {context->measurementPlansFolder, context->serialJobsFolder}) {
        EXPECT_FALSE(QDir(folder).exists()) << folder.toStdString();
        EXPECT_TRUE(LogHasEntry(MainLog(), "Server folder not found: " + folder)) << folder.toStdString();
    }

    const QList<QStringList> rows = ReadRows(MainLog());
    // Guards the indexing of rows[0] below; an assertion that fails here ends the test instead of
    // reading past the list.
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows[0].value(2), "********************************************* Application Started");
    EXPECT_TRUE(LogHasEntry(MainLog(), "Loaded Server Path: " + server + "/"));
    EXPECT_TRUE(LogHasEntry(MainLog(), "SUCCESS - loading Part Lookup Data: " + root +
                                           "QUELT_Config/part number lookup.csv"));
    // No settings file: defaults, after the message.
    ASSERT_EQ(runner.messages.size(), 1);
    EXPECT_TRUE(runner.messages[0].startsWith("Failed to load QUELT settings file:"));
    // A message with line breaks is logged as a multi-line entry.
    EXPECT_TRUE(LogHasEntry(MainLog(), "MSG BOX: " + runner.messages[0].section('\n', 0, 0)));
}

TEST_F(StationApp, RefusedServerPathIsLoggedAndTheLocalRootUsed) {
    WriteLines(root + "QUELT_Config/server path.csv", {"\\\\server\\share"});
    context->Initialize();
    EXPECT_EQ(context->serverPath, root);
    EXPECT_TRUE(LogHasEntry(
        MainLog(), "Could not load server directory path from 'server path.csv'.  Using Local Path"));
    // The reason and the refused value may stand in different rows, so the whole log is searched.
    // The literal is \\server\share once C++ has read its escapes.
    bool valueLogged = false;
    for (const QStringList& row : ReadRows(MainLog()))
        valueLogged |= row.value(2).contains("\\\\server\\share");
    EXPECT_TRUE(valueLogged);
    EXPECT_TRUE(LogHasEntry(MainLog(), "FAILED - loading Part Lookup Data: " + root +
                                           "QUELT_Config/part number lookup.csv"));
}

// An unmounted share: the station says so at start-up, works on the local data root as it does
// without a server path, and no later writer rebuilds the share's tree on the local disk.
TEST_F(StationApp, AMissingServerRootIsShownAndNeverCreated) {
    // Neither mnt nor share exists, so a writer that made even the parent folder is caught by the
    // last check of this test.
    const QString server = root + "mnt/share";
    WriteLines(root + "QUELT_Config/server path.csv", {server});
    ASSERT_TRUE(context->Initialize());
    EXPECT_EQ(context->serverPath, root);
    EXPECT_EQ(context->serialJobsFolder, root + "Serial_Jobs/");
    // Unlike a server's folders, the local Serial_Jobs is made at start-up, because here the
    // station owns the root it works on.
    EXPECT_TRUE(QDir(context->serialJobsFolder).exists());
    // At least one, not exactly one: the server message must come first, but others, such as the
    // one about the settings file, may follow it.
    ASSERT_GE(runner.messages.size(), 1);
    EXPECT_TRUE(runner.messages[0].startsWith("The server folder " + server + "/ cannot be found."));
    EXPECT_TRUE(LogHasEntry(MainLog(), "MSG BOX: " + runner.messages[0].section('\n', 0, 0)));

    LogWhileAProcessRuns("while running");
    EXPECT_TRUE(LogHasEntry(root + "Serial_Jobs/PN/S1/QUELT/log.csv", "while running"));
    EXPECT_FALSE(QFileInfo::exists(root + "mnt"));
}

// The share went away after start-up: record logs on it are skipped, nothing of it is created.
TEST_F(StationApp, ARecordLogOnAServerThatWentAwayCreatesNothing) {
    const QString server = root + "share";
    // The root has to be there during Initialize; otherwise the station would fall back to the
    // local root and the test would never reach the case it is about.
    ASSERT_TRUE(QDir().mkpath(server + "/Serial_Jobs"));
    WriteLines(root + "QUELT_Config/server path.csv", {server});
    ASSERT_TRUE(context->Initialize());
    ASSERT_EQ(context->serverPath, server + "/");
    ASSERT_TRUE(QDir(server).removeRecursively());

    LogWhileAProcessRuns("while running");
    // The backup record is local, so the entry survives although the server's copy is skipped.
    EXPECT_TRUE(LogHasEntry(root + "QUELT_Backup/Serial_Jobs/PN/S1/QUELT/log.csv", "while running"));
    EXPECT_FALSE(QFileInfo::exists(server));
}

TEST_F(StationApp, LogEntriesRoundTripAndReachRecordLogsOnlyWhileAProcessRuns) {
    // A comma and quotes in the user name as well as in the text: both columns must come back from
    // the CSV unchanged.
    context->userName = "op, \"one\"";
    context->partNumber = "PN";
    context->serialNumber = "S1";
    const QString awkward = "value, with \"quotes\", commas";
    context->AddLogEntry(awkward);
    context->AddLogEntries({"line one", "line, two", "line three"});
    const QString record = root + "Serial_Jobs/PN/S1/QUELT/log.csv";
    const QString backupRecord = root + "QUELT_Backup/Serial_Jobs/PN/S1/QUELT/log.csv";
    // Job and serial number are already set, so their presence alone must not open a record log.
    EXPECT_FALSE(QFile::exists(record));
    ASSERT_TRUE(QDir().mkpath(root + "Serial_Jobs")); // the server's fixed folder, as at start-up

    context->processRunning = true;
    context->AddLogEntry("while running");
    context->processRunning = false;

    const QList<QStringList> rows = ReadRows(MainLog());
    // One row for the awkward entry, three for the multi-line one and one for the entry made while
    // running: 1 + 3 + 1 = 5.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].value(1), "op, \"one\"");
    EXPECT_EQ(rows[0].value(2), awkward);
    EXPECT_FALSE(rows[1].value(0).isEmpty());
    EXPECT_EQ(rows[2], QStringList({"", "", "line, two"}));
    EXPECT_EQ(rows[3], QStringList({"", "", "line three"}));
    for (const QString& path : {record, backupRecord}) {
        const QList<QStringList> recordRows = ReadRows(path);
        // Exactly one row: entries made before the process started are not carried over into the
        // record.
        ASSERT_EQ(recordRows.size(), 1) << path.toStdString();
        EXPECT_EQ(recordRows[0].value(2), "while running");
    }
}

TEST_F(StationApp, UnwritableMainLogLosesNoRecordLogEntry) {
    context->partNumber = "PN";
    context->serialNumber = "S1";
    ASSERT_TRUE(QDir().mkpath(MainLog())); // a folder where the log file should be: it cannot be opened
    ASSERT_TRUE(QDir().mkpath(root + "Serial_Jobs"));
    context->processRunning = true;
    context->AddLogEntry("single entry");
    context->AddLogEntries({"multi", "entry"});
    context->processRunning = false;
    const QList<QStringList> rows = ReadRows(root + "Serial_Jobs/PN/S1/QUELT/log.csv");
    // "single entry", the report of the failed main log, then "multi" and "entry". The report
    // follows the entry that met the failure, and the second failure adds no further report.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].value(2), "single entry");
    EXPECT_TRUE(rows[1].value(2).startsWith("A log cannot be written: " + MainLog())) << "reported once";
    EXPECT_EQ(rows[3].value(2), "entry");
}

TEST_F(StationApp, OneLogViewerShowsLiveRowsAndAReopenedOneTheWholeLog) {
    context->AddLogEntry("before the viewer opened");
    context->OpenLogViewer();
    // The second call must find the open viewer through the tracker and not build another; the
    // count of visible viewers below proves it.
    context->OpenLogViewer();
    auto* viewer = qobject_cast<DLogFileView*>(context->dialogTracker.Find(DLogFileView::kKind));
    ASSERT_NE(viewer, nullptr);
    int viewers = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        viewers += qobject_cast<DLogFileView*>(w) && w->isVisible();
    EXPECT_EQ(viewers, 1);
    context->AddLogEntries({"a, b", "c"});
    // The viewer takes new rows once the event loop runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer->List()->GetItemCount() == 3; }))
        << viewer->List()->GetItemCount();
    EXPECT_EQ(viewer->List()->GetItemText(0, 2), "before the viewer opened");
    EXPECT_EQ(viewer->List()->GetItemText(1, 2), "a, b");
    // The second row of an entry carries no time, in the viewer as in the file.
    EXPECT_EQ(viewer->List()->GetItemText(2, 0), "");

    viewer->close(); // deletes itself
    // close() only posts the deletion. No event loop runs here to carry it out, so it is forced;
    // until then the tracker could still find the old viewer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(context->dialogTracker.Find(DLogFileView::kKind), nullptr);
    context->AddLogEntry("after close"); // must not touch the destroyed viewer
    context->OpenLogViewer();
    auto* fresh = qobject_cast<DLogFileView*>(context->dialogTracker.Find(DLogFileView::kKind));
    ASSERT_NE(fresh, nullptr);
    QStringList entries;
    // Four rows, including the one logged while no viewer was open: a new viewer fills itself from
    // the log's earlier rows, not just from live ones.
    for (int row = 0; row < fresh->List()->GetItemCount(); ++row)
        entries << fresh->List()->GetItemText(row, 2);
    EXPECT_EQ(entries, (QStringList{"before the viewer opened", "a, b", "c", "after close"}));
}

TEST_F(StationApp, ASecondInstanceEndsWithTheMessageAndLeavesTheLogTrue) {
    // A lock of the test's own: a station running on this machine is neither met nor disturbed.
    const QString lockName = "QUELT-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Plays the running station. It holds the name until the test ends, so the application below
    // finds the lock taken.
    CMutexObj first(lockName);
    ASSERT_FALSE(first.AlreadyExisted());
    // Written by hand, as the running station would have left it: a start without an end.
    WriteLines(MainLog(),
               {"2026-01-02 03:04:05,Ann,********************************************* Application Started"});
    {
        // The inner block destroys the application before the log is read, so a row written by its
        // destructor would show up in the comparison too.
        CHarlundQueltApp second(root, lockName);
        EXPECT_EQ(second.InitInstance(), 1);
    }
    EXPECT_EQ(runner.messages, QStringList{"QUELT is already running!"});
    EXPECT_TRUE(runner.dialogTitles.isEmpty()); // no job window
    QStringList entries;
    for (const QStringList& row : ReadRows(MainLog()))
        entries << row.value(2);
    // The running station's log still reads as running: only the message was added.
    EXPECT_EQ(entries, QStringList({"********************************************* Application Started",
                                    "MSG BOX: QUELT is already running!"}));
}

// The start-up draws the job entry window's pictures on workers while it builds the window: the
// window shows the same pictures as one that draws its own, each in its place.
TEST_F(StationApp, TheJobEntryWindowAtStartUpShowsItsPicturesEachInItsPlace) {
    // Two null images would compare equal, so a null one counts as different. Both are brought to
    // one format first, because QImage's comparison also fails on differing formats and a trip
    // through a pixmap can change the format.
    const auto same = [](const QImage& a, const QImage& b) {
        return !a.isNull() &&
               a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
    };
    const JobEntryArtwork drawn = DrawJobEntryArtwork();
    QTemporaryDir dir;
    CHarlundQueltApp station(dir.path() + "/",
                             "quelt-pictures-test-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // All start false, so a window that was never inspected fails the test.
    bool shown = false, emblem = false, banner = false, icon = false;
    // A std::function and not auto, because the lambda has to name itself to be queued again. It
    // looks every 10 ms until the window is shown, then compares the pictures and clicks Exit,
    // which lets InitInstance return.
    std::function<void()> look = [&] {
        CHarlundQueltDlg* window = ShownJobEntryWindow();
        if (!window)
            return QTimer::singleShot(10, look);
        shown = true;
        emblem = same(window->findChild<QLabel*>("emblem")->pixmap().toImage(), drawn.emblem);
        banner = same(window->findChild<QLabel*>("banner")->pixmap().toImage(), drawn.banner);
        icon = same(window->windowIcon().pixmap(JobEntryArtwork::kIconSize).toImage(), drawn.icon);
        window->exitButton->click();
    };
    // Queued before InitInstance, since that call does not return until the window is closed; the
    // timer fires inside the window's own event loop.
    QTimer::singleShot(0, look);
    EXPECT_EQ(station.InitInstance(), 0);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(emblem);
    EXPECT_TRUE(banner);
    EXPECT_TRUE(icon);
}

int main(int argc, char** argv) {
    // Must exist before the first test, as the tests build widgets, and outlives them all because
    // RUN_ALL_TESTS returns before it is destroyed.
    QApplication app(argc, argv);
    // QSettings and QStandardPaths derive their default locations from these two names, so the
    // tests get locations of their own.
    QCoreApplication::setOrganizationName("Corvane");
    QCoreApplication::setApplicationName("QUELT-tests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
