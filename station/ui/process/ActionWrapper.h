#pragma once
// The station context: everything one measurement job needs, from program start to exit — the
// job identity, the folder layout, the instrument, the current plan and the position in it, the
// settings and the instrument-to-part transform. Windows and steps reach it by reference.

#include "job/JobPaths.h"
#include "log/AppLog.h"
#include "log/LogSink.h"
#include "results/SavedReport.h"
#include "settings/StationSettings.h"
#include "uncertainty/ErrorModel.h"
#include "zel/ZelGeometry.h"
#include "zel/ZelObArray.h"
#include "zel/ZelWindows.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class DMain;
class PartNumberLookup;
class ProcStep;
class QueltRadar;
struct ServerPathResult;
class QueltSettings;
class ScanJournal;
class ToolReValue;
class QWidget;

class ActionWrapper : public LogSink {
public:
    // `dataRoot` is the local data root (it ends in '/'); the server root starts as a copy of it.
    explicit ActionWrapper(const QString& dataRoot);
    // Shut-down of a started station (Initialize ran): disconnects the instrument and logs the
    // exit. A context that never started (a second instance) leaves the log alone, so the running
    // station's log never reads as if it had stopped.
    ~ActionWrapper() override;
    ActionWrapper(const ActionWrapper&) = delete;
    ActionWrapper& operator=(const ActionWrapper&) = delete;

    // Job identity (typed by the operator, cleaned by the job entry window).
    std::unique_ptr<PartNumberLookup> partLookup;
    QString partNumber;      // planning part number (after the lookup)
    QString typedPartNumber; // as the operator typed it (illegal characters dropped), for the report
    QString serialNumber;
    QString toolNumber;
    QString userName; // also the "User" item of every log row
    bool postComp = false;
    bool imlCompleteToolPending = false;
    bool flipTestPending = true;

    // Folders (each ends in '/').
    QString dataRoot;
    QString serverPath;
    QString backupSerialJobsFolder;
    QString backupPartTemplatesFolder;
    QString localPlansFolder;
    QString configFolder;
    QString partTemplatesFolder;
    QString serialJobsFolder;
    QString measurementPlansFolder;
    QString radarConnectionFile = QStringLiteral("radar connection.csv");

    std::unique_ptr<QueltRadar> radar;
    QPointer<DMain> statusWindow;  // the process window while connected to the instrument
    QPointer<DMain> processWindow; // the running process window, for the steps; null otherwise

    ZELObArray<ProcStep> steps; // the current plan
    int currentStep = 0;
    int toolPhaseStart = 0;
    int imlLocateStep = 0;
    int imlScanStep = 0;
    Transform instrumentToPart;
    ModelessDialogTracker dialogTracker;
    std::unique_ptr<QueltSettings> settings;
    // The instrument's call limits and when a wait is shown, from the station's own settings.
    InstrumentLimits instrumentLimits;
    DriveFileLimits driveFileLimits; // the largest drive file a scan step loads
    // What the uncertainty of every thickness is computed from, from its own settings file.
    ErrorModel errorModel;
    bool processRunning = false;
    // The report of the last thickness job finished in this run of the station ("Done").
    SavedReport lastFinishedReport;
    bool toolReValueMode = false;
    std::unique_ptr<ToolReValue> toolReValue;

    // Start-up: folders, server path, part number lookup, settings. Returns true. A server path
    // that names a folder which is not there is shown and logged, and the local data root serves
    // as server root; the server root and its fixed folders are never created. A message box of
    // the start-up opens the live log viewer first (the job entry window opens it otherwise).
    bool Initialize();
    bool LoadSettingsFile(const QString& path);
    // New plan for the mode, empty job fields, fresh job state.
    void ResetProcess(bool toolReValuePlan);
    // Builds the plan of the mode (thickness or revaluation), deleting the old steps.
    void BuildPlan(bool toolReValuePlan);

    // Connects the instrument for a process window (the stored address, else the driver's
    // dialog); false when no connection was made.
    bool ConnectRadar(QWidget* owner, DMain* window);

    // The instrument was lost while a step measured (the loop has logged why): the operator is told
    // once, with the driver's reason, and may reconnect through the connection dialog, which offers
    // the address used last. True when the instrument is connected again.
    bool InstrumentLost(const QString& reason);

    // The plan step at `index` when it exists and is of kind T; null otherwise.
    template <class T> T* StepAs(int index) const {
        if (index < 0 || index >= steps.GetSize())
            return nullptr;
        return dynamic_cast<T*>(steps.GetAt(index));
    }
    ProcStep* CurrentStep() const;

    // The scan journal of `phase` for the current job, in its local record folder (null for the
    // revaluation): each accepted measurement is appended as it is taken.
    ScanJournal* Journal(JobPhase phase);
    // The phase's files and completion record are written: its journal is closed and renamed aside.
    void FinishJournal(JobPhase phase);
    // The journal's path for `phase` of the current job.
    QString JournalPath(JobPhase phase) const;

    // Names and folders of the current job.
    JobFields Fields() const;
    // Worked out on the disk once for the job (the letter case of its folders), again when the job
    // changes or after ForgetPaths.
    JobPaths Paths() const;
    // A process starts: its folders are looked at afresh.
    void ForgetPaths() { jobPaths.reset(); }

    // Log (the record logs of the job too while a process runs).
    void AddLogEntry(const QString& text) override;
    void AddLogEntries(const QStringList& lines) override;
    void BeginBatch() override { log.BeginBatch(); }
    void EndBatch() override { log.EndBatch(); }
    void BeginPoint() override { log.BeginPoint(); }
    void EndPoint() override { log.EndPoint(); }
    void AddPointEntry(const QString& text) override { log.AddPointEntry(text); }
    AppLog& Log() { return log; }
    // Every message box the operator sees: logged as "MSG BOX: %s" first, then shown.
    QMessageBox::StandardButton ShowMessage(const QString& text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::Icon icon = QMessageBox::Information);
    // Opens the live log viewer, or brings the open one to the front. The viewer is a window of
    // its own, owned by no other: a window with an owner is blocked by that owner's modal
    // dialogs, and the viewer must stay usable beside the job entry and process windows and
    // outlive a process window. A new viewer shows the log from the station's start-up on.
    void OpenLogViewer();

private:
    // The server root from "server path.csv", or the local data root when it names none or a
    // folder that is not there.
    void UseServerRoot(const ServerPathResult& server);
    // What every connection, first or again, sets on the instrument.
    void SetUpConnectedRadar();

    mutable std::optional<JobPaths> jobPaths;
    AppLog log;
    bool started = false;                     // Initialize ran
    bool logViewerWithMessages = false;       // a message box opens the log viewer first
    std::unique_ptr<ScanJournal> journals[2]; // IML, tool
};
