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
