#include "app/OverrideCount.h"

#include "zel/ZelText.h"

#include <QRegularExpression>

int ReadOverrideCount(const QString& path) {
    TextFileContainer file;
    QString line;
    if (path.isEmpty() || !file.LoadFromFile(path) || !file.GetNextLine(line))
        return 0;
    QStringList items;
    StringHelper::GetCSVItems(line, items);
    // "%d": leading blanks, an optional sign, then the longest run of digits.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = leading.match(items.value(0));
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const int count = match.captured(1).toInt(&ok);
    return ok ? count : 0;
}
