/*
 * Numbers rows from the first one ever appended, so letting old rows go never renumbers the rest.
 * Append fills the last chunk, seals it once full and then trims the oldest rows. At turns a
 * position into a row number, finds its chunk and cuts the row out of what RawBytes gives. Reading
 * can replace the one inflated copy, so even const calls change shared state.
 */
#include "log/KeptLogRows.h"

#include <algorithm>

namespace {
// Deflating a chunk costs about what writing its rows did; the fastest level still takes a log's
// rows to a tenth.
constexpr int kDeflateLevel = 1;
} // namespace

KeptLogRows::KeptLogRows(qint64 limit) : limit(std::max<qint64>(limit, 1)) {}

void KeptLogRows::Append(const QString& row, QByteArrayView utf8Row) {
    // The row's bytes still go into the chunk below, which keeps row numbers and ends in step.
    if (!QStringView(row).isValidUtf16())
        unencodable.emplace(dropped + count, row);
    if (chunks.empty() || chunks.back().sealed) {
        Chunk& chunk = chunks.emplace_back();
        chunk.firstRow = dropped + count;
        chunk.bytes.reserve(kChunkBytes + 1024);
    }
    Chunk& open = chunks.back();
    open.bytes.append(utf8Row);
    open.ends.push_back(quint32(open.bytes.size()));
    ++count;
    if (open.bytes.size() >= kChunkBytes)
        Seal(open);
    // With a limit of 100000, row 100001 lets go of 1 + 10000 rows and leaves 90000.
    if (count > limit)
        DropOldest(count - limit + limit / 10); // a full log does not let go of a row at every entry
}

void KeptLogRows::Seal(Chunk& chunk) {
    chunk.bytes = qCompress(chunk.bytes, kDeflateLevel);
    chunk.bytes.squeeze(); // deflating leaves room for the rows' whole size
    chunk.ends.shrink_to_fit();
    chunk.sealed = true;
}

void KeptLogRows::DropOldest(qint64 rows) {
    rows = std::min(rows, count);
    count -= rows;
    dropped += rows;
    unencodable.erase(unencodable.begin(), unencodable.lower_bound(dropped));
    // A chunk with even one kept row stays whole, so the front chunk may start before `dropped`.
    while (!chunks.empty() && chunks.front().firstRow + qint64(chunks.front().ends.size()) <= dropped) {
        if (chunks.front().firstRow == inflatedFirstRow) {
            inflatedFirstRow = -1;
            inflated = QByteArray();
        }
        chunks.pop_front();
    }
}

// For a sealed chunk the reference holds until another sealed chunk is read or this one is
// dropped.
const QByteArray& KeptLogRows::RawBytes(const Chunk& chunk) const {
    if (!chunk.sealed)
        return chunk.bytes;
    if (inflatedFirstRow != chunk.firstRow) {
        inflated = qUncompress(chunk.bytes);
        inflatedFirstRow = chunk.firstRow;
    }
    return inflated;
}

QString KeptLogRows::At(qint64 i) const {
    if (i < 0 || i >= count)
        return {};
    const qint64 row = dropped + i;
    if (!unencodable.empty())
        if (const auto odd = unencodable.find(row); odd != unencodable.end())
            return odd->second;
    // With chunks starting at 0, 900 and 1800, row 900 finds the third, and the one before it
    // holds the row.
    const auto after = std::upper_bound(chunks.begin(), chunks.end(), row,
                                        [](qint64 r, const Chunk& c) { return r < c.firstRow; });
    const Chunk& chunk = *std::prev(after);
    const size_t at = size_t(row - chunk.firstRow);
    const quint32 begin = at == 0 ? 0 : chunk.ends[at - 1];
    return QString::fromUtf8(RawBytes(chunk).constData() + begin, qsizetype(chunk.ends[at] - begin));
}

QStringList KeptLogRows::All() const {
    QStringList rows;
    rows.reserve(count);
    for (qint64 i = 0; i < count; ++i)
        rows.append(At(i));
    return rows;
}

qint64 KeptLogRows::HeldBytes() const {
    qint64 bytes = inflated.capacity();
    for (const Chunk& chunk : chunks)
        bytes += chunk.bytes.capacity() + qint64(chunk.ends.capacity() * sizeof(quint32));
    return bytes;
}
