#include "FeedingFifo.h"
#include "TestFiles.h"
#include "points/LoadProgress.h"
#include "points/ScanPointList.h"
#include "settings/StationSettings.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QByteArray kRow = "P1,0,0,0,0,0,1,0.25,-0.01,0.02\n";

QByteArray Rows(int count) {
    QByteArray rows;
    for (int i = 0; i < count; ++i)
        rows += kRow;
    return rows;
}

// The station's own settings with the drive file's limits lowered to 5 rows and 1,000 bytes, as an
// administrator would set them.
DriveFileLimits LoweredLimits(const QTemporaryDir& dir) {
    const QString path = dir.filePath(StationSettingsFileName());
    WriteFixture(path, "[driveFile]\r\nrowLimit=5\r\nsizeLimitMegabytes=0.001\r\n");
    const StationSettings settings = LoadStationSettings(path);
    EXPECT_TRUE(settings.problems.isEmpty()) << settings.problems.join('\n').toStdString();
    return settings.driveFile;
}

struct Oversize {
    const char* what;
    // Makes the drive file in `dir`; `keep` holds a pipe's writer while it is read.
    std::function<QString(const QTemporaryDir& dir, std::unique_ptr<FeedingFifo>& keep)> make;
    const char* size; // how the refusal gives the file's size and the limit
    const char* key;
};

QString Regular(const QTemporaryDir& dir, const QByteArray& bytes) {
    const QString path = dir.filePath("PN_VGLR_R02.csv");
    WriteFixture(path, bytes);
    return path;
}

QString Pipe(const QTemporaryDir& dir, std::unique_ptr<FeedingFifo>& keep, const QByteArray& bytes,
             bool endless) {
    keep = std::make_unique<FeedingFifo>(dir.filePath("drive pipe"), bytes, endless);
    return keep->Made() ? keep->Path() : QString();
}

const char* const kRowsKey = "(\"driveFile/rowLimit\" in QUELT Station.ini)";
const char* const kBytesKey = "(\"driveFile/sizeLimitMegabytes\" in QUELT Station.ini)";

const Oversize kOversize[] = {
    {"rows beyond the limit", [](auto& d, auto&) { return Regular(d, Rows(8)); },
     "8 rows, beyond the limit of 5 rows", kRowsKey},
    {"rows beyond the limit after blank lines",
     [](auto& d, auto&) { return Regular(d, "\r\n\r\n" + Rows(4)); }, "6 rows, beyond the limit of 5 rows",
     kRowsKey},
    {"bytes beyond the limit in few rows",
     [](auto& d, auto&) { return Regular(d, QByteArray(1069, 'P') + kRow); },
     "1,100 bytes, beyond the limit of 0.001 MB", kBytesKey},
    {"a pipe of too many rows that ends", [](auto& d, auto& keep) { return Pipe(d, keep, Rows(7), false); },
     "7 rows, beyond the limit of 5 rows", kRowsKey},
    {"a pipe that never ends", [](auto& d, auto& keep) { return Pipe(d, keep, kRow, true); },
     "more than 1,000 bytes, beyond the limit of 0.001 MB", kBytesKey},
    {"a device without end", [](auto&, auto&) { return QStringLiteral("/dev/zero"); },
     "more than 1,000 bytes, beyond the limit of 0.001 MB", kBytesKey},
};

// A drive file larger than any real part is refused with its size and the limit that it passed,
// named where an administrator changes it, and the points and problems already there stay.
TEST(DriveFileLimits, AFileBeyondALimitIsRefusedWithItsSizeAndLosesNothing) {
    for (const Oversize& c : kOversize) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const DriveFileLimits limits = LoweredLimits(dir);
        ScanPointList list;
        ASSERT_TRUE(list.loadDriveFile(
            Regular(dir, "A1,0,0,0,0,0,1,0.25,-0.01,0.02\r\nA2,1,0,0,1,0,1,0.25,-0.01,0.02\r\n")));
        std::vector<RowProblem> problems{{3, "kept from before"}};
        std::unique_ptr<FeedingFifo> keep;
        const QString path = c.make(dir, keep);
        ASSERT_FALSE(path.isEmpty());

        EXPECT_FALSE(list.loadDriveFile(path, nullptr, &problems, {limits, nullptr}));
        EXPECT_EQ(list.ReadProblem(),
                  QStringLiteral("The drive file %1 is too large: %2 %3.").arg(path, c.size, c.key));
        ASSERT_EQ(list.GetSize(), 2);
        EXPECT_EQ(list.GetAt(1)->name, "A2");
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].reason, "kept from before");
    }
}

// Up to the limits a file loads: the last row and the last byte allowed are inside.
TEST(DriveFileLimits, AFileAtTheLimitsLoads) {
    QTemporaryDir dir;
    const DriveFileLimits limits = LoweredLimits(dir);
    ScanPointList list;
    EXPECT_TRUE(list.loadDriveFile(Regular(dir, Rows(5)), nullptr, nullptr, {limits, nullptr}));
    EXPECT_EQ(list.GetSize(), 5);
    EXPECT_TRUE(list.ReadProblem().isEmpty());
    EXPECT_TRUE(list.loadDriveFile(Regular(dir, QByteArray(1000 - kRow.size(), 'P') + kRow), nullptr, nullptr,
                                   {limits, nullptr}));
    EXPECT_EQ(list.GetSize(), 1);
}

// What a progress window is told, and whether its Cancel is pressed.
struct ProgressSeen {
    QStringList titles, messages;
    bool cancel = false;
};
ProgressSeen seen;

class RecordingPresenter : public ProgressPresenter {
public:
    void Show(const QString& title) override { seen.titles << title; }
    void SetMessage(const QString& message) override { seen.messages << message; }
    void SetProgress(int, int) override {}
    bool CancelRequested() const override { return seen.cancel; }
    void Close() override {}
};

class LoadProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        seen = {};
        ZELProgress::SetPresenterFactory(
            []() -> std::unique_ptr<ProgressPresenter> { return std::make_unique<RecordingPresenter>(); });
    }
    void TearDown() override { ZELProgress::SetPresenterFactory(nullptr); }
    QTemporaryDir dir;
};

// A load past its delay shows a window with the rows read; its Cancel stops the load, which then
// leaves the list as it was.
TEST_F(LoadProgressTest, ALongLoadShowsItsRowsAndItsCancelStopsIt) {
    const QString path = Regular(dir, Rows(7));
    ScanPointList list;
    {
        DelayedLoadProgress progress(QStringLiteral("Loading the drive file..."), 0.0);
        ASSERT_TRUE(list.loadDriveFile(path, nullptr, nullptr, {{}, &progress}));
        EXPECT_TRUE(progress.Shown());
    }
    EXPECT_EQ(list.GetSize(), 7);
    EXPECT_EQ(seen.titles, QStringList{"Loading the drive file..."});
    EXPECT_EQ(seen.messages, QStringList{"7 rows read"});

    seen.cancel = true;
    WriteFixture(path, Rows(3));
    DelayedLoadProgress progress(QStringLiteral("Loading the drive file..."), 0.0);
    EXPECT_FALSE(list.loadDriveFile(path, nullptr, nullptr, {{}, &progress}));
    EXPECT_EQ(list.ReadProblem(), QStringLiteral("Loading the drive file %1 was stopped.").arg(path));
    EXPECT_EQ(list.GetSize(), 7);
}

} // namespace
