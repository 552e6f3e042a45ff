/*
 * Gives each test a fresh folder and a context rooted there, then reads written files back in
 * layers: ReadLines loads, ReadRows splits into cells, LogHasEntry searches them.
 */
#pragma once
// A station context on its own temporary data root, with a scripted modal runner.

#include "process/ActionWrapper.h"
#include "zel/ZelRuntime.h"
#include "zel/ZelText.h"
#include "zel/ZelWindows.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class StationFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TimeScale::Set(0);
        root = dir.path() + "/";
        context = std::make_unique<ActionWrapper>(root);
    }

    // Writes `lines` to `path`, creating its folder.
    static void WriteLines(const QString& path, const QStringList& lines) {
        EnsureDirectoryExists(path.left(path.lastIndexOf('/')));
        TextFileContainer file;
        for (const QString& line : lines)
            file.AddLine(line);
        // A failure here ends only this helper; the calling test runs on.
        ASSERT_TRUE(file.SaveToFile(path)) << path.toStdString();
    }
    static QStringList ReadLines(const QString& path) {
        TextFileContainer file;
        if (!file.LoadFromFile(path, TextFileContainer::LineMode::CsvRecords))
            return {};
        return file.Lines();
    }
    // Log rows as split items.
    static QList<QStringList> ReadRows(const QString& path) {
        QList<QStringList> rows;
        for (const QString& line : ReadLines(path)) {
            QStringList items;
            StringHelper::GetCSVItems(line, items);
            rows << items;
        }
        return rows;
    }
    // Compares the whole third cell; a shorter row counts as an empty string there, and a log that
    // cannot be loaded gives false.
    static bool LogHasEntry(const QString& path, const QString& entry) {
        for (const QStringList& row : ReadRows(path))
            if (row.value(2) == entry)
                return true;
        return false;
    }
    QString MainLog() const { return root + "log.csv"; }

    // Members are destroyed in reverse order, so the context goes before the runner, and dir
    // removes its folder last.
    QTemporaryDir dir;
    QString root;
    ScriptedModalRunner runner;
    std::unique_ptr<ActionWrapper> context;
};
