/*
 * Reads and writes the comma-separated files of the exchange. ReadLines is the common way in for
 * the job file and the measurement files, while the writer joins each row into one line before
 * saving.
 */
#include "PointFiles.h"

#include "ZelNumbers.h"
#include "ZelText.h"

#include <QFileInfo>
#include <set>

bool ReadLines(const QString& path, QStringList& lines, QString& error) {
    TextFileContainer file;
    if (!QFileInfo(path).isFile() || !file.LoadFromFile(path)) {
        error = QStringLiteral("Cannot read '%1'.").arg(path);
        return false;
    }
    lines = file.Lines();
    return true;
}

bool ReadMeasurementFile(const QString& path, std::vector<NamedPoint>& points, QString& error) {
    QStringList lines;
    if (!ReadLines(path, lines, error))
        return false;
    const QString fileName = QFileInfo(path).fileName();
    std::vector<NamedPoint> read;
    std::set<QString> names;
    for (int i = 0; i < lines.size(); ++i) {
        // Skipped lines still advance i, so the line number in an error stays true to the file.
        if (StringHelper::IsBlank(lines[i]))
            continue;
        QStringList items;
        StringHelper::GetCSVItems(lines[i], items);
        NamedPoint point{items[0].trimmed(), Vector()};
        // The count is tested first because the coordinates are taken from items 1 to 3.
        if (items.size() < 4 || !point.position.SetFromStrings(items, 1)) {
            error = QStringLiteral("%1 line %2: expected a name and three numbers.").arg(fileName).arg(i + 1);
            return false;
        }
        if (!names.insert(point.name).second) {
            error = QStringLiteral("%1 line %2: the point '%3' comes twice.")
                        .arg(fileName)
                        .arg(i + 1)
                        .arg(point.name);
            return false;
        }
        read.push_back(point);
    }
    // Points change only on success. A file without rows succeeds with an empty list, so a caller
    // that needs points must test for that.
    points = std::move(read);
    return true;
}

bool WriteCsvRowsAtomically(const QString& path, const QList<QStringList>& rows) {
    TextFileContainer file;
    for (const QStringList& row : rows)
        file.AddLine(StringHelper::SetCSVItemsIntoRow(row));
    return file.SaveToFile(path);
}

QString NumberText(double value) {
    return FormatDoubleExact(value);
}
