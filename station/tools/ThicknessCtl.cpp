#include "ThicknessCtl.h"

#include "QueltCtl.h"
#include "ThicknessPdf.h"
#include "points/LocPointList.h"
#include "points/NumberText.h"
#include "points/ScanPointList.h"
#include "results/ArchivedScans.h"
#include "results/ThicknessAnalysis.h"
#include "settings/QueltSettings.h"
#include "settings/SettingsFile.h"
#include "uncertainty/ErrorModelFile.h"
#include "uncertainty/ThicknessUncertainty.h"
#include "zel/ZelCsvWriter.h"
#include "zel/ZelNumbers.h"
#include "zel/ZelText.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace ThicknessCtl {
namespace {

// Parse fills this, and Run may still change film. filmGiven records that --film was typed, so a
// settings file replaces only the default and not a typed value, even when the two are equal.
struct Options {
    QStringList files;
    double film = QueltSettings().filmThickness;
    bool filmGiven = false;
    QString out, pdf;
    QString settings, errorModel, uncertainty;
    QStringList balls; // IML, tool
};

// False with the reason on a usage error.
bool Parse(const QStringList& args, Options& o, QString& reason) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--balls")) {
            // Two values must follow: with five arguments and --balls at index 3, i + 2 is 5, so
            // the option is refused before args[5] is read past the end.
            if (i + 2 >= args.size()) {
                reason = QStringLiteral("--balls needs the IML and the tool tooling ball measurement files");
                return false;
            }
            o.balls = QStringList{args[i + 1], args[i + 2]};
            i += 2;
        } else if (a == QLatin1String("--settings") || a == QLatin1String("--error-model") ||
                   a == QLatin1String("--uncertainty")) {
            if (i + 1 >= args.size()) {
                reason = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            (a == QLatin1String("--settings")      ? o.settings
             : a == QLatin1String("--error-model") ? o.errorModel
                                                   : o.uncertainty) = args[++i];
        } else if (a == QLatin1String("--film") || a == QLatin1String("--out") ||
                   a == QLatin1String("--pdf")) {
            if (i + 1 >= args.size()) {
                reason = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            const QString& value = args[++i];
            if (a == QLatin1String("--out")) {
                o.out = value;
            } else if (a == QLatin1String("--pdf")) {
                o.pdf = value;
            } else {
                bool ok = false;
                o.filmGiven = true;
                o.film = value.toDouble(&ok);
                if (!ok || !std::isfinite(o.film) || o.film < 0 || o.film >= 1) {
                    reason = QStringLiteral("--film needs a thickness in inches from 0 to below 1, not '%1'")
                                 .arg(value);
                    return false;
                }
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            reason = QStringLiteral("unknown option %1").arg(a);
            return false;
        } else {
            o.files << a;
        }
    }
    // Counted after the loop, so options may stand before, between or after the files, whose own
    // order decides their role.
    if (o.files.size() != 3) {
        reason = QStringLiteral("thickness needs IML_OBS TOOL_OBS DRIVE");
        return false;
    }
    // The two isEmpty results differ when just one of the options is given. An error model without
    // either is accepted, since its filmSigma still goes into the PDF.
    if (o.uncertainty.isEmpty() != o.balls.isEmpty()) {
        reason = QStringLiteral(
            "--uncertainty and --balls go together: the uncertainty needs both locates' balls");
        return false;
    }
    return true;
}

// What the observation file's name tells of its job ("QUELT_PART_SERIAL_Pn_DATE.csv").
ThicknessReportIdentity IdentityFrom(const QString& imlObservations) {
    ThicknessReportIdentity identity;
    const QString name = QFileInfo(imlObservations).fileName();
    // The first group is greedy, so extra underscores fall to the part number:
    // "QUELT_AB_12_SN7_P1_X.csv" gives part "AB_12", serial "SN7", type digit 1 and date "X". A
    // serial number that itself holds an underscore would lose its front piece to the part. The
    // pattern is static, so it is built once.
    static const QRegularExpression pattern(QStringLiteral("^QUELT_(.+)_(.+)_P([01])_(.+)\\.csv$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(name);
    if (m.hasMatch()) {
        identity.partNumber = m.captured(1);
        identity.serialNumber = m.captured(2);
        identity.jobType =
            m.captured(3) == QLatin1String("1") ? QStringLiteral("Post-Comp") : QStringLiteral("Pre-Comp");
        identity.date = m.captured(4);
    } else {
        // Any other name is shown whole as the part number, and the other fields keep their
        // initial values.
        identity.partNumber = name;
    }
    // Operator, tool, time and instrument are not in the files' names: the report says not known.
    return identity;
}

// The instrument's serial number as the observation file's first measured row names it (the
// reader keeps only what the analysis needs); empty when there is none.
QString InstrumentSerial(const QString& observations) {
    // Cell positions count from 0. Requiring 20 cells keeps the indexes 8 and 16 in range, so
    // shorter lines are passed over and not read past their end.
    constexpr int kCells = 20, kStatus = 8, kSerial = 16;
    TextFileContainer file;
    // An unreadable file gives the same empty text as one without a matching row, so a missing
    // serial does not stop the report.
    if (!file.LoadFromFile(observations, TextFileContainer::LineMode::CsvRecords))
        return {};
    for (const QString& line : file.Lines()) {
        QStringList cells;
        StringHelper::GetCSVItems(line, cells);
        if (cells.size() >= kCells && cells[kStatus].trimmed() == QLatin1String("1"))
            return cells[kSerial];
    }
    return {};
}

} // namespace

int Run(const QStringList& args, QTextStream& out, QTextStream& err) {
    Options o;
    QString reason;
    if (!Parse(args, o, reason)) {
        err << "queltctl thickness: " << reason << '\n'
            << "usage: queltctl thickness IML_OBS TOOL_OBS DRIVE [--film T] [--out REPORT.csv] [--pdf "
               "REPORT.pdf]\n"
               "         [--settings SETTINGS] [--balls IML_TB TOOL_TB] [--error-model MODEL.ini] "
               "[--uncertainty COMPANION.csv]\n";
        return QueltCtl::kUsage;
    }
    const auto fail = [&err](const QString& why) {
        err << "queltctl: " << why << '\n';
        return QueltCtl::kBadInput;
    };
    QueltSettings settings;
    if (!o.settings.isEmpty()) {
        const SettingsFile::Result loaded = SettingsFile::Load(o.settings, settings, nullptr);
        if (!loaded.ok)
            return fail(loaded.reason);
        if (!o.filmGiven)
            o.film = settings.filmThickness;
    }
    ErrorModel model;
    if (!o.errorModel.isEmpty()) {
        const ErrorModelSettings read = ReadErrorModel(o.errorModel);
        if (!read.problems.isEmpty())
            return fail(read.problems.join(QStringLiteral("\nqueltctl: ")));
        model = read.model;
    }
    LocPointList imlBalls, toolBalls;
    for (int i = 0; i < o.balls.size(); ++i)
        if (!(i == 0 ? imlBalls : toolBalls).load(o.balls[i]))
            return fail(QStringLiteral("cannot read the tooling ball measurements %1").arg(o.balls[i]));

    ScanPointList iml, tool;
    if (!ArchivedScans::Load(o.files[0], o.files[1], o.files[2], iml, tool, reason))
        return fail(reason);

    ThicknessAnalysis analysis;
    analysis.computeThickness(iml, tool, o.film);
    // Before anything is written: a job whose uncertainty cannot be had gets none of its files.
    ThicknessUncertainty uncertainty;
    if (!o.uncertainty.isEmpty() &&
        !uncertainty.Compute(analysis, iml, tool, imlBalls, toolBalls, settings, model, reason))
        return fail(reason);
    const CsvWriter csv = analysis.ThicknessFile();
    QTextStream& info = o.out.isEmpty() ? err : out;
    if (o.out.isEmpty())
        out << QString::fromUtf8(csv.Bytes());
    else if (!csv.SaveToFile(o.out))
        return fail(QStringLiteral("cannot write %1").arg(o.out));
    info << "Film Thickness: " << FormatF(o.film) << " in.\n";
    for (const QString& line : analysis.unpairedLines)
        info << line << '\n';
    info << analysis.StatusLine1() << '\n' << analysis.StatusLine2() << '\n';
    if (!o.out.isEmpty())
        info << "Thickness report written to " << o.out << '\n';
    if (!o.uncertainty.isEmpty()) {
        if (!uncertainty.CompanionFile(analysis).SaveToFile(o.uncertainty))
            return fail(QStringLiteral("cannot write %1").arg(o.uncertainty));
        info << uncertainty.residualCheck.Line() << '\n'
             << uncertainty.NotDecidableLine() << '\n'
             << "Thickness uncertainty written to " << o.uncertainty << '\n';
    }
    if (!o.pdf.isEmpty()) {
        ThicknessReportIdentity identity = IdentityFrom(o.files[0]);
        identity.reportFile = o.out.isEmpty() ? QString() : QFileInfo(o.out).fileName();
        identity.instrumentSerial = InstrumentSerial(o.files[0]);
        identity.settingsName = o.settings.isEmpty() ? QString() : settings.settingsName;
        identity.film =
            QStringLiteral("%1 in, u %2 in").arg(FixedText(o.film, 4), FixedText(model.filmSigma, 4));
        const bool known = !o.uncertainty.isEmpty();
        if (known) {
            identity.imlLocate = ThicknessPdf::FitText(uncertainty.imlLocate.rms, uncertainty.imlLocate.max);
            identity.toolLocate =
                ThicknessPdf::FitText(uncertainty.toolLocate.rms, uncertainty.toolLocate.max);
        }
        if (!ThicknessPdf::Write(o.pdf, analysis, identity, known ? &uncertainty : nullptr))
            return fail(QStringLiteral("cannot write %1").arg(o.pdf));
        info << "Thickness PDF written to " << o.pdf << '\n';
    }
    return QueltCtl::kOk;
}

} // namespace ThicknessCtl
