#include "app/OverrideCount.h"

#include "data/NumberText.h"
#include "zel/ZelText.h"

int ReadOverrideCount(const QString& path) {
    TextFileContainer file;
    QString line;
    if (path.isEmpty() || !file.LoadFromFile(path) || !file.GetNextLine(line))
        return 0;
    QStringList items;
    StringHelper::GetCSVItems(line, items);
    int count = 0;
    return ReadLeadingCount(items.value(0), count) ? count : 0;
}
