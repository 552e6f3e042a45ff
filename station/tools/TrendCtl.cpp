/*
 * Reads the arguments of the trend and demo commands and prints their outcome as text. For a
 * trend, Parse fills a TrendRequest, TrendRun computes the outcome from it, and that one result
 * then feeds the flagged lines, the statistics CSV and the PDF. The demo command has its own
 * argument loop and hands its options to DemoArchive. Refused arguments give exit code 2, and a
 * failed computation or write gives 1.
 */
#include "TrendCtl.h"

#include "QueltCtl.h"
#include "TrendPdf.h"
#include "trend/DemoArchive.h"
#include "trend/TrendRun.h"
#include "zel/ZelCsvWriter.h"

#include <cmath>

namespace TrendCtl {
namespace {

// This is the usage text, while QueltCtl::kUsage is the exit code. Run uses both, so the qualifier
// on the return value must stay: the plain name means this string here.
const char* kUsage = "usage: queltctl trend DATA_ROOT TEMPLATE [--post-comp] [--since YYYY-MM-DD] "
                     "[--baseline FIRST LAST] [--csv FILE] [--pdf FILE] [--cache DIR]\n";

struct Options {
    TrendRequest request;
    QString csv, pdf;
};

bool Parse(const QStringList& args, Options& o, QString& reason) {
    QStringList plain;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Checks only that count more arguments exist and leaves i alone; the caller advances it.
        // With five arguments and the option at index 3, value(1) passes and value(2) fails.
        const auto value = [&](int count) {
            if (i + count >= args.size()) {
                reason = QStringLiteral("%1 needs %2")
                             .arg(a, count == 1 ? QStringLiteral("a value") : QStringLiteral("two values"));
                return false;
            }
            return true;
        };
        if (a == QLatin1String("--post-comp")) {
            o.request.postComp = true;
        } else if (a == QLatin1String("--since")) {
            if (!value(1))
                return false;
            // ++i moves on to the value, so args[i] in the message below is the rejected text and
            // no longer the option.
            o.request.since = QDate::fromString(args[++i], Qt::ISODate);
            if (!o.request.since.isValid()) {
                reason = QStringLiteral("--since needs a date YYYY-MM-DD, not '%1'").arg(args[i]);
                return false;
            }
        } else if (a == QLatin1String("--baseline")) {
            if (!value(2))
                return false;
            // Two separate statements fix the order: the first name becomes the start of the
            // baseline and the second its end.
            o.request.options.baselineFrom = args[++i];
            o.request.options.baselineTo = args[++i];
        } else if (a == QLatin1String("--csv") || a == QLatin1String("--pdf") ||
                   a == QLatin1String("--cache")) {
            if (!value(1))
                return false;
            (a == QLatin1String("--csv")   ? o.csv
             : a == QLatin1String("--pdf") ? o.pdf
                                           : o.request.cacheFolder) = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            reason = QStringLiteral("unknown option %1").arg(a);
            return false;
        } else {
            plain << a;
        }
    }
    if (plain.size() != 2) {
        reason = QStringLiteral("trend needs DATA_ROOT TEMPLATE");
        return false;
    }
    o.request.root = plain[0];
    o.request.part = plain[1];
    return true;
}

// The sign is printed for positive values too, so 0.84 with two decimals gives "+0.84"; infinite
// and NaN values become a dash.
QString Number(double v, int decimals = 6) {
    return std::isfinite(v) ? QString::asprintf("%+.*f", decimals, v) : QStringLiteral("-");
}

// "Group D1: n 300, mean +0.001200, sd 0.000900, Cp 2.10, Cpk +0.84 NOT CAPABLE, slope +0.000020 per
// serial, OUT OF CONTROL from serial SN0123 (run of 9), 40 of 300 values signal"
QString Line(const TrendSeries& s, const TrendResult& r) {
    // The plus sign is stripped from sd and Cp but kept for mean, Cpk and slope, where the
    // direction matters to the reader.
    QString line = QStringLiteral("%1 %2: n %3, mean %4, sd %5, Cp %6, Cpk %7")
                       .arg(s.group ? QStringLiteral("Group") : QStringLiteral("Point"), s.name)
                       .arg(s.stats.count)
                       .arg(Number(s.stats.mean), Number(s.stats.sd).remove(QLatin1Char('+')),
                            Number(s.stats.cp, 2).remove(QLatin1Char('+')), Number(s.stats.cpk, 2));
    if (s.NotCapable())
        line += QStringLiteral(" NOT CAPABLE");
    line += QStringLiteral(", slope %1 per serial").arg(Number(s.stats.slope));
    if (s.OutOfControl())
        line += QStringLiteral(", OUT OF CONTROL from serial %1 (%2)")
                    .arg(s.OutOfControlSerial(r.jobs),
                         QString::fromLatin1(ControlChart::RuleName(s.OutOfControlRule())));
    if (s.group)
        line += QStringLiteral(", %1 of %2 values signal").arg(s.signallingValues).arg(s.values.size());
    return line;
}

} // namespace

int Run(const QStringList& args, QTextStream& out, QTextStream& err) {
    Options o;
    QString reason;
    if (!Parse(args, o, reason)) {
        err << "queltctl trend: " << reason << '\n' << kUsage;
        return QueltCtl::kUsage;
    }
    TrendOutcome outcome;
    if (!TrendRun::Compute(o.request, outcome, reason)) {
        err << "queltctl: " << reason << '\n';
        return QueltCtl::kBadInput;
    }
    const TrendResult& r = outcome.result;
    // Printed before the check for an empty result, so the reasons for skipped reports are visible
    // even when no job remains.
    for (const QString& line : outcome.problems)
        out << line << '\n';
    out << "Index: " << outcome.update.read << " reports read, " << outcome.update.unchanged << " unchanged, "
        << outcome.update.removed << " removed\n";
    // front(), back() and the baseline indexes below need at least one job.
    if (r.jobs.empty()) {
        err << "queltctl: no readable " << ArchivedReports::JobTypeText(o.request.postComp)
            << " thickness report of " << o.request.part << " in " << o.request.root << '\n';
        return QueltCtl::kBadInput;
    }
    // A negative baseline index is raised to 0, which names the first job's serial; -1 cast
    // straight to size_t would become a huge index.
    out << "Trend of " << o.request.part << ' ' << ArchivedReports::JobTypeText(o.request.postComp) << ": "
        << r.jobs.size() << " jobs, serials " << r.jobs.front().serial << " to " << r.jobs.back().serial
        << "; baseline serials " << r.jobs[size_t(std::max(r.baselineFirst, 0))].serial << " to "
        << r.jobs[size_t(std::max(r.baselineLast, 0))].serial << '\n';
    for (const QString& note : r.notes)
        out << note << '\n';
    int flagged = 0;
    // Pointers let one loop visit the groups first and then the points without copying either
    // list.
    for (const auto* list : {&r.groups, &r.points})
        for (const TrendSeries& s : *list)
            if (s.NotCapable() || s.OutOfControl()) {
                out << Line(s, r) << '\n';
                ++flagged;
            }
    if (flagged == 0)
        out << "Every group and point is capable and every group in control\n";
    // The flagged lines are already out by now. A CSV that cannot be saved ends the run before the
    // PDF is tried.
    if (!o.csv.isEmpty()) {
        if (!r.StatisticsCsv().SaveToFile(o.csv)) {
            err << "queltctl: cannot write " << o.csv << '\n';
            return QueltCtl::kBadInput;
        }
        out << "Statistics written to " << o.csv << '\n';
    }
    if (!o.pdf.isEmpty()) {
        const QString title = QStringLiteral("Thickness Trend %1 %2")
                                  .arg(o.request.part, ArchivedReports::JobTypeText(o.request.postComp));
        if (!TrendPdf::Write(o.pdf, r, title)) {
            err << "queltctl: cannot write " << o.pdf << '\n';
            return QueltCtl::kBadInput;
        }
        out << "Trend PDF written to " << o.pdf << '\n';
    }
    return QueltCtl::kOk;
}

int RunDemo(const QStringList& args, QTextStream& out, QTextStream& err) {
    const char* usage = "usage: queltctl demo archive DATA_ROOT [--jobs N] [--seed S]\n";
    DemoArchive::Options options;
    QStringList plain;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == QLatin1String("--jobs") || a == QLatin1String("--seed")) && i + 1 < args.size()) {
            bool ok = false;
            const int v = args[++i].toInt(&ok);
            // toInt fails for text such as "2.5" or a number too large for an int, and the second
            // test refuses 0 and negatives, so a typed count or seed is at least 1.
            if (!ok || v < 1) {
                err << "queltctl demo: " << a << " needs a whole number above 0\n" << usage;
                return QueltCtl::kUsage;
            }
            (a == QLatin1String("--jobs") ? options.jobs : options.seed) = v;
        } else if (a.startsWith(QLatin1String("--"))) {
            err << "queltctl demo: unknown option " << a << '\n' << usage;
            return QueltCtl::kUsage;
        } else {
            plain << a;
        }
    }
    // The word "archive" is itself a plain argument, so it must come first among them, followed by
    // the data root; options may stand anywhere.
    if (plain.size() != 2 || plain[0] != QLatin1String("archive")) {
        err << usage;
        return QueltCtl::kUsage;
    }
    QString error;
    if (!DemoArchive::Write(plain[1], options, error)) {
        err << "queltctl: " << error << '\n';
        return QueltCtl::kBadInput;
    }
    // Built from the same options that Write received, so a typed --jobs or a changed default
    // shows up in this text.
    out << "Wrote " << options.jobs << " jobs of " << options.part << " into " << plain[1] << ": group "
        << options.creepingGroup << " creeps thicker from serial " << DemoArchive::Serial(options.creepFrom)
        << ", group " << options.steppedGroup << " steps up at serial " << DemoArchive::Serial(options.stepAt)
        << '\n';
    return QueltCtl::kOk;
}

} // namespace TrendCtl
