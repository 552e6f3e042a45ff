/*
 * Writes, checks and clears away the proof that a job phase finished: a CSV record holding the
 * name, size and SHA-256 of each result file. WritePhaseRecord stamps the files from the disk, so
 * it has to run after all of them are written. InspectPhase reads the records back from the job's
 * record folder and accepts one only while every file it names still has the recorded bytes. Where
 * a job type has no record for either phase, the result files themselves are judged instead.
 * PhaseFiles and SetFilesAside serve the restart of a phase: the first lists what a run left
 * behind, the second renames it.
 */
#include "job/PhaseRecord.h"

#include "log/LogSink.h"
#include "points/LocPointList.h"
#include "points/ScanPointList.h"
#include "zel/ZelText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

// These texts are both written and compared on reading. Changing one makes the records already on
// disk fail: another heading rejects the record, and another role name loses the file it stood
// for.
const QString kHeading = QStringLiteral("QUELT Phase Complete");
const QString kFinished = QStringLiteral("Finished");
const QString kBalls = QStringLiteral("Tooling Balls");
const QString kMeasurements = QStringLiteral("Scan Measurements");
const QString kObservations = QStringLiteral("Scan Observations");
const QString kDrift = QStringLiteral("Drift Measurements");

// The hash is compared byte for byte with toHex output, which is lower case, so a record holding
// upper-case digits does not match.
struct FileStamp {
    qint64 size = -1;
    QByteArray sha256; // hex
};

std::optional<FileStamp> StampOf(const QString& path) {
    // A record names the job's files: a device or a pipe in a file's place is read no further
    // than a text file's limit, and has no stamp.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const ReadObserver addPiece = [&hash](QByteArrayView piece, qint64, qint64) {
        hash.addData(piece);
        return true;
    };
    const BoundedRead read = ReadFilePieces(path, kTextFileMaxBytes, addPiece);
    if (!read.Ok())
        return std::nullopt;
    return FileStamp{read.size, hash.result().toHex()};
}

struct RecordRow {
    QString role, name;
    FileStamp stamp;
};

struct Record {
    QDateTime finished;
    std::vector<RecordRow> rows;
};

// Where a role's file lies.
QString FolderOf(const JobPaths& paths, const QString& role) {
    // Records hold bare file names, so the role alone decides the folder: scan measurements lie in
    // the job folder itself, the other roles in its record folder.
    return role == kMeasurements ? paths.jobFolder() : paths.jobRecordFolder();
}

// Strict on purpose of the result: one row that fits no known form rejects the whole record, so a
// damaged record never passes with the rows that happen to be legible. A returned record has a
// valid finish time and at least one row.
std::optional<Record> ReadRecord(const QString& path, JobPhase phase, bool postComp) {
    TextFileContainer file;
    if (!file.LoadFromFile(path))
        return std::nullopt;
    Record record;
    QStringList items;
    for (int i = 0; i < file.GetLineCount(); ++i) {
        StringHelper::GetCSVItems(file.Lines()[i], items);
        if (i == 0) {
            // The first line repeats phase and job type, so a file renamed to another phase's
            // record name is refused: a heading with IML and 0 does not pass when the post-comp
            // record (1) is asked for.
            if (items.size() != 3 || items[0] != kHeading || items[1] != JobPaths::PhaseText(phase) ||
                items[2] != QString::number(postComp ? 1 : 0))
                return std::nullopt;
        } else if (items.size() == 2 && items[0] == kFinished) {
            // An unreadable time leaves this invalid, which rejects the record after the loop.
            record.finished = QDateTime::fromString(items[1], Qt::ISODate);
        } else if (items.size() == 4) {
            bool ok = false;
            const qint64 size = items[2].toLongLong(&ok);
            if (!ok)
                return std::nullopt;
            record.rows.push_back({items[0], items[1], {size, items[3].toLatin1()}});
        } else if (!items.join(QString()).trimmed().isEmpty()) {
            // Blank lines, such as one at the end of the file, are passed over; other text here
            // means the row is damaged.
            return std::nullopt;
        }
    }
    if (!record.finished.isValid() || record.rows.empty())
        return std::nullopt;
    return record;
}

// The newest record whose every file is there with its recorded bytes.
std::optional<Record> NewestWholeRecord(const JobPaths& paths, JobPhase phase, bool& anyRecord) {
    const QString folder = paths.jobRecordFolder();
    std::optional<Record> newest;
    for (const QString& name :
         GetFilesInDirectory(folder + paths.phaseRecordName(phase, JobPaths::kAnyDate))) {
        anyRecord = true;
        std::optional<Record> record = ReadRecord(folder + name, phase, paths.Fields().postComp);
        // Compared before the files are hashed, so an older record costs no file reading. A newer
        // record counts only if it is whole: with records of 10:00 and 12:00, and a file of the
        // later one altered, the 10:00 record is returned.
        if (!record || (newest && newest->finished >= record->finished))
            continue;
        const bool whole = std::all_of(record->rows.begin(), record->rows.end(), [&](const RecordRow& row) {
            const QString path = JobPaths::FileIn(FolderOf(paths, row.role), row.name);
            // A size that differs settles it without reading the file (the job state is
            // determined again while the operator types).
            if (QFileInfo(path).size() != row.stamp.size)
                return false;
            const std::optional<FileStamp> stamp = StampOf(path);
            // The size is compared again because the file may have changed between the look above
            // and the full read.
            return stamp && stamp->size == row.stamp.size && stamp->sha256 == row.stamp.sha256;
        });
        if (whole)
            newest = std::move(record);
    }
    return newest;
}

// Gives the first row of the role, or an empty path when the record has no such row.
QString RowFile(const JobPaths& paths, const Record& record, const QString& role) {
    for (const RecordRow& row : record.rows)
        if (row.role == role)
            return JobPaths::FileIn(FolderOf(paths, row.role), row.name);
    return {};
}

// Without a folder the pattern would be searched on its own, outside the job, so an empty folder
// counts as no file.
bool AnyFile(const QString& folder, const QString& pattern) {
    return !folder.isEmpty() && !GetFilesInDirectory(folder + pattern).isEmpty();
}

// Loading is not enough: a file with two balls counts as unreadable, one with three passes.
bool BallsReadable(const QString& path) {
    LocPointList balls;
    return !path.isEmpty() && balls.load(path) && balls.GetSize() >= 3;
}

bool ObservationsReadable(const QString& path) {
    ScanPointList points;
    return !path.isEmpty() && points.loadObservations(path) && points.GetSize() > 0;
}

// The newest observation file of the tool phase (the report's input for a job without records).
QString NewestToolObservations(const JobPaths& paths) {
    const QString folder = paths.jobRecordFolder();
    QString newest;
    QDateTime newestTime;
    for (const QString& name :
         GetFilesInDirectory(folder + paths.scanObservationName(false, JobPaths::kAnyDate))) {
        // Newest goes by modification time, not by the date in the name; on equal times the first
        // one listed stays.
        const QDateTime time = QFileInfo(folder + name).lastModified();
        if (newest.isEmpty() || time > newestTime) {
            newest = folder + name;
            newestTime = time;
        }
    }
    return newest;
}

// A job without records: the files the job state has always looked at decide, and every file the
// resume (IML) or the report (tool) reads must load.
void JudgeByFiles(const JobPaths& paths, JobPhase phase, PhaseOnDisk& disk) {
    const bool iml = phase == JobPhase::Iml;
    if (iml) {
        disk.files = FindImlResumeFiles(paths);
        disk.complete = AnyFile(paths.jobFolder(), paths.scanMeasurementName(true, JobPaths::kAnyDate)) &&
                        AnyFile(paths.jobRecordFolder(), paths.driftSearchPattern(JobPhase::Iml)) &&
                        BallsReadable(disk.files.ballFile) &&
                        ObservationsReadable(disk.files.observationFile);
        return;
    }
    // The tool phase needs no drift or ball file here, and its ball file stays unset, which is why
    // DetermineJobState looks for one itself. Neither branch sets a finish time, so that
    // function's comparison of the two phases' times does not apply to such jobs.
    disk.files.observationPattern =
        paths.jobRecordFolder() + paths.scanObservationName(false, JobPaths::kAnyDate);
    disk.files.observationFile = NewestToolObservations(paths);
    disk.files.anyObservationFile = !disk.files.observationFile.isEmpty();
    disk.complete = AnyFile(paths.jobFolder(), paths.scanMeasurementName(false, JobPaths::kAnyDate)) &&
                    ObservationsReadable(disk.files.observationFile);
}

// Looks at names only, for both phases of this job type. One record of either phase, even an
// unreadable one, ends the judging by files: with an IML record present, tool files without their
// own record are an unfinished phase.
bool AnyRecord(const JobPaths& paths) {
    return AnyFile(paths.jobRecordFolder(), paths.phaseRecordName(JobPhase::Iml, JobPaths::kAnyDate)) ||
           AnyFile(paths.jobRecordFolder(), paths.phaseRecordName(JobPhase::Tool, JobPaths::kAnyDate));
}

} // namespace

// Returns the paths that failed; an empty list means both copies were written. All four files are
// stamped before anything is written, so a missing one leaves no new record behind.
QStringList WritePhaseRecord(const JobPaths& paths, JobPhase phase, const PhaseFileNames& names,
                             const QDateTime& finished, LogSink* log) {
    QStringList lines{StringHelper::SetCSVItemsIntoRow({kHeading, JobPaths::PhaseText(phase),
                                                        QString::number(paths.Fields().postComp ? 1 : 0)}),
                      StringHelper::SetCSVItemsIntoRow({kFinished, finished.toString(Qt::ISODateWithMs)})};
    const std::pair<QString, QString> files[] = {{kBalls, names.balls},
                                                 {kMeasurements, names.measurements},
                                                 {kObservations, names.observations},
                                                 {kDrift, names.drift}};
    for (const auto& [role, name] : files) {
        const QString path = JobPaths::FileIn(FolderOf(paths, role), name);
        const std::optional<FileStamp> stamp = name.isEmpty() ? std::nullopt : StampOf(path);
        // With an empty name there is no path to report, so the role stands in for it.
        if (!stamp)
            return {path.isEmpty() ? role : path};
        // The name is taken from the resolved path, which may differ in letter case from the one
        // passed in.
        lines << StringHelper::SetCSVItemsIntoRow({role, QFileInfo(path).fileName(),
                                                   QString::number(stamp->size),
                                                   QString::fromLatin1(stamp->sha256)});
    }
    const QString date = JobPaths::DateText(finished.date());
    const JobPaths::DualWriteResult written = paths.WriteBothCopies(
        paths.backupRecordFolder(), paths.jobRecordFolder(), paths.phaseRecordName(phase, date),
        [&](const QString& path) { return TextFileContainer(lines).SaveToFile(path); });
    QStringList failed;
    for (const JobPaths::CopyResult& copy : {written.backup, written.server})
        if (!copy.ok)
            failed << copy.path;
    // Depends on the server copy alone, since that is the one InspectPhase reads. If only the
    // backup fails, completion is logged and the backup path is still returned.
    if (written.server.ok && log)
        log->AddLogEntry(
            QStringLiteral("%1 phase complete: %2").arg(JobPaths::PhaseText(phase), written.server.path));
    return failed;
}

PhaseOnDisk InspectPhase(const JobPaths& paths, JobPhase phase) {
    PhaseOnDisk disk;
    disk.recorded = AnyRecord(paths);
    if (!disk.recorded) {
        JudgeByFiles(paths, phase, disk);
        return disk;
    }
    bool anyRecord = false;
    const std::optional<Record> record = NewestWholeRecord(paths, phase, anyRecord);
    if (!record) {
        // What a search would find, so that a message can name it.
        if (phase == JobPhase::Iml)
            disk.files = FindImlResumeFiles(paths);
        return disk;
    }
    disk.complete = true;
    disk.finished = record->finished;
    disk.files.ballFile = RowFile(paths, *record, kBalls);
    disk.files.observationFile = RowFile(paths, *record, kObservations);
    // The patterns become the exact recorded paths, without a wildcard, so searching with them
    // cannot turn up a file of another day.
    disk.files.ballPattern = disk.files.ballFile;
    disk.files.observationPattern = disk.files.observationFile;
    disk.files.anyBallFile = !disk.files.ballFile.isEmpty();
    disk.files.anyObservationFile = !disk.files.observationFile.isEmpty();
    return disk;
}

// Covers files of any date in both the job and backup folders, for the job type of `paths` only.
// The phase's completion records are included, so setting the list aside also withdraws its claim
// to be complete.
QStringList PhaseFiles(const JobPaths& paths, JobPhase phase) {
    const bool iml = phase == JobPhase::Iml;
    const QString any = JobPaths::kAnyDate;
    const std::pair<QString, QString> searches[] = {
        {paths.jobFolder(), paths.scanMeasurementName(iml, any)},
        {paths.backupJobFolder(), paths.scanMeasurementName(iml, any)},
    };
    QStringList found;
    for (const auto& [folder, pattern] : searches)
        if (!folder.isEmpty())
            for (const QString& name : GetFilesInDirectory(folder + pattern))
                found << folder + name;
    for (const QString& folder : {paths.jobRecordFolder(), paths.backupRecordFolder()}) {
        if (folder.isEmpty())
            continue;
        for (const QString& pattern :
             {paths.scanObservationName(iml, any), paths.toolingBallMeasurementName(phase, any),
              paths.driftSearchPattern(phase), paths.phaseRecordName(phase, any)})
            for (const QString& name : GetFilesInDirectory(folder + pattern))
                found << folder + name;
    }
    // A path listed twice would be renamed the first time and counted as a failure the second.
    found.removeDuplicates();
    return found;
}

// Gives one log line per file and goes on after a failure; `failed` is reset here, not added to.
QStringList SetFilesAside(const QStringList& files, const QString& stamp, int& failed) {
    QStringList lines;
    failed = 0;
    for (const QString& path : files) {
        const QFileInfo info(path);
        const QString aside = info.dir().filePath(JobPaths::SetAsideName(info.fileName(), stamp));
        // The file stays in its folder under a new name. QFile::rename does not overwrite, so a
        // name already taken counts as a failure and the original stays where it was.
        if (QFile::rename(path, aside)) {
            lines << QStringLiteral("Set aside: %1 -> %2").arg(path, QFileInfo(aside).fileName());
        } else {
            lines << QStringLiteral("Could not set aside: %1").arg(path);
            ++failed;
        }
    }
    return lines;
}
