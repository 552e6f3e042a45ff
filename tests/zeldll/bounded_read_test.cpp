#include "FeedingFifo.h"
#include "ZelText.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr qint64 kLimit = 1000;

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// One input a reader is handed: made afresh for every reader (a pipe is read once).
struct Input {
    const char* what;
    // Makes the input in `dir` and returns its path; `keep` holds what must live while it is read.
    std::function<QString(const QTemporaryDir& dir, std::unique_ptr<FeedingFifo>& keep)> make;
    BoundedRead::Result result;
    bool regular;
    QString sizeText; // what a refusal says of its size, and of the limit
};

QString MakeRegular(const QTemporaryDir& dir, qint64 size) {
    const QString path = dir.filePath(QStringLiteral("regular.txt"));
    Write(path, QByteArray(size, 'x'));
    return path;
}

QString MakeFifo(const QTemporaryDir& dir, std::unique_ptr<FeedingFifo>& keep, bool endless) {
    keep =
        std::make_unique<FeedingFifo>(dir.filePath(QStringLiteral("fifo")), QByteArray("row,1,2\n"), endless);
    return keep->Made() ? keep->Path() : QString();
}

const Input kInputs[] = {
    {"a regular file beyond the limit", [](auto& d, auto&) { return MakeRegular(d, kLimit + 1); },
     BoundedRead::Result::TooLarge, true, "1,001 bytes, beyond the limit of 1,000 bytes"},
    {"a regular file of the limit", [](auto& d, auto&) { return MakeRegular(d, kLimit); },
     BoundedRead::Result::Read, true, ""},
    {"a pipe that never ends", [](auto& d, auto& keep) { return MakeFifo(d, keep, true); },
     BoundedRead::Result::TooLarge, false, "more than 1,000 bytes, beyond the limit of 1,000 bytes"},
    {"a pipe that ends", [](auto& d, auto& keep) { return MakeFifo(d, keep, false); },
     BoundedRead::Result::Read, false, ""},
    {"a device without end", [](auto&, auto&) { return QStringLiteral("/dev/zero"); },
     BoundedRead::Result::TooLarge, false, "more than 1,000 bytes, beyond the limit of 1,000 bytes"},
};

// Every reader of a text file stops at its limit and names the size and the limit; within it,
// every input reads whole, a pipe included.
TEST(BoundedRead, EveryTextFileReaderStopsAtItsLimitAndNamesIt) {
    for (const Input& input : kInputs) {
        SCOPED_TRACE(input.what);
        const auto refusal = [&](const QString& path) {
            return input.result == BoundedRead::Result::TooLarge
                       ? QStringLiteral("The file %1 is too large: %2.").arg(path, input.sizeText)
                       : QString();
        };
        {
            QTemporaryDir dir;
            std::unique_ptr<FeedingFifo> keep;
            const QString path = input.make(dir, keep);
            ASSERT_FALSE(path.isEmpty());
            QByteArray bytes;
            const BoundedRead read = ReadFileWithin(path, kLimit, bytes);
            EXPECT_EQ(read.result, input.result);
            EXPECT_EQ(read.regular, input.regular);
            if (read.Ok()) {
                EXPECT_EQ(bytes.size(), read.size);
            } else {
                EXPECT_EQ(FileTooLargeText(path, read, kLimit), refusal(path));
                EXPECT_TRUE(bytes.isEmpty());
            }
        }
        {
            QTemporaryDir dir;
            std::unique_ptr<FeedingFifo> keep;
            const QString path = input.make(dir, keep);
            QString text, why;
            EXPECT_EQ(ReadTextFile(path, text, nullptr, &why, kLimit),
                      input.result == BoundedRead::Result::Read);
            EXPECT_EQ(why, refusal(path));
        }
        {
            QTemporaryDir dir;
            std::unique_ptr<FeedingFifo> keep;
            const QString path = input.make(dir, keep);
            TextFileContainer file;
            EXPECT_EQ(file.LoadFromFile(path, TextFileContainer::LineMode::Physical, kLimit),
                      input.result == BoundedRead::Result::Read);
            EXPECT_EQ(file.Refusal(), refusal(path));
        }
        {
            QTemporaryDir dir;
            std::unique_ptr<FeedingFifo> keep;
            const QString path = input.make(dir, keep);
            TextFileLineReader lines;
            if (lines.Open(path, kLimit))
                lines.SkipRest();
            EXPECT_EQ(lines.Read().result, input.result);
            EXPECT_EQ(lines.Refusal(path), refusal(path));
        }
    }
}

// The line reader takes a file a piece at a time, and a pipe's pieces are as short as its writes
// come: lines that run across pieces, and a byte beyond ASCII after lines already handed out, read
// as the whole file decodes them (UTF-8 when it is, else code page 1252, a mark inside the file
// being a character).
TEST(BoundedRead, LinesAcrossPiecesReadAsTheWholeFileDecodesThem) {
    QByteArray ascii;
    for (int i = 0; ascii.size() < 200'000; ++i)
        ascii += QByteArray::number(i) + (i % 3 ? ",1.5,2.25\r\n" : ",x\n");
    const struct {
        const char* what;
        QByteArray tail;
    } cases[] = {
        {"plain ASCII", "last line without an end"},
        {"UTF-8 after ASCII lines", "45\xC2\xB0\r\nafter\r\n"},
        {"code page 1252 after ASCII lines", "45\xB0\r\nafter\r\n"},
        {"a mark inside the file", "\xEF\xBB\xBFmarked\r\n"},
        {"a line end at the very end", "x\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString regular = dir.filePath("whole.txt");
        Write(regular, ascii + c.tail);
        TextFileContainer whole;
        ASSERT_TRUE(whole.LoadFromFile(regular));

        // A pipe hands its bytes over at most its buffer (64 KiB) at a time, and the last line
        // comes as a piece of its own, after every line before it was handed out.
        FeedingFifo fifo(dir.filePath("fifo"), {ascii, c.tail});
        ASSERT_TRUE(fifo.Made());
        TextFileLineReader lines;
        ASSERT_TRUE(lines.Open(fifo.Path()));
        QStringList read;
        QStringView line;
        while (lines.Next(line))
            read << line.toString();
        EXPECT_TRUE(lines.Read().Ok());
        EXPECT_EQ(read, whole.Lines());
    }
}

} // namespace
