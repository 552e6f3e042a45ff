#pragma once
// Every folder and file name of a job, composed in one place from the job fields, so that
// readers and writers never spell a pattern twice.
//
// Folders end in '/'. Identifiers (part, serial and tool number) are cleaned with
// PurifyJobIdentifier before they become a name, so nothing typed can leave the data trees.
// The data trees come from a case-insensitive platform: a folder or file that already exists
// under the same name in another letter case is used under its existing spelling ("s1" and "S1"
// are one job). While a job identifier is empty after cleaning, the job's folders and files are
// empty paths, which every writer refuses.
//
// Composing a name never creates a folder; writers create theirs just before writing
// (MakeFolderForWriting, WriteBothCopies), readers never do. No writer creates the server root or
// its fixed folders: a server tree that is not there (an unmounted share) is never rebuilt on the
// local disk, its writes fail and report themselves.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

// The job fields and roots of the station context that names are made of.
struct JobFields {
    QString dataRoot;   // local data root
    QString serverPath; // server data root (the local root when none is configured)
    QString partNumber; // planning part number (after the lookup)
    QString serialNumber;
    QString toolNumber;
    bool postComp = false; // job type: post-comp writes digit 1, pre-comp 0
    bool operator==(const JobFields&) const = default;
};

enum class JobPhase { Iml, Tool, ReVal };

// The one cleaning of typed identifiers: drops characters illegal in Windows or Linux file names
// (<>:"/\|?* and control characters), trims blanks at both ends, drops trailing dots (so "." and
// ".." become empty), and prefixes a Windows device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with
// or without an extension) with '_'. Applying it twice gives the same text.
QString PurifyJobIdentifier(const QString& typed);

class JobPaths {
public:
    static constexpr const char* kAnyDate = "*"; // DATE of the wildcard patterns readers search

    explicit JobPaths(const JobFields& fields);

    // The station's local data root when none is given: $QUELT_DATA_ROOT, else "~/QUELT Data/".
    static QString DefaultDataRoot();

    const JobFields& Fields() const { return fields; }
    // From now on, this object and its copies remember the spelling of every job folder as they
    // first work it out on the disk (its existing letter case, or the name as composed when it is
    // not there) instead of looking again: the station works its paths out once for a process, as
    // on a network share each look is a round trip. A folder that cannot be made for a writer, or a
    // copy that cannot be written, makes them forget, so the next use looks again.
    void RememberFolders();
    void ForgetFolders() const;
    bool HasJob() const; // part and serial number both non-empty after cleaning

    // "MM-dd-yy" of the date (the files' DATE element); empty for an invalid date.
    static QString DateText(const QDate& date);
    static QString Today() { return DateText(QDate::currentDate()); }
    // The spelling under which `name` exists in `folder` ignoring letter case; `name` itself when
    // it exists exactly or not at all.
    static QString ResolveExistingCase(const QString& folder, const QString& name);

    // Fixed folders below the two roots (the context creates the local ones at start-up, and the
    // server ones only where the local data root serves as server root).
    QString configFolder() const;              // dataRoot + "QUELT_Config/"
    QString partTemplatesFolder() const;       // serverPath + "Part_Templates/"
    QString serialJobsFolder() const;          // serverPath + "Serial_Jobs/"
    QString measurementPlansFolder() const;    // serverPath + "TY Measurement Plans/"
    QString backupSerialJobsFolder() const;    // dataRoot + "QUELT_Backup/Serial_Jobs/"
    QString backupPartTemplatesFolder() const; // dataRoot + "QUELT_Backup/Part_Templates/"
    QString localPlansFolder() const;          // dataRoot + "QUELT_TY_MP/"
    QStringList fixedFolders() const;          // the six above, in start-up order

    // Job folders (empty while the identifiers they need are empty).
    QString partTemplateFolder() const;   // T: partTemplatesFolder + PART/
    QString toolDefinitionFolder() const; // D: T + "Tool Definition/"
    QString jobFolder() const;            // J: serialJobsFolder + PART/SERIAL/
    QString jobRecordFolder() const;      // J + "QUELT/"
    QString backupJobFolder() const;      // B: backupSerialJobsFolder + PART/SERIAL/
    QString backupRecordFolder() const;   // B + "QUELT/"
    QString backupPartFolder() const;     // backupPartTemplatesFolder + PART/
    bool MakeBackupPartFolder() const;    // creates backupPartFolder
    // Record log folders while a process runs: backup first, then the job's.
    QStringList recordFolders() const;

    // Files of the configuration and the tool definition.
    QString mainLogFile() const;               // dataRoot + "log.csv"
    QString radarConnectionFile() const;       // dataRoot + "radar connection.csv"
    QString serverPathFile() const;            // config + "server path.csv"
    QString partNumberLookupFile() const;      // config + "part number lookup.csv"
    QString settingsFile() const;              // config + "QUELT Settings.queltbin"
    QString toolingBallDefinitionFile() const; // D + TOOLNO + "_TB.csv"
    QString overrideCountFile() const;         // D + TOOLNO + "_OC.csv"
    QString overrideNominalsFile() const;      // D + TOOLNO + "_OB.csv"
    static QString transformGuessName() { return QStringLiteral("instrument to part transform guess.csv"); }
    // config + "override authorizations.csv": the badges that may override locate tolerances.
    QString overrideAuthorizationsFile() const;

    // The drive file of the highest revision in T ("PART_VGLR_R??.csv"): the two revision
    // characters are read as a leading decimal integer (no digit reads as 0); on equal revisions
    // the later name in the sorted listing wins. T alone when no file matches (no reader opens it).
    QString FindDriveFile() const;
    // The first post-measurement drive file in J ("PART_SERIAL_POSTMEAS_*"); false when none.
    bool FindPostMeasDriveFile(QString& path) const;
    // The drive file a scan reads: the post-measurement one when there is one, else FindDriveFile.
    QString ScanDriveFile(bool* postMeas = nullptr) const;

    // File names (no folder) of the job's results; `date` is DateText of the day, or kAnyDate.
    QString toolingBallMeasurementName(JobPhase phase, const QString& date) const; // QUELT_P_S_PH_TBn_D.csv
    QString scanMeasurementName(bool imlPhase, const QString& date) const;         // P_S_{P|T}n_D.csv
    QString scanObservationName(bool imlPhase, const QString& date) const;         // QUELT_P_S_{P|T}n_D.csv
    QString driftMeasurementName(JobPhase phase, const QString& date) const; // QUELT_P_S_PH_DRIFTn_D.csv
    // What the job state searches for: drift files of the phase and type whatever follows the
    // type digit ("QUELT_P_S_PH_DRIFTn*").
    QString driftSearchPattern(JobPhase phase) const;
    // A phase's completion record, written after every other file of the phase
    // ("QUELT_P_S_PH_COMPLETEn_D.csv"; no other search matches it).
    QString phaseRecordName(JobPhase phase, const QString& date) const;
    // What a file of an interrupted run is renamed to when its phase starts again: a name that
    // no job-state, resume or report search matches ("Set aside <stamp> <name>").
    static QString SetAsideName(const QString& fileName, const QString& stamp);
    // The phase's scan journal in the local record folder ("Scan journal P_S_PHn.txt"): every
    // accepted measurement as it is taken. Once the phase is complete it is renamed to
    // FinishedJournalName; no job-state, resume or report search matches either name.
    QString scanJournalName(JobPhase phase) const;
    static QString FinishedJournalName(const QString& fileName,
                                       const QString& stamp); // "Finished <stamp> <name>"
    QString thicknessReportName(const QString& date) const;   // QUELT_P_S_THICKNESSn_D.csv
    QString thicknessPdfName(const QString& date) const;      // QUELT_P_S_THICKNESSn_D.pdf
    // The report's companion with each thickness's uncertainty and decision; named apart from the
    // report so that no search for reports (QUELT_P_S_THICKNESSn_*.csv) finds it.
    QString uncertaintyReportName(const QString& date) const; // QUELT_P_S_UNCERTAINTYn_D.csv

    // Revaluation names; `stamp` is StringHelper::GetFilenameCompatibleDateAndTime, taken once.
    // The pre-revaluation copy of a tooling ball file, beside it: "<folder><base>_pre <stamp>.csv".
    static QString PreReValueBackupFile(const QString& ballFile, const QString& stamp);
    // "PART_TOOLNO_Registration_<stamp>.tyjob".
    QString registrationFileName(const QString& stamp) const;
    // backupPartFolder + "TOOLNO - Reval <stamp>/" (empty without part or tool number).
    QString reValueBackupFolder(const QString& stamp) const;

    static QString PhaseText(JobPhase phase); // "IML", "TOOL", "ReVal"

    // `folder` + `fileName` with the file's existing spelling; empty when either is empty.
    static QString FileIn(const QString& folder, const QString& fileName);

    // Creates `folder` for a writer and says whether it is there afterwards. A folder below one
    // of the server's fixed folders is created only when that fixed folder exists; the server
    // root, its fixed folders and anything else on the server tree are never created. Folders of
    // the local data root are created as needed.
    bool MakeFolderForWriting(const QString& folder) const;

    struct CopyResult {
        QString path;
        bool ok = false;
    };
    struct DualWriteResult {
        CopyResult backup, server;
        bool AllOk() const { return backup.ok && server.ok; }
    };
    // Writes one job file under one name twice: the local backup copy first, then the server
    // copy. Each folder is made just before its write (MakeFolderForWriting); a failed copy does
    // not stop the other. `write` gets the full path and returns whether the file was written.
    DualWriteResult WriteBothCopies(const QString& backupFolder, const QString& serverFolder,
                                    const QString& fileName,
                                    const std::function<bool(const QString& path)>& write) const;

private:
    // parent + name (its existing spelling) + '/'.
    QString Child(const QString& parent, const QString& name) const;
    bool MakeFolderIfAllowed(const QString& folder) const; // MakeFolderForWriting, without forgetting
    int typeDigit() const { return fields.postComp ? 1 : 0; }
    QString driftStem(JobPhase phase) const;          // QUELT_P_S_PH_DRIFTn
    QString thicknessStem(const QString& date) const; // QUELT_P_S_THICKNESSn_D

    JobFields fields;
    // What RememberFolders keeps, shared by this object's copies.
    struct RememberedFolders {
        std::map<QString, QString> spellings; // parent + name: the folder as found on the disk
        QStringList recordFolders;            // once asked for (the log asks at every entry)
    };
    std::shared_ptr<RememberedFolders> remembered;
};
