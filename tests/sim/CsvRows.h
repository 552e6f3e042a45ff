#pragma once
// A CSV file the demo writes, as rows of items (a failure to read it fails the test).

#include "zel/ZelText.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

inline QList<QStringList> CsvRows(const QString& path) {
    TextFileContainer file;
    EXPECT_TRUE(file.LoadFromFile(path)) << path.toStdString();
    QList<QStringList> rows;
    for (const QString& line : file.Lines()) {
        QStringList items;
        StringHelper::GetCSVItems(line, items);
        rows << items;
    }
    return rows;
}
