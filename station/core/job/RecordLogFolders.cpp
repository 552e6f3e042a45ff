/*
 * Keeps the last job's record folders and looks them up again only when the fields differ.
 */
#include "job/RecordLogFolders.h"

const QStringList& RecordLogFolders::For(const JobFields& fields) {
    if (!job || *job != fields) {
        const JobPaths paths(fields);
        folders = paths.HasJob() ? paths.recordFolders() : QStringList();
        job = fields;
    }
    return folders;
}
