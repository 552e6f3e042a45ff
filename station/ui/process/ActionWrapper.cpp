#include "process/ActionWrapper.h"

#include "job/ScanJournal.h"
#include "job/ServerPath.h"
#include "points/PartNumberLookup.h"
#include "process/ProcStep.h"
#include "process/ProcessPlans.h"
#include "process/QueltRadar.h"
#include "process/ToolReValue.h"
#include "settings/QueltSettings.h"
#include "settings/SettingsFile.h"
#include "settings/StationSettings.h"
#include "uncertainty/ErrorModelFile.h"
#include "widgets/DLogFileView.h"
#include "widgets/LoggedMessage.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

namespace {
const QString kStars = QStringLiteral("*********************************************");

// Takes the path by value because EnsureTrailingBS changes its argument in place.
QString Folder(QString path) {
    StringHelper::EnsureTrailingBS(path);
    return path;
}
} // namespace

ActionWrapper::ActionWrapper(const QString& root)
    : partLookup(std::make_unique<PartNumberLookup>()), dataRoot(Folder(root)), serverPath(dataRoot),
      radar(std::make_unique<QueltRadar>(*this)), settings(std::make_unique<QueltSettings>()), log(dataRoot) {
    log.SetDestinationProvider([this] {
        AppLog::Destination d;
        d.user = userName;
        if (processRunning) {
            const JobPaths paths = Paths(); // worked out once for the process, not at each entry
            if (paths.HasJob())
                d.recordFolders = paths.recordFolders();
            d.makeFolder = [this](const QString& folder) { return Paths().MakeFolderForWriting(folder); };
        }
        return d;
    });
    log.SetListener([this](const QString&) {
        // Looked up at each row: a viewer that was closed (and destroyed) is never told.
        if (auto* viewer = qobject_cast<DLogFileView*>(dialogTracker.Find(DLogFileView::kKind)))
            viewer->LogGrew();
    });
    ResetProcess(false);
    toolPhaseStart = 0;
    imlLocateStep = 0;
    imlScanStep = 0;
}

// started is set by Initialize, so an object that never got that far neither disconnects the radar
// nor logs an exit. The exit entry comes before CloseAll, while an open log viewer can still be
// found and show it.
ActionWrapper::~ActionWrapper() {
    if (started) {
        ZELProgress busy(QStringLiteral("Disconnecting Laser Radar....."));
        radar->Disconnect();
        AddLogEntry(kStars + QStringLiteral(" Application EXITED"));
    }
    dialogTracker.CloseAll();
    steps.DeleteAll(); // steps refer to the context: delete them while it is whole
}

bool ActionWrapper::Initialize() {
    started = true;
    // The log viewer opens once the job entry window has painted; a message of the start-up comes
    // before that and brings the viewer along, where the operator reads what led to it.
    const QScopedValueRollback<bool> viewerWithMessages(logViewerWithMessages, true);
    EnsureDirectoryExists(dataRoot);
    AddLogEntry(kStars + QStringLiteral(" Application Started"));
    configFolder = Paths().configFolder();
    EnsureDirectoryExists(configFolder);

    UseServerRoot(ReadServerPath(Paths().serverPathFile()));

    const JobPaths paths = Paths();
    partTemplatesFolder = paths.partTemplatesFolder();
    measurementPlansFolder = paths.measurementPlansFolder();
    serialJobsFolder = paths.serialJobsFolder();
    backupSerialJobsFolder = paths.backupSerialJobsFolder();
    backupPartTemplatesFolder = paths.backupPartTemplatesFolder();
    localPlansFolder = paths.localPlansFolder();
    // The local tree is the station's own. The server's fixed folders are made only where the
    // local data root serves as server root; on a real server they belong to whoever set it up.
    const bool localServer = serverPath == dataRoot;
    QStringList missing;
    for (const QString& folder : {partTemplatesFolder, measurementPlansFolder, serialJobsFolder}) {
        if (localServer)
            EnsureDirectoryExists(folder);
        else if (!QFileInfo(folder).isDir())
            missing << QStringLiteral("Server folder not found: %1").arg(folder);
    }
    AddLogEntries(missing);
    for (const QString& folder : {backupSerialJobsFolder, backupPartTemplatesFolder, localPlansFolder})
        EnsureDirectoryExists(folder);

    partLookup->RemoveAll();
    const QString lookupPath = paths.partNumberLookupFile();
    const bool lookupLoaded = partLookup->Load(lookupPath);
    AddLogEntry(QStringLiteral("%1 - loading Part Lookup Data: %2")
                    .arg(lookupLoaded ? QStringLiteral("SUCCESS") : QStringLiteral("FAILED"), lookupPath));
    if (!partLookup->Refusal().isEmpty())
        AddLogEntry(partLookup->Refusal());

    LoadSettingsFile(paths.settingsFile());
    const StationSettings station = LoadStationSettings(configFolder + StationSettingsFileName());
    instrumentLimits = station.instrument;
    driveFileLimits = station.driveFile;
    if (!station.problems.isEmpty())
        ShowMessage(station.problems.join(QLatin1Char('\n')), QMessageBox::Ok, QMessageBox::Warning);
    const ErrorModelSettings model = LoadErrorModel(configFolder + ErrorModelFileName());
    errorModel = model.model;
    if (!model.problems.isEmpty())
        ShowMessage(model.problems.join(QLatin1Char('\n')), QMessageBox::Ok, QMessageBox::Warning);
    return true;
}

void ActionWrapper::UseServerRoot(const ServerPathResult& server) {
    // Set first, so that both early returns leave the local folder in use. Only a path that was
    // read and exists as a folder replaces it.
    serverPath = dataRoot;
    if (!server.ok) {
        QStringList lines{
            QStringLiteral("Could not load server directory path from 'server path.csv'.  Using Local Path")};
        // A null value means there was nothing to reject; an empty value that is not null still
        // gets its line.
        if (!server.rejectedValue.isNull())
            lines << QStringLiteral("Ignored server path (not an absolute folder on this station): %1")
                         .arg(server.rejectedValue);
        AddLogEntries(lines);
        return;
    }
    if (!QFileInfo(server.path).isDir()) {
        // An unmounted share: building the server tree here would put the "server" copies on
        // this disk without anyone knowing.
        ShowMessage(
            QStringLiteral("The server folder %1 cannot be found.\nThe local data folder %2 is used "
                           "as the server folder until QUELT is started again with the server reachable.")
                .arg(server.path, dataRoot),
            QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    serverPath = server.path;
    AddLogEntry(QStringLiteral("Loaded Server Path: %1").arg(serverPath));
}

// Loads into the existing settings object, so references to it stay valid. The result is true in
// either case; a problem reaches the operator as a message.
bool ActionWrapper::LoadSettingsFile(const QString& path) {
    const SettingsFile::Result result = SettingsFile::Load(path, *settings, this);
    if (!result.operatorMessage.isEmpty())
        ShowMessage(result.operatorMessage, QMessageBox::Ok, QMessageBox::Warning);
    return true;
}

QString ActionWrapper::JournalPath(JobPhase phase) const {
    const JobPaths paths = Paths();
    return paths.backupRecordFolder() + paths.scanJournalName(phase);
}

// Gives the journal of the current job for a phase, made on first use and again whenever its path
// has changed. ReVal and a job without serial number have none and get null, so callers must test
// for it. The wrapper keeps ownership: the pointer is good until the path changes or ResetProcess
// runs.
ScanJournal* ActionWrapper::Journal(JobPhase phase) {
    if (phase == JobPhase::ReVal || serialNumber.isEmpty())
        return nullptr;
    // Slot 0 is for Iml and slot 1 for the other phase that keeps a journal; FinishJournal uses
    // the same rule.
    std::unique_ptr<ScanJournal>& journal = journals[phase == JobPhase::Iml ? 0 : 1];
    const QString path = JournalPath(phase);
    if (!journal || journal->Path() != path) {
        EnsureDirectoryExists(Paths().backupRecordFolder());
        journal = std::make_unique<ScanJournal>(
            path, phase, postComp ? QStringLiteral("Post-Comp") : QStringLiteral("Pre-Comp"), this);
    }
    return journal.get();
}

// The path comes from the current job fields, so this has to run before ResetProcess clears them.
// The journal is closed before SetJournalAside handles its file, and that call is made even when
// no journal was opened in this run.
void ActionWrapper::FinishJournal(JobPhase phase) {
    if (phase == JobPhase::ReVal)
        return;
    if (std::unique_ptr<ScanJournal>& journal = journals[phase == JobPhase::Iml ? 0 : 1])
        journal->Close();
    SetJournalAside(JournalPath(phase), StringHelper::GetFilenameCompatibleDateAndTime(), this);
}

// Clears the job but keeps the data root, server root, loaded settings and radar. The user name
// goes too, so log entries carry no user until a new one is set. toolReValue is replaced before
// BuildPlan, which passes the whole wrapper to the plan builder.
void ActionWrapper::ResetProcess(bool toolReValuePlan) {
    journals[0].reset();
    journals[1].reset();
    toolReValue = std::make_unique<ToolReValue>(*this);
    toolReValueMode = toolReValuePlan;
    BuildPlan(toolReValuePlan);
    currentStep = 0;
    partNumber.clear();
    typedPartNumber.clear();
    serialNumber.clear();
    toolNumber.clear();
    userName.clear();
    postComp = false;
    imlCompleteToolPending = false;
    flipTestPending = true;
}

void ActionWrapper::BuildPlan(bool toolReValuePlan) {
    BuildProcessPlan(*this, toolReValuePlan);
}

ProcStep* ActionWrapper::CurrentStep() const {
    return StepAs<ProcStep>(currentStep);
}

// Callers get a copy, which stays as it is when the job changes. Setting a new tool number, for
// example, makes the next call build the paths anew and remember the folders; further calls reuse
// them until a field differs again.
JobPaths ActionWrapper::Paths() const {
    const JobFields fields = Fields();
    if (!jobPaths || jobPaths->Fields() != fields) {
        jobPaths.emplace(fields);
        jobPaths->RememberFolders();
    }
    return *jobPaths;
}

// These fields are also the key of the cache in Paths. A new value that influences a folder or
// file name must be added here, or Paths would keep returning the old names.
JobFields ActionWrapper::Fields() const {
    JobFields f;
    f.dataRoot = dataRoot;
    f.serverPath = serverPath;
    f.partNumber = partNumber;
    f.serialNumber = serialNumber;
    f.toolNumber = toolNumber;
    f.postComp = postComp;
    return f;
}

void ActionWrapper::AddLogEntry(const QString& text) {
    log.AddLogEntry(text);
}

void ActionWrapper::AddLogEntries(const QStringList& lines) {
    log.AddLogEntries(lines);
}

QMessageBox::StandardButton ActionWrapper::ShowMessage(const QString& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::Icon icon) {
    if (logViewerWithMessages && !dialogTracker.Find(DLogFileView::kKind))
        OpenLogViewer();
    return ShowLoggedMessage(this, text, buttons, icon);
}

void ActionWrapper::OpenLogViewer() {
    QWidget* viewer = dialogTracker.Find(DLogFileView::kKind);
    if (viewer) {
        viewer->setWindowState(viewer->windowState() & ~Qt::WindowMinimized);
    } else {
        auto* made = new DLogFileView(log);
        dialogTracker.Track(DLogFileView::kKind, made);
        viewer = made;
    }
    // A new viewer too goes in front: at start-up it opens after the job entry window has shown.
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}
