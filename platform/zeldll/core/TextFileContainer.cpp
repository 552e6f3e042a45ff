#include "ZelText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <fcntl.h>
#include <unistd.h>

bool ReadTextFile(const QString& path, QString& text, TextEncoding* encoding) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        return false;
    text = DecodeText(bytes, encoding);
    return true;
}

namespace {
void SyncFolderOf(const QString& path) {
    // The rename is only durable once the folder entry is on disk.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QStringList SplitPhysicalLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            qsizetype end = i;
            if (end > start && text[end - 1] == u'\r')
                --end;
            lines.append(text.mid(start, end - start));
            start = i + 1;
        }
    }
    if (start < text.size()) {
        QString last = text.mid(start);
        if (last.endsWith(u'\r'))
            last.chop(1);
        lines.append(last);
    }
    return lines;
}
} // namespace

bool SaveFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    SyncFolderOf(path);
    return true;
}

bool TextFileContainer::LoadFromFile(const QString& path, LineMode mode) {
    QString text;
    TextEncoding found;
    if (!ReadTextFile(path, text, &found))
        return false;
    encoding = found;
    lines = mode == LineMode::CsvRecords ? StringHelper::SplitCsvRecords(text) : SplitPhysicalLines(text);
    cursor = 0;
    return true;
}

bool TextFileContainer::GetNextLine(QString& line) {
    if (cursor >= lines.size())
        return false;
    line = lines[cursor++];
    return true;
}

bool TextFileContainer::SaveToFile(const QString& path, bool append) const {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    if (!append)
        return SaveFileAtomically(path, EncodeText(text, encoding));
    TextEncoding continued = encoding;
    continued.byteOrderMark = false; // a mark belongs at the start of a file only
    const QByteArray bytes = EncodeText(text, continued);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return ok;
}
