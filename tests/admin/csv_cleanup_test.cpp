// "CSV File Cleanup Utility": file choices through the modal runner, the "[cleaned] " copies,
// the counters and every message.
#include "AdminFixture.h"
#include "settings/CsvCleanup.h"
#include "settings/DQueltAdmin.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
// A file that cannot be opened reads as "<missing>", so a comparison tells it apart from an empty
// file.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// "[" would start a character class in a name filter.
QStringList Copies(const QString& folder) {
    // QDir::Files leaves out the folder "[cleaned] blocked.csv", so that folder is neither counted
    // as a copy nor deleted between cases.
    return QDir(folder).entryList(QDir::Files).filter(QRegularExpression("^\\[cleaned\\] "));
}
QString Summary(int files, int characters) {
    return QStringLiteral("Processed %1 files.  Removed a total of %2 characters.")
        .arg(files)
        .arg(characters);
}

// Commas inside quoted fields, one quoted field across two lines, a doubled quote.
const QByteArray kDirty = "Name,Note\r\n"
                          "\"Ball 1, left\",\"ok,, mostly\"\r\n"
                          "B2,\"two\r\nlines, here\"\r\n"
                          "B3,\"say \"\"hi, there\"\"\"\r\n";
// Fields that needed quotes only for their commas lose them; the line break and the doubled quotes
// keep theirs.
const QByteArray kDirtyCleaned = "Name,Note\r\n"
                                 "Ball 1 left,ok mostly\r\n"
                                 "B2,\"two\r\nlines here\"\r\n"
                                 "B3,\"say \"\"hi there\"\"\"\r\n";
// One comma in "Ball 1, left", two in "ok,, mostly", one in "lines, here" and one in "hi, there".
// The four quotes that go as well are not counted, though the copy is nine bytes shorter.
constexpr int kDirtyCommas = 5;
const QByteArray kClean = "A,B,C\r\n1,2,3\r\n";
} // namespace

class CsvCleanupTest : public AdminFixture {
protected:
    void SetUp() override {
        AdminFixture::SetUp();
        data = root + "data/";
        ASSERT_TRUE(EnsureDirectoryExists(data));
        ASSERT_TRUE(SaveFileAtomically(data + "dirty.csv", kDirty));
        ASSERT_TRUE(SaveFileAtomically(data + "clean.csv", kClean));
        // A folder where the copy must go makes the save fail without touching anything else.
        ASSERT_TRUE(SaveFileAtomically(data + "blocked.csv", kDirty));
        ASSERT_TRUE(QDir().mkpath(data + "[cleaned] blocked.csv"));
    }
    QString data;
};

TEST_F(CsvCleanupTest, Table) {
    struct Case {
        const char* what;
        QStringList chosen; // file names in `data`, in order; the choice after them is cancelled
        // Message boxes in the order shown. It needs at least one entry, because the log check
        // below takes the last.
        QStringList messages;
        std::map<QString, QByteArray> written; // copies and their exact bytes
    };
    // A file counts once its copy is saved: the blocked one adds neither itself nor its commas,
    // and an unreadable one does not end the run. Cleaning twice gives two files but still 5
    // characters, since the second pass finds none left.
    const Case cases[] = {
        {"cancel at once", {}, {Summary(0, 0)}, {}},
        {"commas inside quoted fields",
         {"dirty.csv"},
         {Summary(1, kDirtyCommas)},
         {{"[cleaned] dirty.csv", kDirtyCleaned}}},
        {"clean file copied", {"clean.csv"}, {Summary(1, 0)}, {{"[cleaned] clean.csv", kClean}}},
        {"unreadable file, then a good one",
         {"missing.csv", "clean.csv"},
         {"Could not open file.", Summary(1, 0)},
         {{"[cleaned] clean.csv", kClean}}},
        {"unwritable copy", {"blocked.csv"}, {"Could not save file!", Summary(0, 0)}, {}},
        {"cleaned twice",
         {"dirty.csv", "[cleaned] dirty.csv"},
         {Summary(2, kDirtyCommas)},
         {{"[cleaned] dirty.csv", kDirtyCleaned}, {"[cleaned] [cleaned] dirty.csv", kDirtyCleaned}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies left by the previous case would upset the count of files below.
        for (const QString& name : Copies(data))
            QFile::remove(data + name);
        runner.messages.clear();
        // Choices are queued before OnCsvCleanup runs, because it asks for them while it runs; the
        // request after the last one is cancelled and ends it.
        for (const QString& name : c.chosen)
            runner.QueueFileName(data + name);

        DQueltAdmin admin(Session());
        admin.OnCsvCleanup();

        EXPECT_EQ(runner.messages, c.messages);
        const QStringList copies = Copies(data);
        // The count catches a copy too many; the loop after it catches one that is absent or has
        // other bytes.
        EXPECT_EQ(copies.size(), static_cast<int>(c.written.size())) << copies.join(" | ").toStdString();
        for (const auto& [name, bytes] : c.written)
            EXPECT_EQ(ReadBytes(data + name), bytes) << name.toStdString();
        EXPECT_EQ(ReadBytes(data + "dirty.csv"), kDirty) << "the chosen file is never changed";
        EXPECT_TRUE(LogEntries().contains("MSG BOX: " + c.messages.last()));
    }
    // The log covers the whole table, where each of these failures occurs in one case. Another row
    // with either failure changes the number here.
    EXPECT_EQ(LogEntries().count("MSG BOX: Could not open file."), 1);
    EXPECT_EQ(LogEntries().count("MSG BOX: Could not save file!"), 1);
}

TEST(CsvCleanupPath, PrefixGoesBeforeTheFileName) {
    // The prefix goes after the last slash, so a space in the folder name does no harm. A path
    // ending in a slash has no file name and gives an empty result.
    EXPECT_EQ(CsvCleanup::CleanedPath("/a/b c/x.csv"), "/a/b c/[cleaned] x.csv");
    EXPECT_EQ(CsvCleanup::CleanedPath("x.csv"), "[cleaned] x.csv");
    EXPECT_EQ(CsvCleanup::CleanedPath("/a/b/"), QString());
}
