#pragma once
// The text of a PDF as a reader extracts it, by poppler's pdftotext (poppler-utils, listed in
// scripts/packages.txt) in its layout mode: each line of the page as one line of text, its cells
// apart by blanks. What the PDF says is checked from this, not from how the writer drew it.

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <gtest/gtest.h>

// The text of `pdf`, pages apart by form feeds; empty (with a test failure) when pdftotext is
// missing or cannot read the file.
inline QString PdfText(const QString& pdf) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (program.isEmpty()) {
        ADD_FAILURE() << "pdftotext is not installed (Debian package poppler-utils, scripts/packages.txt)";
        return {};
    }
    QProcess run;
    run.start(program, {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                        QStringLiteral("-")});
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << pdf.toStdString() << ": "
                      << run.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(run.readAllStandardOutput());
}

// `text` with every run of blanks made one blank and each line trimmed, so that a cell's place on
// its line does not matter.
inline QString SimplifiedLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines << line.simplified();
    return lines.join(QLatin1Char('\n'));
}
