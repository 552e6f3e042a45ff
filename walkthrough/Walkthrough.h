#pragma once
// The walkthrough: the demo job of the thickness process run on the station's own windows against
// the instrument simulator, with one printed line per step. It types the job into the job entry
// window, launches the process and drives the process window as an operator would (checklists
// signed by "walkthrough", three tooling balls steered onto by hand), while the simulator's
// control channel does to the job what happens on a shop floor: a reading spoiled once, a dirty
// ball at the IML drift check, the part taken off, the instrument moved before the tool drift
// check. At the end it prints the job folder, the thickness report's path and its two summary lines.
// With `revalue` it revalues the demo tool instead ("Revalue Tool", the part off) and prints the
// installed tooling ball file and its backups.
//
// It runs only against the simulator: an instrument that does not answer the simulator's
// control operations is refused before anything is typed.

#include "ProcessDriver.h"

#include <QString>
#include <functional>
#include <vector>

class ActionWrapper;
class CHarlundQueltDlg;
class QPushButton;
class SimControl;
class WalkthroughRunner;

// Every file below `folder`, relative to it, sorted.
QStringList FilesBelow(const QString& folder);

struct WalkthroughOptions {
    QString dataRoot; // the station's local data root, ending in '/'
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 8000;
    QString part = QStringLiteral("DEMO-1001");
    QString serial; // empty: a new job, "WT-<date>-<time>"
    QString tool = QStringLiteral("T100");
    QString user = QStringLiteral("walkthrough");
    // Leave the job at its tool phase with Exit, then launch it again and resume it there.
    bool resumeAtToolPhase = false;
    // Launch the typed job as the job entry shows it: at its tool phase when that is pending, a
    // post-comp job only opened and left, anything else from its start (a run that was interrupted
    // is started again, as the station offers). For jobs a crash left behind.
    bool continueJob = false;
    // Revalue the tool instead ("Revalue Tool"), with the part taken off first; the analysis
    // program must be beside the walkthrough or on PATH.
    bool revalue = false;
    QString lockName;         // the single-instance lock; empty: the station's own
    QString screenshotFolder; // empty: no screenshots
    // Called with each window the operator meets, once it is drawn: the job entry window (typed,
    // and after the job), the process window before each stage, each dialog, the log viewer at the
    // end. `name` is the screenshot's. Dialogs are shown for it as for an operator.
    std::function<void(QWidget& window, const QString& name)> onScreen;
    double instrumentMove = 0.004; // inches the instrument moves before the tool drift check
    // The connection drops once in every locate, scan and drift check; the operator reconnects.
    bool dropConnections = false;
};

class Walkthrough {
public:
    using Say = std::function<void(const QString& line)>;
    enum Result { Done = 0, Failed = 1, Refused = 2 };

    Walkthrough(WalkthroughOptions options, Say say);

    Result Run();

    // The job's folder on the server tree and its backup (known once the job is typed).
    QString JobFolder() const { return jobFolder; }
    QString BackupJobFolder() const { return backupJobFolder; }
    QString BiasedPoint() const { return biasedPoint; }
    // The thickness report's path (empty when the results step was not reached).
    QString ThicknessReport() const { return thickness.report; }
    // After a revaluation: the tool's tooling ball file and the backups the revaluation left (the
    // file it replaced beside it, the backup folder's copies).
    QString ToolBallFile() const { return toolBallFile; }
    QStringList ReValueBackups() const { return reValueBackups; }

private:
    bool DriveJobEntry(CHarlundQueltDlg& window, ActionWrapper& context, SimControl& sim,
                       WalkthroughRunner& runner);
    bool ContinueJob(CHarlundQueltDlg& window, ActionWrapper& context, SimControl& sim,
                     WalkthroughRunner& runner);
    bool TypeJob(CHarlundQueltDlg& window);
    // A transient bias at one drive point (its reading comes back long, once); the scan must flag it.
    bool SpoilOneReading(ActionWrapper& context, SimControl& sim);
    // Clicks `button` ("Launch Process" or "Revalue Tool") and runs `stages` in the process window;
    // false when it did not open or a stage failed.
    bool Launch(QPushButton& button, SimControl& sim, WalkthroughRunner& runner,
                const std::vector<ProcessDriver::Stage>& stages);
    std::vector<ProcessDriver::Stage> ImlPhase() const;
    std::vector<ProcessDriver::Stage> ToolPhase() const;
    std::vector<ProcessDriver::Stage> ReValuation() const;
    // Finds the installed tooling ball file and the revaluation's backups.
    void FindReValueFiles(ActionWrapper& context);
    void PrintReValueFiles();
    void PrintJobFolder();
    // The report's path and its two summary lines.
    void PrintThicknessReport();
    void ShowJobEntry(CHarlundQueltDlg& window, const QString& when);
    // The job entry window and the log viewer once the job is done.
    void ShowFinishedJob(CHarlundQueltDlg& window, ActionWrapper& context);
    void Screenshot(QWidget& window, const QString& name);

    WalkthroughOptions options;
    Say say;
    QString jobFolder, backupJobFolder;
    QString biasedPoint;
    ProcessDriver::ThicknessSeen thickness;
    QString toolBallFile;
    QStringList reValueBackups;
};
