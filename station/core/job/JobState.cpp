#include "job/JobState.h"

#include "job/ImlResumeFiles.h"
#include "zel/ZelText.h"

#include <QFile>

namespace {
bool Readable(const QString& path) {
    QFile file(path);
    return !path.isEmpty() && file.open(QIODevice::ReadOnly);
}

JobPaths PathsOfType(const JobFields& job, bool postComp) {
    JobFields fields = job;
    fields.postComp = postComp;
    // One look: the state is read at one moment, and a job folder is named many times.
    JobPaths paths(fields);
    paths.RememberFolders();
    return paths;
}

// A phase's tooling ball file where its completion record names none (a job from before the
// records): the newest by the date in its name.
QString NewestBallFile(const JobPaths& paths, JobPhase phase) {
    const QString pattern = paths.toolingBallMeasurementName(phase, JobPaths::kAnyDate);
    const QString prefix = pattern.left(pattern.indexOf(QLatin1Char('*')));
    QString newest;
    QDate newestDate;
    for (const QString& name : GetFilesInDirectory(paths.jobRecordFolder() + pattern)) {
        const QDate date = JobFileDate(name, prefix);
        if (newest.isEmpty() || (date.isValid() && (!newestDate.isValid() || date > newestDate))) {
            newest = paths.jobRecordFolder() + name;
            newestDate = date;
        }
    }
    return newest;
}
} // namespace

JobState DetermineJobState(const JobFields& job) {
    JobState state;
    const JobPaths preComp = PathsOfType(job, false);
    const PhaseOnDisk preIml = InspectPhase(preComp, JobPhase::Iml);
    const PhaseOnDisk preTool = InspectPhase(preComp, JobPhase::Tool);
    state.postComp = preIml.complete && preTool.complete;
    if (state.postComp &&
        GetFilesInDirectory(preComp.jobRecordFolder() + preComp.thicknessReportName(JobPaths::kAnyDate))
            .isEmpty()) {
        state.preCompReportMissing = true;
        state.preCompImlObservations = preIml.files.observationFile;
        state.preCompToolObservations = preTool.files.observationFile;
        state.preCompImlBalls = preIml.files.ballFile;
        state.preCompToolBalls = preTool.files.ballFile.isEmpty() ? NewestBallFile(preComp, JobPhase::Tool)
                                                                  : preTool.files.ballFile;
    }

    const JobPaths paths = PathsOfType(job, state.postComp);
    const PhaseOnDisk iml = state.postComp ? InspectPhase(paths, JobPhase::Iml) : preIml;
    const PhaseOnDisk tool = state.postComp ? InspectPhase(paths, JobPhase::Tool) : preTool;
    // A run again of a finished job type: its newer IML phase waits for its own tool phase.
    const bool toolOlder = iml.finished.isValid() && tool.finished.isValid() && tool.finished < iml.finished;
    state.imlCompleteToolPending = iml.complete && (!tool.complete || toolOlder);
    if (state.imlCompleteToolPending) {
        if (!tool.complete)
            state.interruptedFiles = PhaseFiles(paths, JobPhase::Tool);
        state.interruptedPhase = JobPhase::Tool;
    } else if (!iml.complete) {
        state.interruptedFiles = PhaseFiles(paths, JobPhase::Iml) + PhaseFiles(paths, JobPhase::Tool);
        state.interruptedPhase = JobPhase::Iml;
    }

    QString postMeas;
    state.canLaunch = Readable(paths.toolingBallDefinitionFile()) &&
                      (Readable(paths.FindDriveFile()) || paths.FindPostMeasDriveFile(postMeas));
    return state;
}
