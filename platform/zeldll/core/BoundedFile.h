#pragma once
// A file read a piece at a time within a byte limit, by ReadFileWithin's rules: a regular file
// larger than the limit is refused at Open, any other file once more than the limit has come.

#include "ZelText.h"

class BoundedFile {
public:
    BoundedFile() = default;
    ~BoundedFile();
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    // False, with Outcome() saying why, when the file cannot be read or is a regular file beyond
    // `limit`. `observer` (may be null, must outlive the reading) is told of every piece.
    bool Open(const QString& path, qint64 limit, const ReadObserver* observer);
    // Up to `room` bytes into `into`: how many (0 at the end of the file, when Outcome() is Read),
    // or -1 when reading ends otherwise (beyond the limit, an error, the observer), which
    // Outcome() says. The file is closed at its end.
    qint64 Read(char* into, qint64 room);
    // A regular file's size; -1 for any other.
    qint64 Size() const { return size; }
    qint64 Limit() const { return limit; }
    const BoundedRead& Outcome() const { return outcome; }

private:
    qint64 Fail(BoundedRead::Result result);
    void Close();

    int fd = -1;
    qint64 limit = 0;
    qint64 size = -1;
    qint64 total = 0;
    const ReadObserver* observer = nullptr;
    BoundedRead outcome;
};
