/*
 * Exchanges files with an analysis application that runs as a separate process, in the order
 * ExtractNominals, RegisterToPart, ApplyReValuedBalls. Both runs follow one pattern: inputs are
 * put into the work folder, the old answer is removed, the program is launched and the new answer
 * is awaited. Paths set in the first phase, such as localTemplate and serverBallFile, are used by
 * the later ones, and localReValuedPath passes from the second to the third, so the order cannot
 * be changed. Failures go through Fail, which shows the message.
 */
#include "process/ToolReValue.h"

#include "process/ActionWrapper.h"
#include "process/ProcLocate.h"
#include "process/ProcScan.h"
#include "revalue/AnalysisFiles.h"
#include "revalue/AnalysisWait.h"
#include "zel/ZelProcess.h"
#include "zel/ZelRuntime.h"

#include <QFile>
#include <QFileInfo>

ToolReValue::ToolReValue(ActionWrapper& context) : context(&context) {}

QString ToolReValue::WorkFolder() const {
    // Used as a plain prefix for file names, so localPlansFolder has to end with a separator.
    return context->localPlansFolder;
}

bool ToolReValue::CopyLogged(const QString& from, const QString& to) {
    context->AddLogEntry(QStringLiteral("Copying %1 to %2").arg(from, to));
    return AnalysisFiles::CopyFileWhole(from, to);
}

bool ToolReValue::Fail(const QString& text) {
    context->ShowMessage(text, QMessageBox::Ok, QMessageBox::Warning);
    return false;
}

bool ToolReValue::RemoveOldAnswer(const QString& path) {
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return true;
    return Fail(QStringLiteral("Could not remove the old %1 before the analysis run.").arg(path));
}

bool ToolReValue::LaunchAnalysis(const QString& plan) {
    // This string is only for the log. The launch gets the same three arguments as a list, so a
    // path with spaces needs no quotes there.
    const QString commandLine = QStringLiteral("/MP \"%1\" \"%2\"").arg(plan, localTemplate);
    context->AddLogEntry(QStringLiteral("Launching TY: %1 %2").arg(analysisExe, commandLine));
    // No shell: the paths reach the program as they are.
    return CAppLauncher(0).Launch(analysisExe, {QStringLiteral("/MP"), plan, localTemplate}, WorkFolder(), 5,
                                  1, 0) != 0;
}

bool ToolReValue::ReadNominalsFile(ActionWrapper& context, const TextFileContainer& file, QString& error,
                                   LocPointList& brackets, ScanPointList& surface) {
    return AnalysisFiles::ParseNominals(file, &context, error, brackets, surface);
}

bool ToolReValue::WriteMeasurementFiles(ActionWrapper& context, const LocPointList& balls,
                                        const LocPointList& brackets, const ScanPointList& surface) {
    return AnalysisFiles::WriteMeasurements(context.localPlansFolder, context.instrumentToPart, balls,
                                            brackets, surface, &context);
}

// Stops at the first failure, with its message already shown; files copied so far stay in the work
// folder, and the next attempt copies over them. The plan's steps are filled only at the very end,
// after both have been found, so a failed extraction leaves their points as they were.
bool ToolReValue::ExtractNominals() {
    const JobPaths paths = context->Paths();
    const QString work = WorkFolder();
    EnsureDirectoryExists(work);
    // This local job file is more than an input: both analysis runs are given it, and
    // ApplyReValuedBalls later copies it to the server and the backup tree as the registration
    // file.
    localTemplate = work + context->partNumber + templateSuffix;
    if (!CopyLogged(paths.partTemplateFolder() + context->partNumber + templateSuffix, localTemplate))
        return Fail(ZELLang(QStringLiteral("Could not copy TY Part Template file.")));

    serverBallFile = paths.toolingBallDefinitionFile();
    QString ballFileName;
    if (!StringHelper::ExtractDirectoryAndFilenameFromPath(serverBallFile, serverBallFolder, ballFileName))
        return Fail(ZELLang(QStringLiteral("Problem with tool ball file pathname")));
    localBallFile = work + ballFileName;
    if (!CopyLogged(serverBallFile, localBallFile))
        return Fail(ZELLang(QStringLiteral("Could not copy Tool Ball definition file.")));

    const QString plans = paths.measurementPlansFolder();
    if (!CopyLogged(plans + extractionPlan, work + extractionPlan))
        return Fail(ZELLang(QStringLiteral("Could not copy TY Extraction MP file.")));
    // Copied now although only RegisterToPart launches it, so a missing plan stops the process
    // before anything is measured.
    localRegistrationPlan = work + registrationPlan;
    if (!CopyLogged(plans + registrationPlan, localRegistrationPlan))
        return Fail(ZELLang(QStringLiteral("Could not copy TY Registration MP file.")));
    for (const QString& name : planSupportFiles)
        if (!CopyLogged(plans + name, work + name))
            return Fail(
                QStringLiteral("Could not copy '%1' from MP source directory to local folder.").arg(name));

    const QString nominalsPath = work + nominalsFile;
    if (!RemoveOldAnswer(nominalsPath))
        return false;
    if (!TYInstBase::FindTYExe(analysisExe))
        return Fail(ZELLang(QStringLiteral("Could not locate Tessaly exe.")));
    if (!LaunchAnalysis(work + extractionPlan))
        return Fail(ZELLang(QStringLiteral("Could not launch Tessaly to extract the nominal data.")));

    TextFileContainer nominals;
    if (!WaitForAnalysisFile(nominalsPath,
                             ZELLang(QStringLiteral("Waiting for Tessaly to extract nominals...")), context,
                             nominals))
        return Fail(ZELLang(QStringLiteral("Aborted process.")));
    QString error;
    if (!ReadNominalsFile(*context, nominals, error, bracketPoints, surfacePoints))
        return Fail(QStringLiteral("Error loading MP Results: %1").arg(error));

    ProcLocate* brackets = context->StepAs<ProcLocate>(bracketStep);
    ProcScan* surface = context->StepAs<ProcScan>(surfaceStep);
    if (!brackets || !surface)
        return Fail(QStringLiteral("The revaluation plan has no step to measure the extracted points."));
    brackets->points.copyFrom(bracketPoints);
    surface->points.copyFrom(surfacePoints);
    return true;
}

// Clears the earlier results and ball lists first, so a failed attempt does not leave them
// standing. A status of 0 gives true even if the revalued ball file cannot be read; both lists
// then stay empty, and ApplyReValuedBalls fails when it reads that file itself.
bool ToolReValue::RegisterToPart() {
    results.RemoveAll();
    notRevalued.clear();
    notDefined.clear();
    const ProcLocate* balls = context->StepAs<ProcLocate>(ballStep);
    const ProcLocate* brackets = context->StepAs<ProcLocate>(bracketStep);
    const ProcScan* surface = context->StepAs<ProcScan>(surfaceStep);
    if (!balls || !brackets || !surface)
        return Fail(ZELLang(QStringLiteral("Error writing Measurement for the Analysis MP")));
    // From here the members hold the measured points; bracketPoints and surfacePoints held the
    // nominals from ExtractNominals until now.
    ballPoints.copyFrom(balls->points);
    bracketPoints.copyFrom(brackets->points);
    surfacePoints.copyFrom(surface->points);
    if (!WriteMeasurementFiles(*context, ballPoints, bracketPoints, surfacePoints))
        return Fail(ZELLang(QStringLiteral("Error writing Measurement for the Analysis MP")));

    const QString work = WorkFolder();
    localReValuedPath = work + reValuedFile;
    localResultsPath = work + resultsFile;
    // Both answers are removed although only the results file is waited for: a left-over revalued
    // file would otherwise be read below as this run's.
    if (!RemoveOldAnswer(localReValuedPath) || !RemoveOldAnswer(localResultsPath))
        return false;
    if (!LaunchAnalysis(localRegistrationPlan))
        return Fail(
            ZELLang(QStringLiteral("Could not launch Tessaly to register the measured data to the part.")));
    if (!WaitForAnalysisFile(localResultsPath,
                             ZELLang(QStringLiteral("Waiting for Tessaly to register to the part...")),
                             context, results))
        return Fail(ZELLang(QStringLiteral("Aborted process.")));

    // Logged before the status is checked, so the application's own lines are in the log when the
    // registration failed.
    context->AddLogEntries(results.Lines());
    int status = 0;
    if (!AnalysisFiles::ReadResultsStatus(results, status))
        return Fail(ZELLang(QStringLiteral("Unable to extract status from the Results file.  Exiting.")));
    if (status != 0)
        return Fail(ZELLang(
            QStringLiteral("Results file indicates a problem with the part registration.  Exiting.")));

    // The operator sees before applying which balls an install would leave as they are.
    QByteArray reValued;
    if (AnalysisFiles::ReadFileWhole(localReValuedPath, reValued)) {
        const BallInstall install = PlanInstall(reValued);
        notRevalued = install.notRevalued;
        notDefined = install.notDefined;
    }
    return true;
}

// Runs twice: in RegisterToPart as a preview, in ApplyReValuedBalls for the install itself. The
// definition is read afresh each time, so a change made to it in between counts, and the lines for
// each ball are logged again.
BallInstall ToolReValue::PlanInstall(const QByteArray& reValued) {
    QByteArray definition;
    AnalysisFiles::ReadFileWhole(serverBallFile, definition); // none: no ball of it is revalued
    const BallInstall install = PlanBallInstall(definition, reValued);
    for (const QString& name : install.notRevalued)
        context->AddLogEntry(
            QStringLiteral("Tooling ball %1 was not revalued; it keeps its current nominal.").arg(name));
    for (const QString& name : install.notDefined)
        context->AddLogEntry(
            QStringLiteral("Revalued tooling ball %1 is not in the tool definition; it is not added.")
                .arg(name));
    return install;
}

// Only a revalued file that cannot be loaded ends this method early. Later failures show their
// message and the work goes on, so the returned value speaks for the installation alone, not for
// the registration copy, the backups or the override file.
bool ToolReValue::ApplyReValuedBalls(const QDateTime& now) {
    context->AddLogEntry(QStringLiteral("Loading modified TB Values from: %1").arg(localReValuedPath));
    TextFileContainer reValuedText;
    if (reValuedText.LoadFromFile(localReValuedPath))
        context->AddLogEntries(reValuedText.Lines());
    LocPointList reValued;
    QByteArray reValuedBytes;
    // The parse serves only as a check that the file holds loadable nominals; the install is
    // worked out from the raw bytes.
    if (!reValued.loadNominals(localReValuedPath) ||
        !AnalysisFiles::ReadFileWhole(localReValuedPath, reValuedBytes))
        return Fail(ZELLang(QStringLiteral("Unable to load the ReValued tooling balls.  Exiting.")));

    const QString stamp = StringHelper::GetFilenameCompatibleDateAndTime(now);
    const JobPaths paths = context->Paths();

    // The tool's definition is replaced only when its old form is kept beside it.
    const bool backedUp = CopyLogged(serverBallFile, JobPaths::PreReValueBackupFile(serverBallFile, stamp));
    if (!backedUp)
        Fail(ZELLang(QStringLiteral("Unable to make a backup copy of the original tooling ball file.")));

    // Planned even when the backup copy failed, because the backup tree further down still needs
    // its bytes.
    const BallInstall install = PlanInstall(reValuedBytes);
    bool installed = false;
    if (!backedUp) {
        Fail(ZELLang(
            QStringLiteral("The tooling ball file was not replaced because no backup copy of it could be "
                           "made.  Revaluation Incomplete!!")));
    } else if (install.revalued < AnalysisFiles::kMinToolingBalls) {
        // The minimum itself is enough: if it were 4, 4 revalued balls would go on to the install
        // and 3 would end here, with the definition untouched.
        Fail(QStringLiteral("Only %1 tooling balls of the tool were revalued; at least %2 are needed.  "
                            "Revaluation Incomplete!!")
                 .arg(install.revalued)
                 .arg(AnalysisFiles::kMinToolingBalls));
    } else {
        if (install.wholeFile)
            context->AddLogEntry(QStringLiteral("Copying %1 to %2").arg(localReValuedPath, serverBallFile));
        else
            context->AddLogEntry(QStringLiteral("Writing revalued tooling balls to: %1").arg(serverBallFile));
        if (!install.error.isEmpty())
            context->AddLogEntry(install.error);
        // Empty bytes mean there is nothing to install; without this test the definition would be
        // replaced by an empty file.
        installed = !install.bytes.isEmpty() && SaveFileAtomically(serverBallFile, install.bytes);
        if (!installed)
            Fail(ZELLang(QStringLiteral("Could not copy Re-Valued Tooling ball file to the Templates "
                                        "directory!  Revaluation Incomplete!!")));
    }

    const QString overrideFile = paths.overrideCountFile();
    // Done only once the new definition is in place. An absent file is not readable and is passed
    // over quietly; one that cannot be removed gives a message but leaves the result true.
    if (installed && QFileInfo(overrideFile).isReadable() && !QFile::remove(overrideFile))
        Fail(ZELLang(QStringLiteral("Could not remove the Override Tracking file.")));

    const QString registrationName = paths.registrationFileName(stamp);
    if (!CopyLogged(localTemplate, paths.partTemplateFolder() + registrationName))
        Fail(
            ZELLang(QStringLiteral("Unable to copy the TY registration file back to the server directory.")));

    // The backup tree keeps the file as it was (or would have been) installed.
    paths.MakeBackupPartFolder();
    const QString backupFolder = paths.reValueBackupFolder(stamp);
    EnsureDirectoryExists(backupFolder);
    const QString backupBalls = backupFolder + StringHelper::ExtractBasenameFromPath(serverBallFile) + ".csv";
    context->AddLogEntry(QStringLiteral("Writing revalued tooling balls to: %1").arg(backupBalls));
    // The empty folder name is tested first, since the bare file name would otherwise be written
    // relative to the current directory. When there are no bytes to install, the analysis' own
    // file is kept instead.
    if (backupFolder.isEmpty() ||
        !SaveFileAtomically(backupBalls, install.bytes.isEmpty() ? reValuedBytes : install.bytes))
        Fail(
            ZELLang(QStringLiteral("Unable to make a local backup copy of the modified tooling ball file.")));
    if (backupFolder.isEmpty() || !CopyLogged(localTemplate, backupFolder + registrationName))
        Fail(ZELLang(QStringLiteral("Unable to make a local backup copy of the Tessaly file.")));
    return installed;
}
