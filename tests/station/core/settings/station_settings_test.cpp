#include "FeedingFifo.h"
#include "settings/ArchiveCryptic.h"
#include "settings/QueltSettings.h"
#include "settings/SettingsFile.h"
#include "settings/StationSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Write(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A station without the file gets it with every key at its default, so the administrator finds
// what can be tuned; the defaults read back.
TEST(StationSettings, AMissingFileIsWrittenWithTheDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath(StationSettingsFileName());
    const StationSettings first = LoadStationSettings(path);
    EXPECT_TRUE(first.problems.isEmpty()) << first.problems.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("measureLimitSeconds=120")) << text.toStdString();
    EXPECT_TRUE(text.contains("aimLimitSeconds=10")) << text.toStdString();
    EXPECT_TRUE(text.contains("waitNoticeSeconds=3")) << text.toStdString();
    const StationSettings again = LoadStationSettings(path);
    EXPECT_EQ(again.instrument.measureSeconds, 120.0);
    EXPECT_EQ(again.instrument.aimSeconds, 10.0);
    EXPECT_EQ(again.instrument.noticeSeconds, 3.0);
}

// The largest drive file a station takes unless its administrator says otherwise: 500,000 rows
// and 100 MB, written for the administrator to find, and the same a reader of drive files uses
// where no settings are given.
TEST(StationSettings, TheDriveFileLimitsAre500000RowsAnd100MB) {
    QTemporaryDir dir;
    const QString path = dir.filePath(StationSettingsFileName());
    const StationSettings read = LoadStationSettings(path);
    EXPECT_EQ(read.driveFile.rows, 500000.0);
    EXPECT_EQ(read.driveFile.megabytes, 100.0);
    EXPECT_EQ(read.driveFile.Bytes(), 100'000'000);
    EXPECT_EQ(DriveFileLimits().rows, read.driveFile.rows);
    EXPECT_EQ(DriveFileLimits().Bytes(), read.driveFile.Bytes());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[driveFile]\r\nrowLimit=500000\r\nsizeLimitMegabytes=100\r\n"))
        << text.toStdString();

    Write(path, "[driveFile]\nrowLimit=1.5\nsizeLimitMegabytes=250\n");
    const StationSettings edited = LoadStationSettings(path);
    EXPECT_EQ(edited.driveFile.megabytes, 250.0);
    EXPECT_EQ(edited.driveFile.rows, 500000.0);
    ASSERT_EQ(edited.problems.size(), 1);
    EXPECT_TRUE(edited.problems[0].startsWith("driveFile/rowLimit: \"1.5\" is not a whole number"))
        << edited.problems[0].toStdString();
}

// A settings file that is a pipe without end (or a device) is read no further than its limit:
// the station starts with its defaults and says why, where QSettings alone would read for ever.
TEST(StationSettings, AFileWithoutEndIsReadUpToItsLimitAndNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(StationSettingsFileName());
    const FeedingFifo fifo(path, QByteArray("[instrument]\naimLimitSeconds=2\n"), true);
    ASSERT_TRUE(fifo.Made());
    const StationSettings read = LoadStationSettings(path);
    EXPECT_EQ(read.instrument.aimSeconds, 10.0);
    EXPECT_EQ(read.problems,
              QStringList{QStringLiteral("The file %1 is too large: more than 1,000,000 bytes, "
                                         "beyond the limit of 1 MB; every key keeps its default.")
                              .arg(path)});
}

// A pipe that ends within the limit is read as a file is.
TEST(StationSettings, APipeThatEndsIsReadAsAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(StationSettingsFileName());
    const FeedingFifo fifo(path, QByteArray("[instrument]\naimLimitSeconds=2.5\n"), false);
    ASSERT_TRUE(fifo.Made());
    const StationSettings read = LoadStationSettings(path);
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join('\n').toStdString();
    EXPECT_EQ(read.instrument.aimSeconds, 2.5);
}

// The settings file the same: a device or a pipe in its place fails its load with the limit it passed.
TEST(StationSettings, ASettingsFileWithoutEndFailsItsLoadNamingTheLimit) {
    QTemporaryDir dir;
    const FeedingFifo fifo(dir.filePath("QUELT Settings.queltbin"), QByteArray(4096, 'x'), true);
    ASSERT_TRUE(fifo.Made());
    for (const QString& path : {fifo.Path(), QStringLiteral("/dev/zero")}) {
        QueltSettings settings;
        const SettingsFile::Result result = SettingsFile::Load(path, settings, nullptr);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.reason,
                  QStringLiteral("%1 is too large for a settings file: more than 16,777,216 bytes, "
                                 "beyond the limit of 16 MiB")
                      .arg(path));
    }
}

// An edited value is used; one that does not read, or lies outside its range, keeps its default
// and is named.
TEST(StationSettings, EditedValuesAreReadAndBadOnesNamed) {
    QTemporaryDir dir;
    const QString path = dir.filePath(StationSettingsFileName());
    Write(path, "[instrument]\naimLimitSeconds=2.5\nmeasureLimitSeconds=abc\nwaitNoticeSeconds=-1\n");
    const StationSettings read = LoadStationSettings(path);
    EXPECT_EQ(read.instrument.aimSeconds, 2.5);
    EXPECT_EQ(read.instrument.measureSeconds, 120.0);
    EXPECT_EQ(read.instrument.noticeSeconds, 3.0);
    ASSERT_EQ(read.problems.size(), 2);
    EXPECT_EQ(read.problems[0],
              "instrument/measureLimitSeconds: \"abc\" is not a number from 0.1 to 3600; 120 is used.");
    EXPECT_TRUE(read.problems[1].startsWith("instrument/waitNoticeSeconds: \"-1\""));
}

} // namespace
