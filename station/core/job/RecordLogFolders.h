#pragma once
// The record log folders of the current job, worked out on the disk (their letter case) when the
// job changes rather than at every log entry: on a network share each look is a round trip.

#include "job/JobPaths.h"

#include <QStringList>
#include <optional>

class RecordLogFolders {
public:
    // The job's record folders (JobPaths::recordFolders); none without a job.
    const QStringList& For(const JobFields& fields);

private:
    std::optional<JobFields> job;
    QStringList folders;
};
