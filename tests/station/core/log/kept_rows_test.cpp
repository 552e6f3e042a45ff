// The rows the log keeps for its viewer: packed into deflated chunks, they come back exactly as
// made, in order, across chunk ends and after the oldest were let go.
#include "TestFiles.h"
#include "log/AppLog.h"
#include "log/KeptLogRows.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Rows of every kind a log makes: quoted items with commas and doubled quotes, letters outside
// ASCII (one beyond the 16-bit range), half a surrogate pair, empty items, and lengths from a few
// bytes to more than a chunk. Half a pair the log's file cannot hold: it writes U+FFFD for it.
QString RowNumber(int i, bool withHalfPairs = true) {
    switch (i % 7) {
    case 0:
        return QStringLiteral(
                   "2026-05-06 07:08:09,op1,\"Scan Point A%1 -  SUCCEEDED - quality of 78.2, error "
                   "of -0.001174\"")
            .arg(i);
    case 1:
        return QStringLiteral(",,Größe %1 µm – Ångström 測定 \U0001F4CF").arg(i);
    case 2:
        return QStringLiteral(",,\"She said \"\"stop, now\"\"\",%1").arg(i);
    case 3:
        return i % 700 == 3 ? QString(int(KeptLogRows::kChunkBytes) + 17, QChar(u'é')) + QString::number(i)
                            : QString::number(i);
    case 4:
        return QString();
    case 5:
        return i % 70 == 5 && withHalfPairs ? QStringLiteral(",,lone ") + QChar(0xD800) + QString::number(i)
                                            : QString();
    default:
        return QStringLiteral(",,,%1,").arg(i);
    }
}

// What the rows must read: every row made, less the oldest the rule lets go (a tenth of the limit
// more than the excess, whenever the limit is passed).
struct Expected {
    qint64 limit;
    QStringList rows;
    qint64 dropped = 0;
    void Append(const QString& row) {
        rows.append(row);
        if (rows.size() > limit) {
            const qint64 excess = rows.size() - limit + limit / 10;
            rows.remove(0, excess);
            dropped += excess;
        }
    }
};

TEST(KeptLogRows, RowsComeBackAsMadeAcrossChunksAndAfterTheOldestAreLetGo) {
    for (const qint64 limit : {qint64(1), qint64(7), qint64(2500), qint64(100000)}) {
        SCOPED_TRACE(limit);
        KeptLogRows kept(limit);
        Expected expected{limit, {}};
        for (int i = 0; i < 6000; ++i) {
            const QString row = RowNumber(i);
            kept.Append(row);
            expected.Append(row);
            ASSERT_EQ(kept.Count(), expected.rows.size()) << "after row " << i;
            ASSERT_EQ(kept.Dropped(), expected.dropped) << "after row " << i;
            // The newest and the oldest, which lie in the open chunk and in a deflated one.
            ASSERT_EQ(kept.At(kept.Count() - 1), row);
            ASSERT_EQ(kept.At(0), expected.rows.first()) << "after row " << i;
        }
        EXPECT_EQ(kept.All(), expected.rows);
        // Read backwards too, so that every chunk is inflated again in turn.
        for (qint64 i = kept.Count() - 1; i >= 0; --i)
            ASSERT_EQ(kept.At(i), expected.rows[i]) << i;
        EXPECT_EQ(kept.At(-1), QString());
        EXPECT_EQ(kept.At(kept.Count()), QString());
        if (limit == 100000) {
            EXPECT_LT(kept.HeldBytes(), 6000 / 6 * 600 + 4 * KeptLogRows::kChunkBytes)
                << "deflated: far less than the rows' " << kept.All().join(QString()).toUtf8().size()
                << " bytes";
        }
    }
}

// The log keeps what it writes: the file's last rows, character for character, however many chunks
// they fill.
TEST(KeptLogRows, TheLogKeepsTheRowsOfItsFile) {
    QTemporaryDir dir;
    AppLog log(dir.path(), 3000);
    for (int i = 0; i < 5000; i += 3)
        log.AddLogEntries({RowNumber(i, false), RowNumber(i + 1, false), RowNumber(i + 2, false)});
    const QStringList file = ReadLines(dir.path() + "/log.csv");
    ASSERT_GT(log.DroppedRows(), 0);
    EXPECT_EQ(log.KeptRowCount() + log.DroppedRows(), file.size());
    EXPECT_EQ(log.KeptRows(), file.mid(log.DroppedRows()));
    EXPECT_EQ(log.KeptRow(log.KeptRowCount() - 1), file.last());
}

} // namespace
