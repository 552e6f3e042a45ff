/*
 * Strips the commas from inside the fields of a CSV file and saves the result as a prefixed copy.
 * CleanFile decodes the whole file, rebuilds it in memory record by record, and encodes it as it
 * was found before one atomic save.
 */
#include "admin/CsvCleanup.h"

#include "zel/ZelText.h"

namespace CsvCleanup {

QString CleanedPath(const QString& path) {
    QString folder, file;
    if (!StringHelper::ExtractDirectoryAndFilenameFromPath(path, folder, file))
        return QString();
    return folder + QLatin1String(kPrefix) + file;
}

Result CleanFile(const QString& path) {
    Result result;
    QString text;
    TextEncoding encoding;
    const QString outputPath = CleanedPath(path);
    if (outputPath.isEmpty() || !ReadTextFile(path, text, &encoding)) {
        result.outcome = Outcome::Unreadable;
        return result;
    }
    // Set before the save, so an Unwritable result still names its target.
    result.outputPath = outputPath;

    QString cleaned;
    cleaned.reserve(text.size());
    int removed = 0;
    QStringList items;
    for (const StringHelper::CsvRecord& record : StringHelper::SplitCsvRecordsWithLineEnds(text)) {
        // For the row a,"1,200",b the fields are a, 1,200 and b; one comma is removed and the row
        // is rebuilt from a, 1200 and b.
        StringHelper::GetCSVItems(record.text, items);
        int removedHere = 0;
        for (QString& item : items)
            removedHere += StringHelper::RemoveCharacters(item, QStringLiteral(","));
        // A row without commas inside its fields keeps its own quoting and line end.
        cleaned += removedHere == 0 ? record.text : StringHelper::SetCSVItemsIntoRow(items);
        cleaned += record.lineEnd;
        removed += removedHere;
    }
    if (!SaveFileAtomically(outputPath, EncodeText(cleaned, encoding))) {
        result.outcome = Outcome::Unwritable;
        return result;
    }
    result.outcome = Outcome::Cleaned;
    result.removed = removed;
    return result;
}

} // namespace CsvCleanup
