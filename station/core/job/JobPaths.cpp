/*
 * Turns the typed job fields into the folders and file names the station reads and writes. The
 * constructor cleans the fields once; folder methods then build on one another through Child, from
 * the data root or the server path downwards, and FileIn adds a file name at the end. Both look
 * for the spelling already on disk, and both answer an empty part with an empty path, which
 * callers test for. After RememberFolders the folder lookups are kept until ForgetFolders.
 * WriteBothCopies uses these paths to write one file to two folders, under the rules of
 * MakeFolderIfAllowed.
 */
#include "job/JobPaths.h"

#include "log/AppLog.h"
#include "points/NumberText.h"
#include "zel/ZelText.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Compares only the text before the first dot, trimmed and in capitals, so "com1.old.csv" is
// judged as "COM1". "COM0" and "COM10" are no device names here: the length must be four and the
// last character 1 to 9. The length is tested first, which keeps base[3] in range.
bool IsDeviceName(const QString& name) {
    // Windows reserves these names whatever the extension: "nul.csv" opens the null device.
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
    if (fixed.contains(base))
        return true;
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
}

QString WithSlash(const QString& folder) {
    QString f = folder;
    StringHelper::EnsureTrailingBS(f);
    return f;
}

} // namespace

// The result can be empty, for instance when nothing but dots was typed; HasJob then reports that
// there is no job.
QString PurifyJobIdentifier(const QString& typed) {
    QString name = StringHelper::PurifyPathname(typed).trimmed();
    // A trailing dot or blank is dropped by Windows when it opens the name, so "A." and "A" would
    // be one job there and two here.
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.back().isSpace()))
        name.chop(1);
    // With the underscore in front the name no longer matches a reserved one: "nul" becomes
    // "_nul", and "COM1" becomes "_COM1", five characters long.
    if (IsDeviceName(name))
        name.prepend(QLatin1Char('_'));
    return name;
}

// A variable that is set but empty counts as not set, and the folder in the user's home applies.
QString JobPaths::DefaultDataRoot() {
    QString root = qEnvironmentVariable("QUELT_DATA_ROOT");
    if (root.isEmpty())
        root = QDir::home().filePath(QStringLiteral("QUELT Data"));
    StringHelper::EnsureTrailingBS(root);
    return root;
}

// The data root gets its slash first because an empty server path takes it over as it stands. Both
// trees then share one root, and only the QUELT_Backup level keeps the backup copies apart from
// the server's. The identifiers are cleaned here and nowhere later, so the methods below join them
// into names without further checks.
JobPaths::JobPaths(const JobFields& f) : fields(f) {
    fields.dataRoot = WithSlash(f.dataRoot);
    fields.serverPath = f.serverPath.isEmpty() ? fields.dataRoot : WithSlash(f.serverPath);
    fields.partNumber = PurifyJobIdentifier(f.partNumber);
    fields.serialNumber = PurifyJobIdentifier(f.serialNumber);
    fields.toolNumber = PurifyJobIdentifier(f.toolNumber);
}

// The tool number is not required; the paths that need one come back empty without it.
bool JobPaths::HasJob() const {
    return !fields.partNumber.isEmpty() && !fields.serialNumber.isEmpty();
}

// The year has two digits and comes last: 5 March 2024 gives "03-05-24". Sorting file names as
// text therefore does not sort them by date across years.
QString JobPaths::DateText(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("MM-dd-yy")) : QString();
}

// Lets a name typed in other capitals find what is already there: asked for "server path.csv"
// beside an existing "Server Path.csv", it returns the latter. An exact match wins, and a name
// that is not found comes back unchanged, ready for a new file. `folder` must end in '/', since
// the two are simply joined. An empty folder is turned away early because QDir would list the
// working directory for it.
QString JobPaths::ResolveExistingCase(const QString& folder, const QString& name) {
    if (folder.isEmpty() || name.isEmpty() || QFileInfo::exists(folder + name))
        return name;
    // Sorting by name settles which entry is taken when two differ only in case. The System flag
    // also brings in links whose target is gone, for which the exists() test above says no.
    const QStringList entries = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return name;
}

// Turns remembering on. Until then each folder lookup goes to the disk; a second call keeps what
// was already gathered.
void JobPaths::RememberFolders() {
    if (!remembered)
        remembered = std::make_shared<RememberedFolders>();
}

// Empties the store but leaves remembering on, so the next lookups read the disk and fill it
// again. It can be const because only the shared object changes, not the pointer to it.
void JobPaths::ForgetFolders() const {
    if (remembered)
        *remembered = {};
}

// The list holds two entries once worked out, the backup folder before the server's, so an empty
// stored list can only mean that it was not worked out yet. Without a job both entries are empty
// strings.
QStringList JobPaths::recordFolders() const {
    if (remembered && !remembered->recordFolders.isEmpty())
        return remembered->recordFolders;
    QStringList folders{backupRecordFolder(), jobRecordFolder()};
    if (remembered)
        remembered->recordFolders = folders;
    return folders;
}

// Adds one level to a folder that already ends in '/' and ends the result the same way, so calls
// can be nested. An empty parent or name empties everything below it; otherwise a missing part
// number would yield the folder above as if it were the job's. The folder need not exist.
QString JobPaths::Child(const QString& parent, const QString& name) const {
    if (parent.isEmpty() || name.isEmpty())
        return {};
    if (!remembered)
        return parent + ResolveExistingCase(parent, name) + QLatin1Char('/');
    const QString key = parent + name;
    const auto known = remembered->spellings.find(key);
    if (known != remembered->spellings.end())
        return known->second;
    // A remembered spelling is later returned without a look at the disk, so it stays until
    // ForgetFolders even if the folder is renamed meanwhile.
    const QString folder = parent + ResolveExistingCase(parent, name) + QLatin1Char('/');
    remembered->spellings.emplace(key, folder);
    return folder;
}

// Unlike Child, this remembers nothing: the file's spelling is looked up on each call, so a file
// created a moment ago is found.
QString JobPaths::FileIn(const QString& folder, const QString& fileName) {
    if (folder.isEmpty() || fileName.isEmpty())
        return {};
    return folder + ResolveExistingCase(folder, fileName);
}

QString JobPaths::configFolder() const {
    return Child(fields.dataRoot, QStringLiteral("QUELT_Config"));
}
QString JobPaths::partTemplatesFolder() const {
    return Child(fields.serverPath, QStringLiteral("Part_Templates"));
}
QString JobPaths::serialJobsFolder() const {
    return Child(fields.serverPath, QStringLiteral("Serial_Jobs"));
}
QString JobPaths::measurementPlansFolder() const {
    return Child(fields.serverPath, QStringLiteral("TY Measurement Plans"));
}
// One Child call for each level, because each level's spelling is looked up by itself; a path
// joined in one go would have only its last part matched to the disk.
QString JobPaths::backupSerialJobsFolder() const {
    return Child(Child(fields.dataRoot, QStringLiteral("QUELT_Backup")), QStringLiteral("Serial_Jobs"));
}
QString JobPaths::backupPartTemplatesFolder() const {
    return Child(Child(fields.dataRoot, QStringLiteral("QUELT_Backup")), QStringLiteral("Part_Templates"));
}
QString JobPaths::localPlansFolder() const {
    return Child(fields.dataRoot, QStringLiteral("QUELT_TY_MP"));
}

QStringList JobPaths::fixedFolders() const {
    return {partTemplatesFolder(),    measurementPlansFolder(),    serialJobsFolder(),
            backupSerialJobsFolder(), backupPartTemplatesFolder(), localPlansFolder()};
}

QString JobPaths::partTemplateFolder() const {
    return Child(partTemplatesFolder(), fields.partNumber);
}
QString JobPaths::toolDefinitionFolder() const {
    return Child(partTemplateFolder(), QStringLiteral("Tool Definition"));
}
QString JobPaths::jobFolder() const {
    return Child(Child(serialJobsFolder(), fields.partNumber), fields.serialNumber);
}
// With the server path "/srv/", part "P1" and serial "S2" this gives
// "/srv/Serial_Jobs/P1/S2/QUELT/", or the same path in the spelling found on disk.
QString JobPaths::jobRecordFolder() const {
    return Child(jobFolder(), QStringLiteral("QUELT"));
}
QString JobPaths::backupJobFolder() const {
    return Child(Child(backupSerialJobsFolder(), fields.partNumber), fields.serialNumber);
}
QString JobPaths::backupRecordFolder() const {
    return Child(backupJobFolder(), QStringLiteral("QUELT"));
}
QString JobPaths::backupPartFolder() const {
    return Child(backupPartTemplatesFolder(), fields.partNumber);
}
bool JobPaths::MakeBackupPartFolder() const {
    const QString folder = backupPartFolder();
    return !folder.isEmpty() && EnsureDirectoryExists(folder);
}

QString JobPaths::mainLogFile() const {
    return FileIn(fields.dataRoot, QLatin1String(AppLog::kFileName));
}
QString JobPaths::radarConnectionFile() const {
    return FileIn(fields.dataRoot, QStringLiteral("radar connection.csv"));
}
QString JobPaths::serverPathFile() const {
    return FileIn(configFolder(), QStringLiteral("server path.csv"));
}
QString JobPaths::partNumberLookupFile() const {
    return FileIn(configFolder(), QStringLiteral("part number lookup.csv"));
}
QString JobPaths::settingsFile() const {
    return FileIn(configFolder(), QStringLiteral("QUELT Settings.queltbin"));
}
QString JobPaths::overrideAuthorizationsFile() const {
    return FileIn(configFolder(), QStringLiteral("override authorizations.csv"));
}

// The tool number is tested here because FileIn could not notice that it is missing: the name
// would be "_TB.csv", which is not empty. The two methods below do the same for their endings.
QString JobPaths::toolingBallDefinitionFile() const {
    return fields.toolNumber.isEmpty()
               ? QString()
               : FileIn(toolDefinitionFolder(), fields.toolNumber + QStringLiteral("_TB.csv"));
}
QString JobPaths::overrideCountFile() const {
    return fields.toolNumber.isEmpty()
               ? QString()
               : FileIn(toolDefinitionFolder(), fields.toolNumber + QStringLiteral("_OC.csv"));
}
QString JobPaths::overrideNominalsFile() const {
    return fields.toolNumber.isEmpty()
               ? QString()
               : FileIn(toolDefinitionFolder(), fields.toolNumber + QStringLiteral("_OB.csv"));
}

// Picks the highest revision among the part's drive files. When none matches, the result is the
// bare folder with its trailing '/', not an empty string; it is empty only without a part template
// folder.
QString JobPaths::FindDriveFile() const {
    const QString folder = partTemplateFolder();
    if (folder.isEmpty())
        return {};
    const QString marker = QStringLiteral("_VGLR_R");
    const QStringList names =
        GetFilesInDirectory(folder + fields.partNumber + marker + QStringLiteral("??.csv"));
    QString best;
    int bestRevision = 0;
    for (const QString& name : names) {
        // The revision sits right before ".csv"; searching from the end keeps a part number that
        // itself holds the marker from being read as the revision.
        const int at = name.toUpper().lastIndexOf(marker);
        if (at < 0)
            continue;
        int revision = 0;
        // Two characters that do not start with a number count as revision 0, so such a file is
        // still taken when nothing better is there.
        if (!ReadLeadingInt(name.mid(at + marker.size(), 2), revision))
            revision = 0;
        // The comparison must include equality, or a file of revision 0 could never replace the
        // starting value 0. Revisions 02, 11 and "xx" read as 2, 11 and 0, and 11 wins; between
        // equals the later one in the list wins.
        if (revision >= bestRevision) {
            bestRevision = revision;
            best = name;
        }
    }
    return folder + best;
}

// `path` is left untouched when the answer is false. Of several matches the first one listed is
// used.
bool JobPaths::FindPostMeasDriveFile(QString& path) const {
    const QString folder = jobFolder();
    if (folder.isEmpty())
        return false;
    const QStringList names = GetFilesInDirectory(folder + fields.partNumber + QLatin1Char('_') +
                                                  fields.serialNumber + QStringLiteral("_POSTMEAS_*"));
    if (names.isEmpty())
        return false;
    path = folder + names.first();
    return true;
}

// A post-measurement file in the job's own folder goes before the part's drive file, whatever its
// revision. `postMeas` may be null when the caller does not need to know which it was.
QString JobPaths::ScanDriveFile(bool* postMeas) const {
    QString path;
    const bool found = FindPostMeasDriveFile(path);
    if (postMeas)
        *postMeas = found;
    return found ? path : FindDriveFile();
}

// These texts are part of file names on disk: with a changed text, files written earlier would no
// longer be found.
QString JobPaths::PhaseText(JobPhase phase) {
    switch (phase) {
    case JobPhase::Iml:
        return QStringLiteral("IML");
    case JobPhase::Tool:
        return QStringLiteral("TOOL");
    case JobPhase::ReVal:
        return QStringLiteral("ReVal");
    }
    return {};
}

// Names are joined piece by piece: an identifier may hold '%', which QString::arg would take
// for a placeholder.
QString JobPaths::toolingBallMeasurementName(JobPhase phase, const QString& date) const {
    return QStringLiteral("QUELT_") + fields.partNumber + QLatin1Char('_') + fields.serialNumber +
           QLatin1Char('_') + PhaseText(phase) + QStringLiteral("_TB") + QString::number(typeDigit()) +
           QLatin1Char('_') + date + QStringLiteral(".csv");
}

// The phase is a single letter here, 'P' for IML and 'T' for tool, not the text of PhaseText: part
// "P1" and serial "S2" give "P1_S2_P", then the type digit and the date.
QString JobPaths::scanMeasurementName(bool imlPhase, const QString& date) const {
    return fields.partNumber + QLatin1Char('_') + fields.serialNumber + QLatin1Char('_') +
           QLatin1Char(imlPhase ? 'P' : 'T') + QString::number(typeDigit()) + QLatin1Char('_') + date +
           QStringLiteral(".csv");
}

QString JobPaths::scanObservationName(bool imlPhase, const QString& date) const {
    return QStringLiteral("QUELT_") + scanMeasurementName(imlPhase, date);
}

QString JobPaths::driftMeasurementName(JobPhase phase, const QString& date) const {
    return driftStem(phase) + QLatin1Char('_') + date + QStringLiteral(".csv");
}

// Shares its stem with driftMeasurementName so that the search finds what was written. The star
// stands for the date; phase and type digit stay fixed, so other phases' files do not match.
QString JobPaths::driftSearchPattern(JobPhase phase) const {
    return driftStem(phase) + QLatin1Char('*');
}

QString JobPaths::driftStem(JobPhase phase) const {
    return QStringLiteral("QUELT_") + fields.partNumber + QLatin1Char('_') + fields.serialNumber +
           QLatin1Char('_') + PhaseText(phase) + QStringLiteral("_DRIFT") + QString::number(typeDigit());
}

QString JobPaths::phaseRecordName(JobPhase phase, const QString& date) const {
    return QStringLiteral("QUELT_") + fields.partNumber + QLatin1Char('_') + fields.serialNumber +
           QLatin1Char('_') + PhaseText(phase) + QStringLiteral("_COMPLETE") + QString::number(typeDigit()) +
           QLatin1Char('_') + date + QStringLiteral(".csv");
}

// Holds no date, so a run continued on another day arrives at the same journal.
QString JobPaths::scanJournalName(JobPhase phase) const {
    return QStringLiteral("Scan journal ") + fields.partNumber + QLatin1Char('_') + fields.serialNumber +
           QLatin1Char('_') + PhaseText(phase) + QString::number(typeDigit()) + QStringLiteral(".txt");
}

// The words in front take the file out of the reach of scanJournalName, while the stamp keeps
// several finished journals apart.
QString JobPaths::FinishedJournalName(const QString& fileName, const QString& stamp) {
    return QStringLiteral("Finished ") + stamp + QLatin1Char(' ') + fileName;
}

QString JobPaths::SetAsideName(const QString& fileName, const QString& stamp) {
    return QStringLiteral("Set aside ") + stamp + QLatin1Char(' ') + fileName;
}

QString JobPaths::thicknessReportName(const QString& date) const {
    return thicknessStem(date) + QStringLiteral(".csv");
}

QString JobPaths::thicknessPdfName(const QString& date) const {
    return thicknessStem(date) + QStringLiteral(".pdf");
}

QString JobPaths::uncertaintyReportName(const QString& date) const {
    return QStringLiteral("QUELT_") + fields.partNumber + QLatin1Char('_') + fields.serialNumber +
           QStringLiteral("_UNCERTAINTY") + QString::number(typeDigit()) + QLatin1Char('_') + date +
           QStringLiteral(".csv");
}

// Common to the CSV and the PDF report, so that the two of one date differ only in their
// extension.
QString JobPaths::thicknessStem(const QString& date) const {
    return QStringLiteral("QUELT_") + fields.partNumber + QLatin1Char('_') + fields.serialNumber +
           QStringLiteral("_THICKNESS") + QString::number(typeDigit()) + QLatin1Char('_') + date;
}

// The copy stays in the ball file's own folder; a path that cannot be split into folder and file
// gives an empty result.
QString JobPaths::PreReValueBackupFile(const QString& ballFile, const QString& stamp) {
    QString folder, file;
    if (!StringHelper::ExtractDirectoryAndFilenameFromPath(ballFile, folder, file))
        return {};
    return folder + StringHelper::ExtractBasenameFromPath(ballFile) + QStringLiteral("_pre ") + stamp +
           QStringLiteral(".csv");
}

QString JobPaths::registrationFileName(const QString& stamp) const {
    return fields.partNumber + QLatin1Char('_') + fields.toolNumber + QStringLiteral("_Registration_") +
           stamp + QStringLiteral(".tyjob");
}

// Only names the folder and does not create it. The tool number needs its own test, since the text
// joined to it would keep the name from being empty.
QString JobPaths::reValueBackupFolder(const QString& stamp) const {
    if (fields.toolNumber.isEmpty())
        return {};
    return Child(backupPartFolder(), fields.toolNumber + QStringLiteral(" - Reval ") + stamp);
}

bool JobPaths::MakeFolderForWriting(const QString& folder) const {
    const bool there = MakeFolderIfAllowed(folder);
    if (!there)
        ForgetFolders(); // what was worked out may no longer hold (a share that went away)
    return there;
}

// Decides whether a folder may be created. Below the three server folders it may, but only if that
// server folder itself is there: with the share not mounted, "/srv/Serial_Jobs/" is missing and
// nothing is made in its place.
bool JobPaths::MakeFolderIfAllowed(const QString& folder) const {
    if (folder.isEmpty())
        return false;
    // Must come before the test of the roots: when both roots are the same, these folders lie in
    // the local tree too and would be created there unasked. Their trailing '/' keeps a neighbour
    // such as "Serial_Jobs2" from matching.
    for (const QString& fixed : {partTemplatesFolder(), serialJobsFolder(), measurementPlansFolder()}) {
        if (folder.startsWith(fixed))
            return QFileInfo(fixed).isDir() && EnsureDirectoryExists(folder);
    }
    // Elsewhere the nearer of the two roots decides: the local tree is made as needed, the rest of
    // the server tree (its root among it) never.
    const bool local = folder.startsWith(fields.dataRoot);
    const bool server = folder.startsWith(fields.serverPath);
    // When one root lies inside the other, the longer is the nearer. With data root "/d/" and
    // server path "/d/srv/", the folder "/d/srv/x/" starts with both, but 3 is less than 7, so it
    // counts as the server's and must exist already. Equal roots count as local.
    if (local && (!server || fields.dataRoot.size() >= fields.serverPath.size()))
        return EnsureDirectoryExists(folder);
    return QFileInfo(folder).isDir();
}

JobPaths::DualWriteResult
JobPaths::WriteBothCopies(const QString& backupFolder, const QString& serverFolder, const QString& fileName,
                          const std::function<bool(const QString& path)>& write) const {
    // Handles one copy by itself, so a failure at one place does not keep the other from being
    // tried. `write` may thus run twice and must produce the whole file each time.
    auto writeOne = [&](const QString& folder) {
        CopyResult copy;
        if (folder.isEmpty() || fileName.isEmpty())
            return copy;
        copy.path = folder + fileName; // named in the writer's report also when the folder is missing
        if (!MakeFolderForWriting(folder))
            return copy;
        // Looked up again now that the folder is sure to exist: a file there in other capitals is
        // written over instead of gaining a twin.
        copy.path = FileIn(folder, fileName);
        copy.ok = write(copy.path);
        // The failure may mean that the remembered folders no longer match the disk, so the next
        // path is worked out anew.
        if (!copy.ok)
            ForgetFolders();
        return copy;
    };
    DualWriteResult result;
    result.backup = writeOne(backupFolder);
    result.server = writeOne(serverFolder);
    return result;
}
