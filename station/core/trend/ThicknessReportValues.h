#pragma once
// What a thickness report (ThicknessAnalysis::ThicknessFile) holds for a trend: the excess
// thickness (measured minus nominal, inches) of every group and every point that had data.
//
// Group excesses are recomputed from the report's average and nominal thickness, as the report
// prints the group's own excess to three decimals only. Rows without data (an empty thickness,
// "NO THICKNESS DATA!", no points) are left out. A report is damaged when it has neither section
// header, when a row of a section is shorter than the section's rows, or when a cell that must be
// a number is not: Read then fails with the line that shows it, and nothing of the file is kept.

#include <QString>
#include <QStringView>
#include <vector>

struct NamedExcess {
    QString name;
    double excess = 0.0;
};

struct ThicknessReportValues {
    std::vector<NamedExcess> groups;
    std::vector<NamedExcess> points;

    // False with `error` ("line N: ...", or why the file could not be read).
    static bool Read(const QString& path, ThicknessReportValues& values, QString& error);
    static bool Parse(QStringView text, ThicknessReportValues& values, QString& error);
};
