#pragma once
// The rows a log keeps for its viewer, held compactly: a busy job makes a hundred thousand rows
// of mostly the same words, which as strings would be tens of megabytes. The rows' UTF-8 bytes lie
// back to back in chunks of about kChunkBytes with the end of each row beside them; a full chunk is
// deflated, and inflated again only to read a row of it (the last one read stays inflated, since a
// viewer reads neighbouring rows). A row UTF-8 cannot carry (a lone half of a surrogate pair) is
// kept as it was beside them. Beyond `limit` rows the oldest are let go, a tenth of the limit at a
// time, and a chunk's memory with its last row.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <deque>
#include <map>
#include <vector>

class KeptLogRows {
public:
    static constexpr qsizetype kChunkBytes = 64 * 1024;

    explicit KeptLogRows(qint64 limit);

    // Keeps one row; `utf8Row` is its UTF-8 bytes, as the row's writer encoded them already.
    void Append(const QString& row, QByteArrayView utf8Row);
    void Append(const QString& row) { Append(row, row.toUtf8()); }
    // Rows kept now, and rows let go since the first.
    qint64 Count() const { return count; }
    qint64 Dropped() const { return dropped; }
    // The kept row `i` (0 the oldest kept); empty outside 0..Count()-1.
    QString At(qint64 i) const;
    // Every kept row, oldest first.
    QStringList All() const;
    // The memory the rows take: chunk bytes and row ends.
    qint64 HeldBytes() const;

private:
    struct Chunk {
        qint64 firstRow = 0;       // the row number (since the first row) of its first row
        QByteArray bytes;          // the rows' bytes; deflated once `sealed`
        std::vector<quint32> ends; // where each row's bytes end
        bool sealed = false;
    };
    void Seal(Chunk& chunk);
    void DropOldest(qint64 rows);
    // The rows' bytes of `chunk`, inflated when sealed.
    const QByteArray& RawBytes(const Chunk& chunk) const;

    qint64 limit;
    qint64 count = 0;
    qint64 dropped = 0;
    std::deque<Chunk> chunks;
    std::map<qint64, QString> unencodable; // by row number
    mutable qint64 inflatedFirstRow = -1;  // the chunk held inflated, by its first row
    mutable QByteArray inflated;
};
