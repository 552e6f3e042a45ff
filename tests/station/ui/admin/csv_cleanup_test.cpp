// "CSV File Cleanup Utility": file choices through the modal runner, the "[cleaned] " copies,
// the counters and every message.
#include "AdminFixture.h"
#include "admin/CsvCleanup.h"
#include "admin/DQueltAdmin.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
// "[" would start a character class in a name filter.
QStringList Copies(const QString& folder) {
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
const QByteArray kDirtyCleaned = "Name,Note\r\n"
                                 "Ball 1 left,ok mostly\r\n"
                                 "B2,\"two\r\nlines here\"\r\n"
                                 "B3,\"say \"\"hi there\"\"\"\r\n";
constexpr int kDirtyCommas = 5;
const QByteArray kClean = "A,B,C\r\n1,2,3\r\n";

// An inch mark inside an unquoted field is text, not the start of a quoted field: it must not
// swallow the separators and lines after it. Rows without commas inside a field keep their own
// quoting and line ends, the last one none.
const QByteArray kInch = "\"Part\",\"Note\",Qty\n"
                         "Bar 12\" long,12.0,3\r\n"
                         "\"Rod, 6\"\"\",6.5,2\r\n"
                         "Plate 3\",\"a,b\",1";
const QByteArray kInchCleaned = "\"Part\",\"Note\",Qty\n"
                                "Bar 12\" long,12.0,3\r\n"
                                "\"Rod 6\"\"\",6.5,2\r\n"
                                "\"Plate 3\"\"\",ab,1";
// "45°" and "café" in code page 1252: not UTF-8, and written back in the same code page.
const QByteArray kCodePage = "Angle,\"45\xB0, max\"\r\nNote,caf\xE9\n";
const QByteArray kCodePageCleaned = "Angle,45\xB0 max\r\nNote,caf\xE9\n";
} // namespace

class CsvCleanupTest : public AdminFixture {
protected:
    void SetUp() override {
        AdminFixture::SetUp();
        data = root + "data/";
        ASSERT_TRUE(EnsureDirectoryExists(data));
        ASSERT_TRUE(SaveFileAtomically(data + "dirty.csv", kDirty));
        ASSERT_TRUE(SaveFileAtomically(data + "clean.csv", kClean));
        ASSERT_TRUE(SaveFileAtomically(data + "inch.csv", kInch));
        ASSERT_TRUE(SaveFileAtomically(data + "cp1252.csv", kCodePage));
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
        QStringList messages;
        std::map<QString, QByteArray> written; // copies and their exact bytes
    };
    const Case cases[] = {
        {"cancel at once", {}, {Summary(0, 0)}, {}},
        {"commas inside quoted fields",
         {"dirty.csv"},
         {Summary(1, kDirtyCommas)},
         {{"[cleaned] dirty.csv", kDirtyCleaned}}},
        {"clean file copied", {"clean.csv"}, {Summary(1, 0)}, {{"[cleaned] clean.csv", kClean}}},
        {"inch marks in unquoted fields",
         {"inch.csv"},
         {Summary(1, 2)},
         {{"[cleaned] inch.csv", kInchCleaned}}},
        {"code page 1252 file",
         {"cp1252.csv"},
         {Summary(1, 1)},
         {{"[cleaned] cp1252.csv", kCodePageCleaned}}},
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
        for (const QString& name : Copies(data))
            QFile::remove(data + name);
        runner.messages.clear();
        runner.fileChoices.clear();
        for (const QString& name : c.chosen)
            runner.QueueFileName(data + name);

        DQueltAdmin admin(Session());
        admin.OnCsvCleanup();

        EXPECT_EQ(runner.messages, c.messages);
        ASSERT_EQ(runner.fileChoices.size(), c.chosen.size() + 1) << "one choice more: the cancelled one";
        for (const FileOpenChoice& choice : runner.fileChoices) {
            EXPECT_EQ(choice.title, "Clean CSV file and save with '[clean]' prefix to filename...");
            EXPECT_EQ(choice.initialName, "*.csv");
            EXPECT_EQ(choice.defaultSuffix, "csv");
            EXPECT_EQ(choice.filter, "CSV File (*.csv);;All Files (*)");
        }
        const QStringList copies = Copies(data);
        EXPECT_EQ(copies.size(), static_cast<int>(c.written.size())) << copies.join(" | ").toStdString();
        for (const auto& [name, bytes] : c.written)
            EXPECT_EQ(ReadBytes(data + name), bytes) << name.toStdString();
        EXPECT_EQ(ReadBytes(data + "dirty.csv"), kDirty) << "the chosen file is never changed";
        EXPECT_TRUE(LogEntries().contains("MSG BOX: " + c.messages.last()));
    }
    EXPECT_EQ(LogEntries().count("MSG BOX: Could not open file."), 1);
    EXPECT_EQ(LogEntries().count("MSG BOX: Could not save file!"), 1);
}

TEST(CsvCleanupPath, PrefixGoesBeforeTheFileName) {
    EXPECT_EQ(CsvCleanup::CleanedPath("/a/b c/x.csv"), "/a/b c/[cleaned] x.csv");
    EXPECT_EQ(CsvCleanup::CleanedPath("x.csv"), "[cleaned] x.csv");
    EXPECT_EQ(CsvCleanup::CleanedPath("/a/b/"), QString());
}
