/*
 * Stores and loads simple values in a byte buffer, with numbers in little-endian order on every
 * platform. Writes append to the buffer; reads go through Take, which checks the bounds and moves
 * the position, so values must be read in the order and with the types they were written. Strings
 * and arrays carry a length prefix that widens through escape values.
 */
#include "settings/BinaryArchive.h"

#include <QtEndian>
#include <cstring>

void BinaryArchive::WriteRaw(const void* data, qsizetype size) {
    bytes.append(static_cast<const char*>(data), size);
}

void BinaryArchive::WriteByte(quint8 v) {
    WriteRaw(&v, 1);
}

void BinaryArchive::WriteUInt16(quint16 v) {
    const quint16 le = qToLittleEndian(v);
    WriteRaw(&le, sizeof le);
}

void BinaryArchive::WriteUInt32(quint32 v) {
    const quint32 le = qToLittleEndian(v);
    WriteRaw(&le, sizeof le);
}

void BinaryArchive::WriteInt32(qint32 v) {
    WriteUInt32(static_cast<quint32>(v));
}

void BinaryArchive::WriteDouble(double v) {
    quint64 bits;
    static_assert(sizeof bits == sizeof v);
    // The bit pattern is copied into an integer so that its byte order can be set, and the value
    // loads back without rounding.
    std::memcpy(&bits, &v, sizeof bits);
    const quint64 le = qToLittleEndian(bits);
    WriteRaw(&le, sizeof le);
}

void BinaryArchive::WriteString(const QString& s) {
    // These three bytes mark two-byte characters. The text "AB" is stored as FF FE FF 02 41 00 42
    // 00.
    WriteByte(0xFF);
    WriteUInt16(0xFFFE);
    const quint64 length = static_cast<quint64>(s.size());
    // Each width keeps back a value as the escape to the next: 254 characters take one length
    // byte, 255 take FF and a 16-bit length. 0xFFFE is kept out of the 16-bit range because the
    // reader takes it for the Unicode mark.
    if (length < 0xFF) {
        WriteByte(static_cast<quint8>(length));
    } else if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteUInt16(static_cast<quint16>(length));
    } else {
        WriteByte(0xFF);
        WriteUInt16(0xFFFF);
        WriteUInt32(static_cast<quint32>(length));
    }
    for (QChar c : s)
        WriteUInt16(c.unicode());
}

void BinaryArchive::WriteStringArray(const QStringList& list) {
    const quint64 count = static_cast<quint64>(list.size());
    // A count starts at 16 bits, unlike a string length, and 0xFFFF is its only escape here, so
    // 65534 is the largest short count.
    if (count < 0xFFFF) {
        WriteUInt16(static_cast<quint16>(count));
    } else {
        WriteUInt16(0xFFFF);
        WriteUInt32(static_cast<quint32>(count));
    }
    for (const QString& s : list)
        WriteString(s);
}

const char* BinaryArchive::Take(qsizetype size) {
    if (storing)
        throw ArchiveException("archive is not open for loading");
    if (size < 0 || size > Remaining())
        throw ArchiveException("unexpected end of archive");
    // The pointer goes into the buffer itself, so it must be used before the buffer changes. The
    // position moves only after both checks, so a refused read leaves it in place.
    const char* at = bytes.constData() + position;
    position += size;
    return at;
}

void BinaryArchive::Skip(qsizetype count) {
    Take(count);
}

quint8 BinaryArchive::ReadByte() {
    return static_cast<quint8>(*Take(1));
}
quint16 BinaryArchive::ReadUInt16() {
    return qFromLittleEndian<quint16>(Take(2));
}
quint32 BinaryArchive::ReadUInt32() {
    return qFromLittleEndian<quint32>(Take(4));
}
quint64 BinaryArchive::ReadUInt64() {
    return qFromLittleEndian<quint64>(Take(8));
}
qint32 BinaryArchive::ReadInt32() {
    return static_cast<qint32>(ReadUInt32());
}

double BinaryArchive::ReadDouble() {
    const quint64 bits = ReadUInt64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

quint64 BinaryArchive::ReadStringLength(int& charSize) {
    charSize = 1;
    quint8 b = ReadByte();
    if (b < 0xFF)
        return b;
    quint16 w = ReadUInt16();
    if (w == 0xFFFE) {
        charSize = 2; // Unicode tag: the length starts over
        b = ReadByte();
        if (b < 0xFF)
            return b;
        w = ReadUInt16();
    }
    if (w < 0xFFFE)
        return w;
    const quint32 d = ReadUInt32();
    if (d < 0xFFFFFFFFu)
        return d;
    return ReadUInt64();
}

QString BinaryArchive::ReadString(quint64 maxLength) {
    int charSize = 1;
    const quint64 length = ReadStringLength(charSize);
    // Dividing the bytes left, instead of multiplying the length, keeps a huge length from
    // overflowing. With 10 bytes left and two-byte characters, a length of 6 is refused. The casts
    // and the product below rely on this check.
    if (length > static_cast<quint64>(Remaining()) / static_cast<quint64>(charSize))
        throw ArchiveException("string longer than the archive");
    if (length > maxLength)
        throw ArchiveException(
            QStringLiteral("string of %1 characters, more than %2").arg(length).arg(maxLength).toStdString());
    const qsizetype n = static_cast<qsizetype>(length);
    const char* data = Take(n * charSize);
    if (charSize == 1)
        return QString::fromLatin1(data, n);
    QString s(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        s[i] = QChar(qFromLittleEndian<quint16>(data + 2 * i));
    return s;
}

quint64 BinaryArchive::ReadCount() {
    const quint16 w = ReadUInt16();
    if (w != 0xFFFF)
        return w;
    const quint32 d = ReadUInt32();
    if (d != 0xFFFFFFFFu)
        return d;
    return ReadUInt64();
}

QStringList BinaryArchive::ReadStringArray(quint64 maxCount, quint64 maxLength) {
    const quint64 count = ReadCount();
    // Every string takes at least one byte, so a count above the bytes left cannot be right.
    if (count > static_cast<quint64>(Remaining()))
        throw ArchiveException("string array longer than the archive");
    // Even an empty string costs a list entry, many times its one byte: the maximum bounds that.
    if (count > maxCount)
        throw ArchiveException(QStringLiteral("string array of %1 elements, more than %2")
                                   .arg(count)
                                   .arg(maxCount)
                                   .toStdString());
    QStringList list;
    // A count over either limit has thrown by now, before any memory is reserved for it.
    list.reserve(static_cast<qsizetype>(count));
    for (quint64 i = 0; i < count; ++i)
        list.append(ReadString(maxLength));
    return list;
}
