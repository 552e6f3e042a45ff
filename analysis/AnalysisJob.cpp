/*
 * Parses the job file into an AnalysisJob, one record a line, told apart by the letter in the
 * first item. Load splits a line, checks kind, item count, name and numbers in that order, and
 * appends the record to the list of its kind in a local object. The first bad record ends the run
 * with its line number in the error. The caller's object is replaced at the very end, so a failed
 * Load leaves it as it was.
 */
#include "AnalysisJob.h"

#include "ZelText.h"

#include <QFileInfo>
#include <set>

namespace {

struct RecordReader {
    QString fileName;
    int lineNumber = 0;
    // Refers to the string Load was given, so Fail writes straight into the caller's error.
    QString& error;

    bool Fail(const QString& what) {
        error = QStringLiteral("%1 line %2: %3").arg(fileName).arg(lineNumber).arg(what);
        return false;
    }
};

bool IsComment(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'));
}

} // namespace

bool AnalysisJob::Load(const QString& path, QString& error) {
    QStringList lines;
    if (!ReadLines(path, lines, error))
        return false;
    AnalysisJob read;
    RecordReader reader{QFileInfo(path).fileName(), 0, error};
    std::set<QString> bracketNames, surfaceNames, ballNames;
    for (int i = 0; i < lines.size(); ++i) {
        // Comment lines count too, so the number matches what a text editor shows.
        reader.lineNumber = i + 1;
        if (IsComment(lines[i]))
            continue;
        QStringList items;
        StringHelper::GetCSVItems(lines[i], items);
        const QString kind = items[0].trimmed().toUpper();
        const bool surface = kind == QLatin1String("S");
        if (kind != QLatin1String("T") && kind != QLatin1String("B") && !surface)
            return reader.Fail(
                QStringLiteral("unknown record '%1' (expected T, S or B).").arg(items[0].trimmed()));
        // T and B need kind, name, x, y, z; S adds the normal at items 5 to 7, which makes eight.
        // Further items are ignored.
        const int needed = surface ? 8 : 5;
        if (items.size() < needed)
            return reader.Fail(QStringLiteral("a %1 record needs %2 items, it has %3.")
                                   .arg(kind)
                                   .arg(needed)
                                   .arg(items.size()));
        const QString name = items[1].trimmed();
        Vector position, normal;
        if (name.isEmpty())
            return reader.Fail(QStringLiteral("the point has no name."));
        if (!position.SetFromStrings(items, 2) || (surface && !normal.SetFromStrings(items, 5)))
            return reader.Fail(QStringLiteral("an item of '%1' is not a number.").arg(name));
        // Each kind has its own set, so a T and a B record may share a name, but two T records may
        // not.
        std::set<QString>& names =
            surface ? surfaceNames : (kind == QLatin1String("T") ? bracketNames : ballNames);
        if (!names.insert(name).second)
            return reader.Fail(QStringLiteral("the point '%1' comes twice.").arg(name));
        if (surface) {
            // The registration uses dot products with this normal as distances, so 0,0,2 has to
            // become 0,0,1 here.
            if (!normal.Normalize())
                return reader.Fail(QStringLiteral("the normal of '%1' has no length.").arg(name));
            read.surfacePoints.push_back({name, position, normal});
        } else if (kind == QLatin1String("T")) {
            read.bracketPoints.push_back({name, position});
        } else {
            read.ballNominals.push_back({name, position});
        }
    }
    if (static_cast<int>(read.bracketPoints.size()) != kBracketPointCount) {
        error = QStringLiteral("%1: the job needs exactly %2 T1/T2 points, it has %3.")
                    .arg(reader.fileName)
                    .arg(kBracketPointCount)
                    .arg(read.bracketPoints.size());
        return false;
    }
    *this = std::move(read);
    return true;
}
