#pragma once
// The settings file: the archive image of an object, scrambled byte by byte with a fixed
// repeating key of 394 bytes. Byte p of the image becomes (byte + K[p mod 394]) mod 256; the key
// position depends only on p, so chunking never changes the result.
//
// Save serialises first, then replaces the file whole or not at all (temporary file beside it,
// every write and the close checked, then the rename): a full disk, a lost share or a crash
// while saving leaves the previous file as it was.

#include <QByteArray>
#include <QString>

class Serializable;
struct BoundedRead;

class ArchiveCryptic {
public:
    static constexpr int kKeySize = 394;
    // No settings file comes near this; a larger one is refused unread, and a device or a pipe
    // is read no further.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
    // "<path> is too large for a settings file", for a device or a pipe with the limit it passed.
    static QString TooLargeText(const QString& path, const BoundedRead& read);

    // `object` is not owned and must outlive this.
    ArchiveCryptic(const QString& path, Serializable* object);
    virtual ~ArchiveCryptic() = default;

    // False when the object refuses to store itself or the file cannot be written.
    bool Save();
    // False when the file cannot be read or the object refused its body (the object may then
    // hold part of it: the caller decides what it falls back to).
    bool Load();
    // Why the last Save or Load failed.
    QString LastError() const { return error; }

    static const QByteArray& Key();
    static void Scramble(QByteArray& image);
    static void Unscramble(QByteArray& image);

private:
    QString path;
    Serializable* object;
    QString error;
};
