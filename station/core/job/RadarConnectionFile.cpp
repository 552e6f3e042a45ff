/*
 * Reads and writes the two-line CSV with the instrument's address and port and one kept integer;
 * what a line does not give stays at its default.
 */
#include "job/RadarConnectionFile.h"

#include "zel/ZelText.h"

#include <QStringList>

namespace {
// Leading decimal digits, like the C conversion: "17 " and "17x" give 17, "x" gives 0.
int DecimalPrefix(const QString& text) {
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == '-' || t[end] == '+'))
        ++end;
    // The limit of 10 counts the sign as well. Longer input is cut, so "12345678901" gives
    // 1234567890, while ten digits beyond the int range, such as "9999999999", give 0.
    while (end < t.size() && t[end].isDigit() && end < 10)
        ++end;
    bool ok = false;
    const int value = t.left(end).toInt(&ok);
    return ok ? value : 0;
}
} // namespace

RadarConnectionFile RadarConnectionFile::Read(const QString& path) {
    RadarConnectionFile file;
    TextFileContainer text;
    if (!text.LoadFromFile(path))
        return file;
    QString line;
    QStringList items;
    if (text.GetNextLine(line) && StringHelper::GetCSVItems(line, items) >= 2) {
        file.stored = true;
        file.address = items[0];
        file.port = DecimalPrefix(items[1]);
    }
    items.clear();
    // The second line is read even when the first was unusable, so the kept value survives a bad
    // address line.
    if (text.GetNextLine(line) && StringHelper::GetCSVItems(line, items) >= 1)
        file.kept = DecimalPrefix(items[0]);
    return file;
}

bool RadarConnectionFile::Write(const QString& path, const QString& address, int port, int kept) {
    TextFileContainer text;
    text.AddLine(StringHelper::SetCSVItemsIntoRow({address, QString::number(port)}));
    text.AddLine(StringHelper::SetCSVItemsIntoRow({QString::number(kept)}));
    return text.SaveToFile(path);
}
