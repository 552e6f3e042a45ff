/*
 * Turns a thickness report's text into the excess of its measured groups and points, computed
 * again as measured minus nominal; the report's own excess and verdict cells are not used. Read
 * fetches the text and hands it to Parse, which goes line by line, the last section header
 * deciding how a row is understood. The first row that does not fit ends the parse with an error
 * naming its line, and the caller's values change only once the whole text is accepted.
 */
#include "trend/ThicknessReportValues.h"

#include "zel/ZelText.h"

#include <cmath>

namespace {

enum class Section { None, Groups, Points };

bool Number(QStringView cell, double& value) {
    bool ok = false;
    value = cell.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

bool ThicknessReportValues::Read(const QString& path, ThicknessReportValues& values, QString& error) {
    QString text, refusal;
    if (!ReadTextFile(path, text, nullptr, &refusal)) {
        error = refusal.isEmpty() ? QStringLiteral("cannot be read") : refusal;
        return false;
    }
    return Parse(text, values, error);
}

bool ThicknessReportValues::Parse(QStringView text, ThicknessReportValues& values, QString& error) {
    ThicknessReportValues read;
    PhysicalLineReader lines(text);
    CsvFieldSplitter cells;
    QStringView line;
    Section section = Section::None;
    int lineNumber = 0;
    const auto fail = [&](const QString& why) {
        error = QStringLiteral("line %1: %2").arg(lineNumber).arg(why);
        return false;
    };
    while (lines.Next(line)) {
        ++lineNumber;
        if (line.trimmed().isEmpty())
            continue;
        const int n = cells.Split(line);
        const QStringView first = cells[0].trimmed();
        if (first.startsWith(u"//")) {
            const QStringView title = first.mid(2).trimmed();
            if (title.compare(u"Group", Qt::CaseInsensitive) == 0)
                section = Section::Groups;
            else if (title.compare(u"Name", Qt::CaseInsensitive) == 0)
                section = Section::Points;
            else
                return fail(QStringLiteral("unknown section '%1'").arg(first));
            continue;
        }
        if (section == Section::None)
            return fail(QStringLiteral("a row before the first section header"));
        if (first.isEmpty())
            return fail(QStringLiteral("a row without a name"));
        if (section == Section::Groups) {
            // Group, Average Thickness, Number of Points, Nominal Thickness, Excess, Verdict
            if (n < 5)
                return fail(QStringLiteral("a group row of %1 cells").arg(n));
            double average = 0, count = 0, nominal = 0;
            if (!Number(cells[2], count) || !Number(cells[3], nominal))
                return fail(QStringLiteral("group %1 has no number of points or nominal").arg(first));
            // A group with no points is left out before its average is looked at, so that cell may
            // be empty.
            if (count < 1)
                continue;
            if (!Number(cells[1], average))
                return fail(QStringLiteral("group %1 has no average").arg(first));
            // An average of 0.105 against a nominal of 0.100 gives an excess of 0.005.
            read.groups.push_back({first.toString(), average - nominal});
        } else {
            // Name, Thickness, Nominal Thickness, Excess, Verdict
            if (n < 4)
                return fail(QStringLiteral("a point row of %1 cells").arg(n));
            // Only an empty thickness skips the point; other text that is not a finite number
            // refuses the whole report.
            if (cells[1].trimmed().isEmpty())
                continue;
            double thickness = 0, nominal = 0;
            if (!Number(cells[1], thickness) || !Number(cells[2], nominal))
                return fail(QStringLiteral("point %1 has no thickness or nominal").arg(first));
            read.points.push_back({first.toString(), thickness - nominal});
        }
    }
    // Only a text of blank lines or none gets here without a section, since a row before the first
    // header has already failed. A header without rows is accepted.
    if (section == Section::None) {
        error = QStringLiteral("no thickness report (neither a group nor a point section)");
        return false;
    }
    values = std::move(read);
    return true;
}
