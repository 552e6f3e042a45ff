/*
 * Plays a whole job at the station against the simulator: it prepares the simulator and the data
 * root, starts the station application and works from inside that application's event loop. There
 * DriveJobEntry types the job, chooses the path (revaluation, continued job, one launch or two)
 * and has Launch press a button and hand the process window a list of stages. The fields must be
 * typed before the job's paths are read, and the spoiled reading must be planted before ImlPhase
 * builds its list, since that list copies the point's name. Folders, backups and thickness results
 * are kept in members because they are printed after the station is gone.
 */
#include "Walkthrough.h"

#include "job/ScanJournal.h"

#include "CHarlundQueltApp.h"
#include "CHarlundQueltDlg.h"
#include "ConnectionDropper.h"
#include "SimControl.h"
#include "ToolCombo.h"
#include "WalkthroughRunner.h"
#include "job/RadarConnectionFile.h"
#include "job/ScanJournal.h"
#include "points/ScanPointList.h"
#include "process/ActionWrapper.h"
#include "process/DMain.h"
#include "widgets/DLogFileView.h"
#include "zel/ZelProcess.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {

using Stage = ProcessDriver::Stage;

// Null as long as the station has not shown its job entry window; Run then asks again a little
// later.
CHarlundQueltDlg* FindJobEntryWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<CHarlundQueltDlg*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// Types into a field as an operator does: whatever it held is replaced.
void Type(QLineEdit* edit, const QString& text) {
    // Key events go through the field's own input handling, so it reports an edit as for real
    // typing, which setting the text directly would not do. An empty text leaves the field
    // cleared.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

// Paths are relative to the folder and sorted, so the lists of two folders can be compared with ==
// whatever order the disk returns. A folder that does not exist gives an empty list.
QStringList FilesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

Walkthrough::Walkthrough(WalkthroughOptions options, Say say)
    : options(std::move(options)), say(std::move(say)) {
    // The parameter has the member's name and has already been moved from, so `this->` is needed
    // to reach the stored options. The default serial carries the time to the second, which keeps
    // runs started at different seconds on different jobs.
    if (this->options.serial.isEmpty())
        this->options.serial = QDateTime::currentDateTime().toString(QStringLiteral("'WT-'yyyyMMdd-HHmmss"));
    if (this->options.lockName.isEmpty())
        this->options.lockName = QString::fromLatin1(CHarlundQueltApp::kMutexName);
    // Run appends file names straight to the data root, so it must end in a separator.
    StringHelper::EnsureTrailingBS(this->options.dataRoot);
}

// Refused means that no simulator answered, and nothing has been changed by then; Failed covers
// everything that goes wrong afterwards. The setup steps each stop the run at once, while a
// failure inside the station still leads to the closing printout.
Walkthrough::Result Walkthrough::Run() {
    SimControl sim(options.host, options.port);
    QString reason;
    if (!sim.Check(reason)) {
        say(QStringLiteral("The walkthrough runs only against the instrument simulator (radar-sim): %1.")
                .arg(reason));
        return Refused;
    }
    say(QStringLiteral("Instrument: the simulator at %1 answers its control operations").arg(sim.Address()));
    QString analysis;
    // Looked for before the station starts, so that a revaluation does not get through its
    // measurements and then lack the program.
    if (options.revalue && !TYInstBase::FindTYExe(analysis)) {
        say(QStringLiteral(
            "FAILED: the analysis program tessaly-standin is neither beside the walkthrough nor on PATH"));
        return Failed;
    }
    // A simulator an earlier run left behind: its faults go and the part is back on the tool (a
    // revaluation measures the bare tool: the part comes off).
    QJsonObject reply;
    if (!sim.Call(QStringLiteral("sim.ClearFaults"), {}, reply, reason) ||
        !sim.SetPartPresent(!options.revalue, reason)) {
        say(QStringLiteral("FAILED: %1").arg(reason));
        return Failed;
    }
    if (options.revalue)
        say(QStringLiteral("simulator: the part is taken off the tool (sim.SetPartPresent)"));
    if (!QDir().mkpath(options.dataRoot)) {
        say(QStringLiteral("Cannot create the data root %1").arg(options.dataRoot));
        return Failed;
    }
    // The station connects to the instrument it remembers: the one the walkthrough controls.
    const QString connectionFile = options.dataRoot + QStringLiteral("radar connection.csv");
    if (!RadarConnectionFile::Write(connectionFile, options.host, options.port,
                                    RadarConnectionFile::Read(connectionFile).kept)) {
        say(QStringLiteral("Cannot write %1").arg(connectionFile));
        return Failed;
    }

    // Declared outside the station's block, so the runner is still alive while the station is
    // being destroyed.
    WalkthroughRunner runner(say, options.screenshotFolder, options.onScreen);
    bool done = false;
    {
        // The block ends the station before the files are listed. The dropper is declared after
        // the station and so is destroyed before it, which it needs because it works with the
        // station's context.
        CHarlundQueltApp station(options.dataRoot, options.lockName);
        std::unique_ptr<ConnectionDropper> dropper;
        if (options.dropConnections)
            dropper = std::make_unique<ConnectionDropper>(station.Context(), sim, say);
        // The station runs its job entry window in its own loop; the walkthrough works from inside it.
        std::function<void()> drive = [&] {
            // The first call comes when the station's loop starts turning, which may be before the
            // window is visible; it then tries again every 50 ms. `drive` captures itself and the
            // locals by reference, so they must live until InitInstance returns.
            CHarlundQueltDlg* window = FindJobEntryWindow();
            if (!window) {
                QTimer::singleShot(50, drive);
                return;
            }
            done = DriveJobEntry(*window, station.Context(), sim, runner);
            // Pressed after a failure too, because InitInstance does not return while the job
            // entry window is open.
            window->exitButton->click();
        };
        QTimer::singleShot(0, drive);
        station.InitInstance();
    }
    if (options.revalue) {
        PrintReValueFiles();
    } else {
        PrintJobFolder();
        PrintThicknessReport();
    }
    say(done ? QStringLiteral("Walkthrough finished.") : QStringLiteral("Walkthrough FAILED."));
    return done ? Done : Failed;
}

bool Walkthrough::DriveJobEntry(CHarlundQueltDlg& window, ActionWrapper& context, SimControl& sim,
                                WalkthroughRunner& runner) {
    if (options.revalue) {
        if (!TypeJob(window))
            return false;
        // The result is held back until the files are looked up, so a revaluation that fails
        // partway still has its backups listed.
        const bool revalued = Launch(*window.reValueButton, sim, runner, ReValuation());
        FindReValueFiles(context);
        return revalued;
    }
    if (options.continueJob)
        return ContinueJob(window, context, sim, runner);
    // SpoilOneReading has to come before ImlPhase below: it sets the point name that the IML scan
    // stage takes a copy of.
    if (!TypeJob(window) || !SpoilOneReading(context, sim))
        return false;
    if (!options.resumeAtToolPhase) {
        // Without the break at the tool phase, one process window runs through both phases, so
        // both lists are joined and launched once.
        std::vector<Stage> stages = ImlPhase();
        for (Stage& stage : ToolPhase())
            stages.push_back(std::move(stage));
        if (!Launch(*window.launchButton, sim, runner, stages))
            return false;
        ShowFinishedJob(window, context);
        return true;
    }
    std::vector<Stage> first = ImlPhase();
    // Takes the place of the tool stages: the process window is left at the pre-tool checklist,
    // and a second launch has to pick the job up there.
    first.push_back({QStringLiteral("exit at the tool phase"),
                     [](ProcessDriver& d, QString& r) { return d.ExitAtToolPhase(r); }});
    if (!Launch(*window.launchButton, sim, runner, first))
        return false;
    // The job entry looks its fields up again after the process window closes, and the resume text
    // is not settled before that. A time out is not reported here; the comparison below then
    // decides.
    WaitForStation([&window] { return !window.fieldsChanged; }, 10);
    ShowJobEntry(window, QStringLiteral("after Exit"));
    if (window.resumeText->text() != QStringLiteral("IML Complete.  Tool Pending.")) {
        say(QStringLiteral("FAILED: the job entry does not show the job pending at its tool phase"));
        return false;
    }
    // The second launch opens a new process window, which begins with the operational checks
    // again. ToolPhase does not contain them, so they are put in front.
    std::vector<Stage> second{{QStringLiteral("operational checks"),
                               [](ProcessDriver& d, QString& r) { return d.OperationalChecks(r); }}};
    for (Stage& stage : ToolPhase())
        second.push_back(std::move(stage));
    if (!Launch(*window.launchButton, sim, runner, second))
        return false;
    ShowFinishedJob(window, context);
    return true;
}

// Goes by what the job entry shows once the fields are typed: a job pending at its tool phase is
// resumed there, a post-comp job is opened and left again, and anything else runs from the IML
// phase.
bool Walkthrough::ContinueJob(CHarlundQueltDlg& window, ActionWrapper& context, SimControl& sim,
                              WalkthroughRunner& runner) {
    if (!TypeJob(window))
        return false;
    const JobPaths paths = context.Paths();
    // Recorded here because the two branches that follow return without SpoilOneReading, which
    // otherwise sets these folders for the printout.
    jobFolder = paths.jobFolder();
    backupJobFolder = paths.backupJobFolder();
    if (window.resumeText->text() == QStringLiteral("IML Complete.  Tool Pending.")) {
        say(QStringLiteral("The job waits at its tool phase: resuming it there"));
        std::vector<Stage> stages{{QStringLiteral("operational checks"),
                                   [](ProcessDriver& d, QString& r) { return d.OperationalChecks(r); }}};
        for (Stage& stage : ToolPhase())
            stages.push_back(std::move(stage));
        return Launch(*window.launchButton, sim, runner, stages);
    }
    if (window.jobTypeText->text() == QStringLiteral("Post-Comp")) {
        say(QStringLiteral("The pre-comp run is finished: the post-comp job is only opened"));
        return Launch(*window.launchButton, sim, runner,
                      {{QStringLiteral("operational checks"),
                        [](ProcessDriver& d, QString& r) { return d.OperationalChecks(r); }},
                       {QStringLiteral("exit"),
                        [](ProcessDriver& d, QString& r) { return d.ExitAtFirstChecklist(r); }}});
    }
    say(QStringLiteral("The job starts from its IML phase"));
    // A scan journal with measured points is continued (the station asks; the runner says yes):
    // the spoiled reading may fall on a point the journal already holds, so none is planted.
    const JournalContents journal = ReadScanJournal(context.JournalPath(JobPhase::Iml));
    // When the journal holds points, `biasedPoint` stays empty, and the IML scan stage then skips
    // its test for a flagged reading. Planting must therefore not be skipped without leaving the
    // name empty as well.
    if (journal.read && !journal.points.empty())
        say(QStringLiteral("Its IML scan journal holds %1 measured points: the scan is continued from it")
                .arg(journal.points.size()));
    else if (!SpoilOneReading(context, sim))
        return false;
    std::vector<Stage> stages = ImlPhase();
    for (Stage& stage : ToolPhase())
        stages.push_back(std::move(stage));
    return Launch(*window.launchButton, sim, runner, stages);
}

// Used by both kinds of launch, so a revaluation also goes on only when "Launch Process" becomes
// enabled.
bool Walkthrough::TypeJob(CHarlundQueltDlg& window) {
    Type(window.toolCombo->lineEdit(), options.tool);
    Type(window.userEdit, options.user);
    Type(window.partEdit, options.part);
    Type(window.serialEdit, options.serial);
    // Set by hand so that the wait below cannot end on the state the window had before the typing.
    // The wait's own result is not used: after 10 s the button's state is tested in any case.
    window.fieldsChanged = true;
    // The window cleans, looks up and checks the fields half a second (scaled) after a change.
    WaitForStation([&window] { return !window.fieldsChanged && window.launchButton->isEnabled(); }, 10);
    ShowJobEntry(window, QString());
    Screenshot(window, QStringLiteral("job-entry"));
    // The state has already been printed and pictured at this point, so a refused job still leaves
    // a record of what the window showed.
    if (!window.launchButton->isEnabled()) {
        say(QStringLiteral(
            "FAILED: \"Launch Process\" stays disabled: the job needs the part's tool definition "
            "and drive file in the data root"));
        return false;
    }
    return true;
}

// Also records the job's folders for the printout, before anything here can fail. The fault is
// placed by position, so the point's nominal IML coordinates from the drive file are what ties it
// to the name looked for later.
bool Walkthrough::SpoilOneReading(ActionWrapper& context, SimControl& sim) {
    const JobPaths paths = context.Paths();
    jobFolder = paths.jobFolder();
    backupJobFolder = paths.backupJobFolder();
    ScanPointList points;
    if (!points.loadDriveFile(paths.FindDriveFile()) || points.GetSize() == 0) {
        say(QStringLiteral("FAILED: no drive file for %1").arg(context.partNumber));
        return false;
    }
    // A passing reflection spoils one reading of a point of the first sub-groups, once.
    const ScanPoint& point = *points.GetAt(std::min(3, points.GetSize() - 1));
    // This is the fourth point of the list, or the last one of a shorter list: with two points the
    // index is min(3, 1) = 1. The scan stage later expects this name among the flagged points.
    biasedPoint = point.name;
    const Vector at = point.imlNominal;
    // The reflection reaches that point alone: on a dense drive file its neighbours lie closer
    // than the demo's 0.3 in, and the first of them read would take the fault.
    double radius = 0.3;
    // The radius shrinks to 0.4 of the distance to the nearest neighbour once that is under 0.75
    // in. With a neighbour 0.5 in away it becomes 0.2, which leaves that neighbour 0.3 in outside;
    // with one 1 in away, 0.4 is larger than 0.3 and the radius stays.
    for (int i = 0; i < points.GetSize(); ++i)
        if (points.GetAt(i) != &point)
            radius = std::min(radius, 0.4 * points.GetAt(i)->imlNominal.Distance(at));
    const QJsonObject fault{{"kind", "bias"},
                            {"points", QJsonArray{QJsonArray{at.x, at.y, at.z}}},
                            {"pointRadius", radius},
                            {"offset", 0.05}};
    QString reason;
    if (!sim.InjectFault(fault, reason)) {
        say(QStringLiteral("FAILED: %1").arg(reason));
        return false;
    }
    say(QStringLiteral(
            "simulator: the next reading at %1 comes back 0.05 in long, once (a passing reflection)")
            .arg(biasedPoint));
    return true;
}

// True only if the process window opened and all its stages passed. The whole process runs inside
// the button's click: the queued handler drives the window, and its outcome is read as soon as the
// click returns.
bool Walkthrough::Launch(QPushButton& button, SimControl& sim, WalkthroughRunner& runner,
                         const std::vector<Stage>& stages) {
    bool opened = false, ok = false;
    // Queued before the click, because the click is what opens the dialog. The handler refers to
    // the locals of this call, so it must have run by the time Launch returns.
    runner.QueueDialog([&](QDialog& dialog) {
        auto* process = qobject_cast<DMain*>(&dialog);
        // Another dialog in this place, such as a message from the job entry, is turned down;
        // `opened` stays false and the launch is reported as failed.
        if (!process)
            return int(QDialog::Rejected);
        opened = true;
        say(QStringLiteral("%1: the process window opens").arg(button.text()));
        ProcessDriver driver(*process, sim, runner, say, options.screenshotFolder, options.onScreen);
        ok = driver.Run(stages);
        // The driver ends with this handler, so its results are copied out now. A launch that saw
        // no report, like the one left at the tool phase, does not overwrite what is stored.
        if (!driver.Thickness().report.isEmpty())
            thickness = driver.Thickness();
        // The runner gets the result the window was closed with, not the stages' outcome, which
        // travels in `ok`.
        return process->result();
    });
    button.click();
    if (!opened)
        say(QStringLiteral("FAILED: \"%1\" did not open the process window").arg(button.text()));
    return opened && ok;
}

std::vector<Stage> Walkthrough::ImlPhase() const {
    // The stages run after this function has returned, so the name is captured as a copy.
    const QString biased = biasedPoint;
    return {
        {QStringLiteral("operational checks"),
         [](ProcessDriver& d, QString& r) { return d.OperationalChecks(r); }},
        {QStringLiteral("pre-IML checklist"),
         [](ProcessDriver& d, QString& r) { return d.SignChecklist(r); }},
        {QStringLiteral("IML locate"), [](ProcessDriver& d, QString& r) { return d.Locate(r); }},
        {QStringLiteral("IML scan"),
         [biased](ProcessDriver& d, QString& r) {
             // The dirty ball is arranged just before the last flagged point is measured again, so
             // it is in place when the drift check begins. That is why the drift stage after this
             // one expects exactly one ball not measured.
             if (!d.Scan([&d](QString& reason) { return d.DirtyBallForDrift(reason); }, r))
                 return false;
             // Tested after Scan because that call fills the flagged list. Without this test a
             // scan that overlooked the spoiled reading would pass unnoticed.
             if (!biased.isEmpty() && !d.LastFlagged().contains(biased)) {
                 r = QStringLiteral("the spoiled reading at %1 was not flagged").arg(biased);
                 return false;
             }
             return true;
         }},
        {QStringLiteral("IML drift check"), [](ProcessDriver& d, QString& r) { return d.DriftPassed(1, r); }},
    };
}

// The order tells one story: the instrument is moved near the end of the first scan, so the drift
// check that follows must fail, relocate the instrument and start the scan again. The second scan
// is left undisturbed and its drift check must pass with no ball missed. Part removal comes first
// because it happens at the checklist, before that is signed.
std::vector<Stage> Walkthrough::ToolPhase() const {
    const double move = options.instrumentMove;
    return {
        {QStringLiteral("part removal"), [](ProcessDriver& d, QString& r) { return d.RemovePart(r); }},
        {QStringLiteral("pre-tool checklist"),
         [](ProcessDriver& d, QString& r) { return d.SignChecklist(r); }},
        {QStringLiteral("tool locate"), [](ProcessDriver& d, QString& r) { return d.Locate(r); }},
        {QStringLiteral("tool scan"),
         [move](ProcessDriver& d, QString& r) {
             // The inner function may hold the driver by reference because Scan calls it while it
             // is still running; the distance is a copy, since the stage outlives ToolPhase.
             return d.Scan([&d, move](QString& reason) { return d.MoveInstrument(move, reason); }, r);
         }},
        {QStringLiteral("tool drift check"),
         [](ProcessDriver& d, QString& r) { return d.DriftRelocated(r); }},
        {QStringLiteral("tool scan again"), [](ProcessDriver& d, QString& r) { return d.Scan(nullptr, r); }},
        {QStringLiteral("tool drift check again"),
         [](ProcessDriver& d, QString& r) { return d.DriftPassed(0, r); }},
        {QStringLiteral("thickness results"), [](ProcessDriver& d, QString& r) { return d.Results(r); }},
        {QStringLiteral("end of the process"),
         [](ProcessDriver& d, QString& r) { return d.ProcessFinished(r); }},
    };
}

// There is no part removal here, since Run has already taken the part off in the simulator. The T1
// and T2 points come after the locate because they are aimed with the transform it finds.
std::vector<Stage> Walkthrough::ReValuation() const {
    return {
        {QStringLiteral("operational checks"),
         [](ProcessDriver& d, QString& r) { return d.OperationalChecks(r); }},
        {QStringLiteral("revaluation checklist"),
         [](ProcessDriver& d, QString& r) { return d.SignChecklist(r); }},
        {QStringLiteral("tool locate"), [](ProcessDriver& d, QString& r) { return d.Locate(r); }},
        {QStringLiteral("T1 and T2 points"),
         [](ProcessDriver& d, QString& r) { return d.MeasureTargets(r); }},
        {QStringLiteral("tool surface scan"),
         [](ProcessDriver& d, QString& r) { return d.Scan(nullptr, r); }},
        {QStringLiteral("revaluation results"),
         [](ProcessDriver& d, QString& r) { return d.ApplyReValuedBalls(r); }},
        {QStringLiteral("end of the process"),
         [](ProcessDriver& d, QString& r) { return d.ProcessFinished(r); }},
    };
}

// Must run while the station exists, as the paths come from its context. It collects every backup
// that matches, so those of earlier revaluations of the tool are listed too.
void Walkthrough::FindReValueFiles(ActionWrapper& context) {
    const JobPaths paths = context.Paths();
    toolBallFile = paths.toolingBallDefinitionFile();
    reValueBackups.clear();
    // The file the revaluation replaced stays beside it, named with the revaluation's time.
    for (const QString& name :
         GetFilesInDirectory(JobPaths::PreReValueBackupFile(toolBallFile, QStringLiteral("*"))))
        reValueBackups << paths.toolDefinitionFolder() + name;
    const QDir backupPart(paths.backupPartFolder());
    for (const QString& folder :
         backupPart.entryList({context.toolNumber + QStringLiteral(" - Reval *")}, QDir::Dirs))
        for (const QString& file : FilesBelow(backupPart.filePath(folder)))
            reValueBackups << backupPart.filePath(folder + u'/' + file);
}

// The file name is empty when the job entry was never accepted, and then there is nothing to list.
void Walkthrough::PrintReValueFiles() {
    if (toolBallFile.isEmpty())
        return;
    say(QStringLiteral("Tooling ball file: %1").arg(QDir::cleanPath(toolBallFile)));
    say(QStringLiteral("Backups (%1):").arg(reValueBackups.size()));
    for (const QString& file : reValueBackups)
        say(QStringLiteral("  %1").arg(QDir::cleanPath(file)));
}

void Walkthrough::ShowJobEntry(CHarlundQueltDlg& window, const QString& when) {
    QString state = window.jobTypeText->text();
    if (!window.resumeText->text().isEmpty())
        state += QStringLiteral(", ") + window.resumeText->text();
    // All values go in with one call, which replaces the markers in a single pass. With chained
    // calls, a typed field containing something like %5 would be taken for a marker.
    say(QStringLiteral(
            "Job entry%1: part %2 (template %3), serial %4, tool %5, user %6: %7; Launch Process %8")
            .arg(when.isEmpty() ? QString() : QStringLiteral(" ") + when, window.partEdit->text(),
                 window.templateText->text().trimmed(), window.serialEdit->text(),
                 window.toolCombo->currentText(), window.userEdit->text(), state,
                 window.launchButton->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled")));
}

// Pending events are handled first so that the window shows the finished job in the picture. The
// log viewer is pictured only if the station has it open.
void Walkthrough::ShowFinishedJob(CHarlundQueltDlg& window, ActionWrapper& context) {
    ProcessWaitingMessages();
    Screenshot(window, QStringLiteral("job-entry-after-the-job"));
    if (QWidget* viewer = context.dialogTracker.Find(QString::fromLatin1(DLogFileView::kKind)))
        Screenshot(*viewer, QStringLiteral("log-viewer"));
}

// The callback and the folder are independent: either, both or neither may be set. A picture that
// cannot be saved is reported but does not fail the walkthrough.
void Walkthrough::Screenshot(QWidget& window, const QString& name) {
    if (options.onScreen) {
        ProcessWaitingMessages();
        options.onScreen(window, name);
    }
    if (options.screenshotFolder.isEmpty())
        return;
    const QString path = QDir(options.screenshotFolder).filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(path))
        say(QStringLiteral("  (could not save the screenshot %1)").arg(path));
}

// Prints nothing unless a launch reached the results stage and saw a report.
void Walkthrough::PrintThicknessReport() {
    if (thickness.report.isEmpty())
        return;
    say(QStringLiteral("Thickness report: %1").arg(QDir::cleanPath(thickness.report)));
    for (const QString& line : thickness.summary)
        say(line);
}

// The folder is empty when the run stopped before the job's paths were read. The backup comparison
// is informative: a difference is printed but leaves the walkthrough's result as it is.
void Walkthrough::PrintJobFolder() {
    if (jobFolder.isEmpty())
        return;
    const QStringList files = FilesBelow(jobFolder);
    say(QStringLiteral("Job folder: %1 (%2 files)").arg(QDir::cleanPath(jobFolder)).arg(files.size()));
    for (const QString& file : files)
        say(QStringLiteral("  %1").arg(file));
    // The scan journals are the station's own and stay in the local backup: the rest is compared.
    QStringList backup = FilesBelow(backupJobFolder);
    // Counted before the journals are removed, so the total includes them. With 12 job files and a
    // backup of those 12 plus 2 journals, the line reads 14 files, the same names, and 2 scan
    // journals kept only here.
    const qsizetype all = backup.size();
    const qsizetype journals =
        backup.removeIf([](const QString& file) { return file.contains(QLatin1String("Scan journal ")); });
    // Both lists are sorted relative paths, so equality means the same names in the same
    // subfolders; the contents are not compared.
    say(QStringLiteral("Backup: %1 (%2 files, %3%4)")
            .arg(QDir::cleanPath(backupJobFolder))
            .arg(all)
            .arg(backup == files ? QStringLiteral("the same names") : QStringLiteral("NOT the same names"))
            .arg(journals > 0 ? QStringLiteral(", and %1 scan journals kept only here").arg(journals)
                              : QString()));
}
