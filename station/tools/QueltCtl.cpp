/*
 * Runs the command line tool: Run picks a handler from the first words and returns its exit code.
 * Administration, thickness and trend commands go to their own modules; settings files and the
 * three file checks are handled here. The checks load a file through the point list classes and
 * print what was accepted as CSV rows. Results go to out, while reasons, counts and usage go to
 * err, so the rows can be piped on their own.
 */
#include "QueltCtl.h"

#include "AdminCtl.h"
#include "ThicknessCtl.h"
#include "TrendCtl.h"
#include "points/DriveFileProblems.h"
#include "points/LocPointList.h"
#include "points/NumberText.h"
#include "points/ScanPointList.h"
#include "settings/ArchiveCryptic.h"
#include "settings/BinaryArchive.h"
#include "settings/QueltSettings.h"
#include "settings/SettingsFile.h"
#include "zel/ZelText.h"

namespace QueltCtl {
namespace {

// Printed for a command that matches no branch here. Run and Settings test the words and argument
// counts themselves, so a new command must be added both there and here.
const char* kUsageText =
    "usage:\n"
    "  queltctl settings dump FILE\n"
    "  queltctl settings defaults FILE\n"
    "  queltctl settings unscramble IN OUT\n"
    "  queltctl settings scramble IN OUT\n"
    "  queltctl settings checklist FILE pre-iml|pre-tool|post-iml|post-tool TEXTFILE\n"
    "  queltctl drive check FILE\n"
    "  queltctl tb check FILE\n"
    "  queltctl observations check FILE\n"
    "  queltctl thickness IML_OBS TOOL_OBS DRIVE [--film T] [--out REPORT.csv] [--pdf REPORT.pdf]\n"
    "  queltctl trend DATA_ROOT TEMPLATE [--post-comp] [--since YYYY-MM-DD] [--baseline FIRST LAST] [--csv "
    "FILE]\n"
    "                 [--pdf FILE] [--cache DIR]\n"
    "  queltctl demo archive DATA_ROOT [--jobs N] [--seed S]\n"
    "  queltctl admin set-password [--data-root DIR]\n";

// Prints the reason and returns kBadInput, so a handler can report and leave in one statement.
// Failed writes end with this code as well.
int Fail(QTextStream& err, const QString& reason) {
    err << "queltctl: " << reason << Qt::endl;
    return kBadInput;
}

bool ReadBytes(const QString& path, QByteArray& bytes, QString& reason) {
    // The size limit for settings files applies here too, so a wrongly named huge file is refused.
    // reason is set only on failure, and an oversized file gets its own wording.
    const BoundedRead read = ReadFileWithin(path, ArchiveCryptic::kMaxFileSize, bytes);
    if (read.result == BoundedRead::Result::TooLarge)
        reason = ArchiveCryptic::TooLargeText(path, read);
    else if (!read.Ok())
        reason = QStringLiteral("cannot read %1: %2").arg(path, read.error);
    return read.Ok();
}

// Why a file that a check reads gave nothing: its size against its limit, else that it cannot be read.
QString CannotReadText(const QString& path, const QString& refusal) {
    return refusal.isEmpty() ? QStringLiteral("cannot read %1").arg(path) : refusal;
}

// A plain body is only worth scrambling when the station can load it.
bool BodyLoads(const QByteArray& body, QString& reason) {
    // The probe is filled from the bytes and thrown away; what counts is whether reading them
    // raises an archive error, whose text becomes the reason.
    QueltSettings probe;
    try {
        BinaryArchive ar(body);
        probe.Serialize(ar);
    } catch (const ArchiveException& e) {
        reason = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// The caller guarantees at least two arguments: a[0] is "settings" and a[1] the verb. Each verb
// also checks the exact count, so a known verb with too few or too many arguments ends at the
// usage text.
int Settings(const QStringList& a, QTextStream& out, QTextStream& err) {
    const QString& verb = a[1];
    if (verb == QLatin1String("dump") && a.size() == 3) {
        QueltSettings settings;
        // The archive is tied to settings, so Load fills that object and the dump below reads from
        // it.
        ArchiveCryptic archive(a[2], &settings);
        if (!archive.Load())
            return Fail(err, archive.LastError());
        QStringList lines;
        settings.DumpToLines(lines);
        for (const QString& line : lines)
            out << line << '\n';
        return kOk;
    }
    if (verb == QLatin1String("defaults") && a.size() == 3) {
        // Writes a freshly constructed settings object, so the file holds the program's own
        // defaults.
        const auto result = SettingsFile::Save(a[2], QueltSettings(), nullptr);
        return result.ok ? kOk : Fail(err, result.reason);
    }
    if (verb == QLatin1String("checklist") && a.size() == 5) {
        // One checklist replaced by the lines of a text file; the rest of the file is kept.
        QueltSettings settings;
        // The whole file is loaded first, because Save writes all settings and not the checklist
        // alone.
        const auto loaded = SettingsFile::Load(a[2], settings, nullptr);
        if (!loaded.ok)
            return Fail(err, loaded.reason);
        // Points at the member to replace, or is null for an unknown name, which is refused before
        // the text file is opened.
        QStringList* list = a[3] == QLatin1String("pre-iml")     ? &settings.checklistPreIml
                            : a[3] == QLatin1String("pre-tool")  ? &settings.checklistPreTool
                            : a[3] == QLatin1String("post-iml")  ? &settings.checklistPostIml
                            : a[3] == QLatin1String("post-tool") ? &settings.checklistPostTool
                                                                 : nullptr;
        if (!list)
            return Fail(err, QStringLiteral("no checklist named %1").arg(a[3]));
        // The text is read completely before the list is assigned and saved, so an unreadable text
        // file leaves the settings file as it was.
        TextFileContainer text;
        if (!text.LoadFromFile(a[4]))
            return Fail(err, CannotReadText(a[4], text.Refusal()));
        *list = text.Lines();
        const auto saved = SettingsFile::Save(a[2], settings, nullptr);
        return saved.ok ? kOk : Fail(err, saved.reason);
    }
    if ((verb == QLatin1String("unscramble") || verb == QLatin1String("scramble")) && a.size() == 4) {
        QByteArray bytes;
        QString reason;
        // The input is held in memory before anything is written, so IN and OUT may name the same
        // file.
        if (!ReadBytes(a[2], bytes, reason))
            return Fail(err, reason);
        if (verb == QLatin1String("unscramble")) {
            ArchiveCryptic::Unscramble(bytes);
        } else {
            // Must come before Scramble, which changes bytes in place: the check reads the plain
            // body. On refusal OUT is not touched.
            if (!BodyLoads(bytes, reason))
                return Fail(err, QStringLiteral("%1 is not a settings body: %2").arg(a[2], reason));
            ArchiveCryptic::Scramble(bytes);
        }
        if (!SaveFileAtomically(a[3], bytes))
            return Fail(err, QStringLiteral("cannot write %1").arg(a[3]));
        return kOk;
    }
    err << kUsageText;
    return kUsage;
}

// Ends each file check. Skipped rows alone do not fail it: 12 kept and 3 skipped gives kOk, while
// 0 kept gives kBadInput even if nothing was skipped.
int Summary(QTextStream& err, int kept, int skipped) {
    err << "kept " << kept << ", skipped " << skipped << Qt::endl;
    return kept > 0 ? kOk : kBadInput;
}

// Prints each accepted point as name, nominal, IML nominal, nominal thickness, lower and upper
// tolerance.
int DriveCheck(const QString& path, QTextStream& out, QTextStream& err) {
    ScanPointList list;
    ScanPointList::ReadCounts counts;
    std::vector<RowProblem> skipped;
    // The station's own limits: a file it would refuse is refused here in the same words.
    if (!list.loadDriveFile(path, &counts, &skipped))
        return Fail(err, CannotReadText(path, list.ReadProblem()));
    // Skipped rows and repeated names are listed on err ahead of the points, and do not by
    // themselves change the exit code.
    for (const QString& line : DriveFileProblemLines(path, skipped, list.duplicatedNames()))
        err << line << '\n';
    for (int i = 0; i < list.GetSize(); ++i) {
        const ScanPoint& p = *list.GetAt(i);
        QStringList items{p.name};
        p.nominal.GetAsStrings(items);
        p.imlNominal.GetAsStrings(items);
        items << FormatF(p.nominalThickness) << FormatF(p.tolerance.GetLower())
              << FormatF(p.tolerance.GetUpper());
        out << StringHelper::SetCSVItemsIntoRow(items) << '\n';
    }
    return Summary(err, counts.kept, counts.skipped);
}

// Rows hold name, nominal, direction, nominal thickness and a status of 1 or 0. The measured
// position follows only for status 1, so rows differ in length.
int ObservationsCheck(const QString& path, QTextStream& out, QTextStream& err) {
    ScanPointList list;
    ScanPointList::ReadCounts counts;
    if (!list.loadObservations(path, &counts))
        return Fail(err, CannotReadText(path, list.ReadProblem()));
    for (int i = 0; i < list.GetSize(); ++i) {
        const ScanPoint& p = *list.GetAt(i);
        QStringList items{p.name};
        p.nominal.GetAsStrings(items);
        p.direction.GetAsStrings(items);
        items << FormatF(p.nominalThickness) << FormatD(p.status ? 1 : 0);
        if (p.status)
            p.measured.GetAsStrings(items);
        out << StringHelper::SetCSVItemsIntoRow(items) << '\n';
    }
    return Summary(err, counts.kept, counts.skipped);
}

// A measurement file starts with its "// Name" header; anything else is read as a tool definition.
int ToolingBallCheck(const QString& path, QTextStream& out, QTextStream& err) {
    // This read only serves to look at the first line; the list then opens the path again and
    // reads it in full.
    TextFileContainer file;
    if (!file.LoadFromFile(path))
        return Fail(err, CannotReadText(path, file.Refusal()));
    QString first;
    file.GetNextLine(first);
    const bool measurementFile = first.startsWith(QLatin1String("// Name"));
    LocPointList list;
    LocPointList::ReadCounts counts;
    // Both loaders fill the same list and counts, so the printing and the summary below serve
    // either kind of file.
    if (!(measurementFile ? list.load(path, &counts) : list.loadNominals(path, &counts)))
        return Fail(err, CannotReadText(path, list.ReadProblem()));
    // What the reader accepts: nominal and status, and for a measured ball its measured centre,
    // ignore flag, delta and reading (the instrument details are not read back).
    for (int i = 0; i < list.GetSize(); ++i) {
        const LocPoint& p = *list.GetAt(i);
        QStringList items{p.name};
        p.nominal.GetAsStrings(items);
        // A tool definition has no measurements, so its rows end after the nominal. In a
        // measurement file, a ball that is not measured ends after its status.
        if (measurementFile) {
            items << FormatD(p.status);
            if (p.status == LocPoint::kMeasured) {
                p.measured.GetAsStrings(items);
                items << FormatD(p.ignoreInFit ? 1 : 0);
                p.delta.GetAsStrings(items);
                p.reading.GetAsStrings(items);
            }
        }
        out << StringHelper::SetCSVItemsIntoRow(items) << '\n';
    }
    return Summary(err, counts.kept, counts.skipped);
}

} // namespace

int Run(const QStringList& a, QTextStream& out, QTextStream& err) {
    // Starts as the usage code, so the last branch has only to print the text.
    int code = kUsage;
    // value(0) gives an empty string for an empty list, so a call without arguments reaches the
    // usage text. AdminCtl expects its list to start with "admin" and gets it whole; the other
    // modules get theirs without the command word.
    if (a.value(0) == QLatin1String("admin"))
        code = AdminCtl::Run(a, out, err);
    else if (a.value(0) == QLatin1String("thickness"))
        code = ThicknessCtl::Run(a.mid(1), out, err);
    else if (a.value(0) == QLatin1String("trend"))
        code = TrendCtl::Run(a.mid(1), out, err);
    else if (a.value(0) == QLatin1String("demo"))
        code = TrendCtl::RunDemo(a.mid(1), out, err);
    else if (a.size() >= 2 && a[0] == QLatin1String("settings"))
        code = Settings(a, out, err);
    else if (a.size() == 3 && a[1] == QLatin1String("check") && a[0] == QLatin1String("drive"))
        code = DriveCheck(a[2], out, err);
    else if (a.size() == 3 && a[1] == QLatin1String("check") && a[0] == QLatin1String("tb"))
        code = ToolingBallCheck(a[2], out, err);
    else if (a.size() == 3 && a[1] == QLatin1String("check") && a[0] == QLatin1String("observations"))
        code = ObservationsCheck(a[2], out, err);
    else
        err << kUsageText;
    // Every branch ends here instead of returning early, so buffered output is written out before
    // the caller gets the exit code.
    out.flush();
    err.flush();
    return code;
}

} // namespace QueltCtl
