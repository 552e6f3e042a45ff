#pragma once
// A new CSV file built row by row straight into the bytes it will hold: no list of strings per
// row, numbers formatted in place. The bytes are those TextFileContainer::SaveToFile writes for the
// same rows joined with StringHelper::SetCSVItemsIntoRow (UTF-8 without a byte-order mark, every
// row ending in CR LF, fields quoted alike), so both ways give the same file.

#include "ZelGeometry.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringEncoder>
#include <QStringList>
#include <QStringView>
#include <algorithm>

class CsvWriter {
public:
    CsvWriter() = default;
    CsvWriter(CsvWriter&&) = default;
    CsvWriter& operator=(CsvWriter&&) = default;

    // Each call adds fields to the current row.
    CsvWriter& Text(QStringView text); // quoted as SetCSVItemsIntoRow quotes it
    CsvWriter& Texts(const QStringList& texts);
    CsvWriter& Fixed(double value, int decimals = 6); // WriteFixed: "%f"
    CsvWriter& Int(int value);                        // "%d"
    CsvWriter& Exact(double value);                   // the shortest text that reads back to the same double
    CsvWriter& IsoTime(const QDateTime& time);        // QDateTime::toString(Qt::ISODateWithMs)
    CsvWriter& Coordinates(const Vector& v);          // three fields, as Vector::GetAsStrings(out, false)
    CsvWriter& Time(const QDateTime& time);           // StringHelper::GetStringFromCTime
    // Ends the current row (an empty row when it has no field yet).
    void EndRow();

    // Room for `bytes` bytes in all, so that no row moves the buffer.
    void Reserve(qsizetype bytes);
    QByteArrayView Bytes() const { return QByteArrayView(buffer.constData(), used); }
    // The text written so far; for a single row without EndRow, that row as SetCSVItemsIntoRow
    // gives it.
    QString ToString() const { return QString::fromUtf8(Bytes()); }
    // Writes the bytes to `path`, the whole file or nothing; false on failure.
    bool SaveToFile(const QString& path) const;

private:
    // Where the next `count` bytes go; they count once Wrote says how many were used.
    char* Room(qsizetype count) {
        if (buffer.size() - used < count)
            Reserve(std::max({used + count, 2 * buffer.size(), qsizetype(4096)}));
        return buffer.data() + used;
    }
    void Wrote(qsizetype count) { used += count; }
    void StartField();
    void AppendUtf8(QStringView text);

    QByteArray buffer; // its size is the room; the first `used` bytes are the file
    qsizetype used = 0;
    bool rowHasField = false;
    // Stateless, so that each text encodes as it does within the whole file's text.
    QStringEncoder utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};
