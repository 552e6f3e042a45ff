/*
 * Copies a CSV file to a prefixed name in the same folder, with the commas inside its fields
 * removed and counted.
 */
#include "settings/CsvCleanup.h"

#include "zel/ZelText.h"

namespace CsvCleanup {

// An empty result means the path could not be split, which CleanFile reports as Unreadable.
QString CleanedPath(const QString& path) {
    QString folder, file;
    if (!StringHelper::ExtractDirectoryAndFilenameFromPath(path, folder, file))
        return QString();
    return folder + QLatin1String(kPrefix) + file;
}

Result CleanFile(const QString& path) {
    Result result;
    TextFileContainer input;
    const QString outputPath = CleanedPath(path);
    if (outputPath.isEmpty() || !input.LoadFromFile(path, TextFileContainer::LineMode::CsvRecords)) {
        result.outcome = Outcome::Unreadable;
        return result;
    }
    // Set before writing, so an Unwritable result still names its target.
    result.outputPath = outputPath;

    TextFileContainer output;
    int removed = 0;
    QStringList items;
    for (const QString& record : input.Lines()) {
        StringHelper::GetCSVItems(record, items);
        // Works on split fields, so the separators survive: the fields "a,b" and "c" become "ab"
        // and "c".
        for (QString& item : items)
            removed += StringHelper::RemoveCharacters(item, QStringLiteral(","));
        output.AddLine(StringHelper::SetCSVItemsIntoRow(items));
    }
    if (!output.SaveToFile(outputPath)) {
        result.outcome = Outcome::Unwritable;
        return result;
    }
    result.outcome = Outcome::Cleaned;
    result.removed = removed;
    return result;
}

} // namespace CsvCleanup
