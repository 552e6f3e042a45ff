/*
 * Gives the harnesses scratch files and a check that ends the process. One temporary folder is
 * made when a path is first asked for and serves the whole run, and an input file is rewritten in
 * it under its name for the next input. Failing to make the folder or to write the input aborts
 * with a message.
 */
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {
const QTemporaryDir& Folder() {
    // Rewriting a file for every input is cheap in memory and would wear a disk.
    static const QTemporaryDir folder(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/quelt-fuzz-XXXXXX")
                                                                : QDir::tempPath() + "/quelt-fuzz-XXXXXX");
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder for the fuzzer's files\n");
        std::abort();
    }
    return folder;
}
} // namespace

QString FuzzScratchPath(const QString& fileName) {
    return Folder().filePath(fileName);
}

QString FuzzInputFile(const uint8_t* data, size_t size, const QString& fileName) {
    const QString path = FuzzScratchPath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) !=
            static_cast<qint64>(size)) {
        std::fprintf(stderr, "cannot write the fuzzer's input to %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

void FuzzRequire(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    // abort() runs no destructors, so the temporary folder and the last input file in it stay
    // behind.
    std::abort();
}
