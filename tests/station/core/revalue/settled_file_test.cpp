// A file the analysis application is still writing is not taken for its answer.
#include "revalue/AnalysisWait.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SettledFile, IsCompleteOnlyWhenItsSizeHeldBetweenTwoPolls) {
    QTemporaryDir dir;
    const QString path = dir.filePath("registration results.csv");
    SettledFile watch(path);
    EXPECT_FALSE(watch.Poll()); // not there yet

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0,Status\r\n");
    file.flush();
    EXPECT_FALSE(watch.Poll()); // first seen: maybe still being written
    file.write("0.000412,T1/T2 RMS (in)\r\n");
    file.flush();
    EXPECT_FALSE(watch.Poll()); // it grew
    EXPECT_TRUE(watch.Poll());  // it held
    file.close();

    // Gone and back again: seen anew.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_FALSE(watch.Poll());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0,Status\r\n");
    file.close();
    EXPECT_FALSE(watch.Poll());
    EXPECT_TRUE(watch.Poll());
}
