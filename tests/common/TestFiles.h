#pragma once
// Small file helpers for the data tests: write a fixture, read a result back line by line.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

inline void WriteFixture(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write fixture %s", qPrintable(path));
    f.write(bytes);
}

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file's lines as written (CR LF ends), without the final line end.
inline QStringList ReadLines(const QString& path) {
    QString text = QString::fromUtf8(ReadBytes(path));
    if (text.endsWith("\r\n"))
        text.chop(2);
    return text.isEmpty() ? QStringList() : text.split("\r\n");
}
