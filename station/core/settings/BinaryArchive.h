#pragma once
// The binary archive form of the settings file body, as the class library wrote it:
// little-endian integers and IEEE-754 doubles;
// a string as 0xFF, the Unicode tag 0xFFFE, then its length in UTF-16 units (one byte below
//   0xFF; else 0xFF and 16 bits below 0xFFFE; else 0xFFFF and 32 bits), then the UTF-16LE units;
//   a reader also takes an untagged length, which means single-byte characters;
// a string array as its count (16 bits below 0xFFFF, else 0xFFFF and 32 bits), then each string.
//
// Reading never trusts a length or a count: one that needs more bytes than are left, or that is
// above the caller's maximum, throws ArchiveException before anything is allocated. A string costs
// at most twice its bytes, and the maximum bounds what a list of tiny strings can cost, so a
// hostile file costs no more memory than a small multiple of its size.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

class ArchiveException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BinaryArchive;

// An object that stores itself into an archive and loads itself from one (the direction is the
// archive's); loading throws ArchiveException on a body it cannot take.
class Serializable {
public:
    virtual ~Serializable() = default;
    virtual void Serialize(BinaryArchive& ar) = 0;
    bool operator==(const Serializable&) const = default; // no state of its own

protected:
    Serializable() = default;
    Serializable(const Serializable&) = default;
    Serializable& operator=(const Serializable&) = default;
};

class BinaryArchive {
public:
    // An empty archive to store into.
    BinaryArchive() = default;
    // An archive that loads from `image`.
    explicit BinaryArchive(const QByteArray& image) : bytes(image), storing(false) {}

    bool IsStoring() const { return storing; }
    bool IsLoading() const { return !storing; }
    const QByteArray& Image() const { return bytes; }
    qsizetype Remaining() const { return bytes.size() - position; }

    void WriteByte(quint8 v);
    void WriteUInt16(quint16 v);
    void WriteInt32(qint32 v);
    void WriteUInt32(quint32 v);
    void WriteDouble(double v);
    void WriteString(const QString& s);
    void WriteStringArray(const QStringList& list);

    // No file of this program holds longer texts or longer lists than these.
    static constexpr quint64 kMaxStringLength = 1u << 20;
    static constexpr quint64 kMaxStringArrayCount = 1u << 20;

    // Each throws ArchiveException when the bytes run out or a length cannot be right.
    quint8 ReadByte();
    quint16 ReadUInt16();
    qint32 ReadInt32();
    quint32 ReadUInt32();
    quint64 ReadUInt64();
    double ReadDouble();
    QString ReadString(quint64 maxLength = kMaxStringLength);
    QStringList ReadStringArray(quint64 maxCount = kMaxStringArrayCount,
                                quint64 maxLength = kMaxStringLength);
    void Skip(qsizetype count);

private:
    void WriteRaw(const void* data, qsizetype size);
    const char* Take(qsizetype size); // throws when fewer than `size` bytes are left
    quint64 ReadStringLength(int& charSize);
    quint64 ReadCount();

    QByteArray bytes;
    qsizetype position = 0;
    bool storing = true;
};
