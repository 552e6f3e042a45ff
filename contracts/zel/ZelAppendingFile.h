#pragma once
// A file kept open for appending, for a log written entry by entry: an entry costs one write(2)
// instead of an open, a write and a close, which on a network share are three round trips.
//
// Every Append goes straight to the descriptor (no buffer in the process), so a crash of the
// program loses nothing already appended. The file is opened at the first Append and after any
// failure; a failed Append closes it, so the next one opens the path afresh (a share that
// answers again gets a new descriptor, never the dead one).

#include <QByteArray>
#include <QString>
#include <sys/types.h>

class AppendingFile {
public:
    explicit AppendingFile(const QString& path);
    ~AppendingFile();
    AppendingFile(const AppendingFile&) = delete;
    AppendingFile& operator=(const AppendingFile&) = delete;

    // Appends all of `bytes` at the end (created when missing); false when the file could not be
    // opened or refused some of them, with the reason in LastError.
    bool Append(const QByteArray& bytes);
    // Whether the path still leads to the file held open: false once it was moved, deleted or
    // replaced, or its folder is gone (an unmounted share). One stat of the path.
    bool StillAtPath() const;
    // Closes the descriptor; false when the close reported an error (a share may report a lost
    // write only here).
    bool Close();

    bool IsOpen() const { return fd >= 0; }
    const QString& Path() const { return path; }
    const QString& LastError() const { return lastError; }

private:
    bool Open();

    QString path;
    QByteArray encodedPath;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    QString lastError;
};
