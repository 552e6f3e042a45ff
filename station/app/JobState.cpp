/*
 * Decides type, resume state and launch permission by searching the job's folders, first as a
 * pre-comp job, then, if that run is complete, as a post-comp one.
 */
#include "app/JobState.h"

#include "zel/ZelText.h"

#include <QFile>

namespace {
// Opens the file instead of testing that it exists, so one without read permission does not count.
bool Readable(const QString& path) {
    QFile file(path);
    return !path.isEmpty() && file.open(QIODevice::ReadOnly);
}

bool AnyFile(const QString& folder, const QString& pattern) {
    return !folder.isEmpty() && !GetFilesInDirectory(folder + pattern).isEmpty();
}
} // namespace

JobState DetermineJobState(const JobFields& job) {
    JobState state;
    JobFields fields = job;
    const auto scanExists = [&](bool postComp, bool imlPhase) {
        fields.postComp = postComp;
        const JobPaths paths(fields);
        return AnyFile(paths.jobFolder(), paths.scanMeasurementName(imlPhase, JobPaths::kAnyDate));
    };
    const auto imlDriftExists = [&](bool postComp) {
        fields.postComp = postComp;
        const JobPaths paths(fields);
        return AnyFile(paths.jobRecordFolder(), paths.driftSearchPattern(JobPhase::Iml));
    };

    // Both pre-comp scans present make the job post-comp. The IML scan alone leaves it pre-comp
    // with the tool phase pending, but only if an IML drift file exists too.
    const bool p0 = scanExists(false, true), t0 = scanExists(false, false);
    state.postComp = p0 && t0;
    if (state.postComp) {
        if (scanExists(true, true) && !scanExists(true, false) && imlDriftExists(true))
            state.imlCompleteToolPending = true;
    } else if (p0 && !t0 && imlDriftExists(false)) {
        state.imlCompleteToolPending = true;
    }

    // The searches above changed this flag, so it is set to the decided type before the final
    // paths are built.
    fields.postComp = state.postComp;
    const JobPaths paths(fields);
    QString postMeas;
    state.canLaunch = Readable(paths.toolingBallDefinitionFile()) &&
                      (Readable(paths.FindDriveFile()) || paths.FindPostMeasDriveFile(postMeas));
    return state;
}
