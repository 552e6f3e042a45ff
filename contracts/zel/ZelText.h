#pragma once
// Text of the utility library: line containers for text files, CSV rows (RFC 4180), names,
// wildcards, time texts, and the folder and atomic-save helpers.
//
// Files are read as UTF-8 unless they start with a UTF-8 or UTF-16 byte-order mark; a file that is
// not valid UTF-8 and has no mark was written in an 8-bit Windows program and is read in code page
// 1252. Both CR LF and LF end a line. New files are written as UTF-8 without a mark, lines ending in
// CR LF; a file that was read is written back in its own encoding.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// How a text file stores its characters.
struct TextEncoding {
    enum class Kind { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Windows1252 };
    Kind kind = Kind::Utf8;
    bool byteOrderMark = false;
    bool operator==(const TextEncoding&) const = default;
};

// The characters of a file's bytes: by its byte-order mark; else UTF-8 when the bytes are valid
// UTF-8; else code page 1252 (every byte has a character, so nothing is lost and EncodeText gives
// the same bytes back). `encoding`, when given, receives what was found.
QString DecodeText(const QByteArray& bytes, TextEncoding* encoding = nullptr);
// The bytes of `text` in `encoding`, with its mark when it has one. Text that code page 1252 cannot
// hold is written as UTF-8 instead, so nothing is lost.
QByteArray EncodeText(const QString& text, const TextEncoding& encoding);

// The most a text file reader takes unless it is given a limit of its own: more than any file the
// station writes or reads holds, so that only a file that is not one of them (a device, a pipe, an
// endless file, a file put in the wrong place) meets it.
inline constexpr qint64 kTextFileMaxBytes = 200'000'000;

// What became of reading a file whole within a byte limit. A regular file larger than the limit is
// refused before anything is read (its size from the file system); any other file (a device, a
// pipe) is read up to the limit and refused when more follows, so that an endless input ends.
struct BoundedRead {
    enum class Result { Read, Unreadable, TooLarge, Stopped };
    Result result = Result::Unreadable;
    bool regular = false; // a regular file: the file system gave its size
    qint64 size = 0;      // the bytes read; TooLarge: a regular file's size, else the bytes read
    QString error;        // Unreadable: the system's reason
    bool Ok() const { return result == Result::Read; }
};
// Told after each piece is read: the piece, the bytes read so far and the file's size (-1 when it
// is not a regular file). False stops the read (Stopped).
using ReadObserver = std::function<bool(QByteArrayView piece, qint64 read, qint64 size)>;
// The file's bytes in `bytes` (empty unless Read).
BoundedRead ReadFileWithin(const QString& path, qint64 limit, QByteArray& bytes,
                           const ReadObserver& observer = {});
// The line feeds in `bytes` (each ends a line, in every encoding but UTF-16 and UTF-32).
qsizetype CountLineFeeds(QByteArrayView bytes);
// The same reading with each piece handed to `observer` only (a hash, a count), never kept whole.
BoundedRead ReadFilePieces(const QString& path, qint64 limit, const ReadObserver& observer);
// "1,234,567": a count with its thousands grouped, as messages give sizes.
QString GroupedCount(qint64 count);
// "200 MB" (of 1,000,000 bytes), "16 MiB" or "1,500 bytes": a byte limit as a message names it.
QString ByteLimitText(qint64 limit);
// What a message says of a file refused for its size: "300,000,000 bytes, beyond the limit of
// 200 MB", or for a file that is not regular "more than 200,000,000 bytes, beyond the limit of
// 200 MB". `limitText` names the limit instead of ByteLimitText when given.
QString SizeBeyondLimitText(const BoundedRead& read, qint64 limit, const QString& limitText = {});
// "The file <path> is too large: <SizeBeyondLimitText>."
QString FileTooLargeText(const QString& path, const BoundedRead& read, qint64 limit);

// The lines of a text one at a time, as TextFileContainer reads them in its Physical mode: every
// LF ends a line and a CR just before it is dropped, as is a CR that ends the text; a last line
// without a line end counts; an empty text has none. The views point into `text`, which must
// outlive them.
class PhysicalLineReader {
public:
    explicit PhysicalLineReader(QStringView text) : text(text) {}
    bool Next(QStringView& line); // false at the end

private:
    QStringView text;
    qsizetype at = 0;
};

class BoundedFile;

// The lines of a text file one at a time, as TextFileContainer::LoadFromFile reads them in its
// Physical mode, read within a byte limit as ReadFileWithin reads a file. The file is read a piece
// at a time as its lines are asked for: while every byte so far is plain ASCII (the usual data
// file) a line is handed out as its bytes, never decoded; from the first piece with any other byte
// on, the rest is read whole and decoded as the whole file would be. A line stays valid until the
// next call.
class TextFileLineReader {
public:
    TextFileLineReader();
    ~TextFileLineReader();
    TextFileLineReader(const TextFileLineReader&) = delete;
    TextFileLineReader& operator=(const TextFileLineReader&) = delete;

    // False if the file cannot be opened or is a regular file beyond `limit`; a file that goes on
    // past the limit, fails later or is stopped by `observer` (told of every piece read) ends its
    // lines early instead. Read() says which.
    bool Open(const QString& path, qint64 limit = kTextFileMaxBytes, const ReadObserver& observer = {});
    // Read while the lines come and after the last; else why the reading ended.
    const BoundedRead& Read() const;
    // FileTooLargeText when the file was refused for its size; else empty.
    QString Refusal(const QString& path) const;

    // One physical line: its bytes while the file has been plain ASCII so far, else its text.
    struct Line {
        bool ascii = true;
        QLatin1StringView bytes;
        QStringView text;
    };
    bool Next(Line& line);        // false at the end, or when the reading ended early
    bool Next(QStringView& line); // the same line as text (an ASCII line widened)
    // Takes the lines not yet taken without handing them out; how many.
    qsizetype SkipRest();

private:
    bool Fill();          // more bytes after the unfinished line; false when the reading ended early
    bool ReadRestWhole(); // the rest read and decoded; false when the reading ended early
    bool NextText(Line& line);

    std::unique_ptr<BoundedFile> file;
    ReadObserver observer;
    QByteArray buffer;
    qsizetype begin = 0, end = 0; // the bytes not yet handed out
    bool atEnd = false;
    bool handedOut = false; // a line has been handed out
    bool ascii = true;
    QString text; // the decoded rest, once a byte beyond ASCII came
    qsizetype at = 0;
    std::vector<QChar> widened;
};

// Splits CSV records into fields exactly as StringHelper::GetCSVItems does, without a string per
// field: an unquoted field is a view into the record, a field that had quotes a view into the
// splitter's own buffer (quotes removed, doubled quotes made single). The views stay valid until
// the next Split and while the record's text lives. A splitter used for many records allocates
// nothing once its buffers have grown to the longest record.
class CsvFieldSplitter {
public:
    int Split(QStringView record); // the field count; an empty record is one empty field
    int Count() const { return static_cast<int>(fields.size()); }
    QStringView operator[](int i) const { return fields[i]; }
    std::span<const QStringView> Fields() const { return fields; }

private:
    std::vector<QStringView> fields;
    std::vector<QChar> unquoted;
};

class TextFileContainer {
public:
    enum class LineMode {
        Physical,  // every line end ends a line
        CsvRecords // a line end inside a quoted CSV field belongs to the field
    };

    TextFileContainer() = default;
    explicit TextFileContainer(QStringList lines) : lines(std::move(lines)) {}

    // False if unreadable or larger than `limit` (ReadFileWithin).
    bool LoadFromFile(const QString& path, LineMode mode = LineMode::Physical,
                      qint64 limit = kTextFileMaxBytes);
    // FileTooLargeText when the last LoadFromFile refused the file for its size; else empty.
    const QString& Refusal() const { return refusal; }
    bool GetNextLine(QString& line); // false at the end
    void SeekToBegin() { cursor = 0; }
    void AddLine(const QString& line) { lines.append(line); }
    void RemoveAll() {
        lines.clear();
        cursor = 0;
    }
    int GetLineCount() const { return static_cast<int>(lines.size()); }
    const QStringList& Lines() const { return lines; }
    // The encoding of the file last loaded (UTF-8 without a mark for a new container); SaveToFile
    // writes in it.
    const TextEncoding& Encoding() const { return encoding; }

    // Writes every line, the whole file or nothing (atomic replace). With `append` true the
    // lines are added at the end of an existing file instead (not atomic, no byte-order mark; for
    // logs). False on failure.
    bool SaveToFile(const QString& path, bool append = false) const;
    bool AppendToFile(const QString& path) const { return SaveToFile(path, true); }

private:
    QStringList lines;
    int cursor = 0;
    TextEncoding encoding;
    QString refusal;
};

namespace StringHelper {
// Splits one CSV record into its fields (RFC 4180: a quoted field may hold commas, doubled quotes
// and line breaks). A quote opens a quoted field only as the field's first character; anywhere
// else it is a plain character (an inch mark: `Bar 12" long,12.0,3` is three fields). Returns the
// field count; an empty line is one empty field.
int GetCSVItems(const QString& line, QStringList& items);
// Joins fields into one record, quoting a field that holds a comma, a quote, a line break or
// leading/trailing blanks. GetCSVItems(SetCSVItemsIntoRow(x)) == x for every list of one or more fields.
QString SetCSVItemsIntoRow(const QStringList& items);
// Appends one field to `row` as SetCSVItemsIntoRow writes it (the comma before it is the caller's).
void AppendCSVItem(QString& row, QStringView item);
// True when SetCSVItemsIntoRow puts the field in quotes.
bool CsvFieldNeedsQuotes(QStringView item);
// Splits a whole text into CSV records (line ends inside quoted fields kept).
QStringList SplitCsvRecords(const QString& text);
// One record of a text and the line end that closed it: "\r\n", "\n", or empty for a last record
// without one. Record texts and line ends joined in order give the text back exactly.
struct CsvRecord {
    QString text;
    QString lineEnd;
};
QList<CsvRecord> SplitCsvRecordsWithLineEnds(const QString& text);

QString ArrayToMultiLineString(const QStringList& lines, const QString& separator = QStringLiteral("\r\n"));
// Appends a '/' unless the text already ends in one (or is empty).
void EnsureTrailingBS(QString& folder);
bool IsBlank(const QString& text); // empty or white space only
// Drops the characters no file name may hold on Windows or Linux: <>:"/\|?* and control characters.
QString PurifyPathname(const QString& name);
// Removes every character of `set` from `text`; returns how many were removed.
int RemoveCharacters(QString& text, const QString& set);
// `*` any run of characters, `?` one character; every other character matches itself.
// With `ignoreCase` letters compare without case; with `trimBlanks` leading and trailing blanks
// of both texts are ignored.
bool WildCardTest(const QString& pattern, const QString& text, bool ignoreCase = true,
                  bool trimBlanks = false);
// Non-zero when the two names are equal, ignoring letter case and surrounding blanks.
int NameCompare(const QString& a, const QString& b);
int NameCompare(QStringView a, QStringView b);

QString GetStringFromCTime(const QDateTime& time); // "yyyy-MM-dd HH:mm:ss", local time
// GetStringFromCTime's text written into `out` (kCTimeTextLength characters) without the heap.
// False, and nothing written, for an invalid time or a year outside 1 to 9999, which only
// GetStringFromCTime writes.
inline constexpr int kCTimeTextLength = 19;
bool WriteStringFromCTime(const QDateTime& time, char* out);
QString GetFilenameCompatibleDateAndTime(
    const QDateTime& time = QDateTime::currentDateTime()); // "yyyy-MM-dd_HH-mm-ss"
QString GetTimeIntervalString(double seconds);             // "H:MM:SS", negative counts as 0

// "a/b/c.csv" gives folder "a/b/" and file "c.csv"; false when the path has no file name.
bool ExtractDirectoryAndFilenameFromPath(const QString& path, QString& folder, QString& file);
// "a/b/c.csv" gives "c" (no folder, no last extension).
QString ExtractBasenameFromPath(const QString& path);
} // namespace StringHelper

// File names (not paths) in the folder of `wildcardPath` that match its last part, sorted by name.
// Only `*` and `?` are wildcards and letter case is ignored, so "[x]" matches the name "[x]".
QStringList GetFilesInDirectory(const QString& wildcardPath);
// Creates the folder and its parents; true when it exists afterwards.
bool EnsureDirectoryExists(const QString& folder);
// Replaces `path` with `bytes` whole or not at all (temporary file, flush, rename, folder sync).
bool SaveFileAtomically(const QString& path, const QByteArray& bytes);
// Reads a text file as DecodeText does; false if unreadable or larger than `limit`
// (ReadFileWithin), when `refusal` (if given) gets FileTooLargeText.
bool ReadTextFile(const QString& path, QString& text, TextEncoding* encoding = nullptr,
                  QString* refusal = nullptr, qint64 limit = kTextFileMaxBytes);
