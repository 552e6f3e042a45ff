/*
 * Renders thickness reports from made-up point pairs and reads the PDFs back to check page counts,
 * a failed write and the wording of the tables. The tests build two matching point lists, run
 * computeThickness over them and hand the analysis to ThicknessPdf. Names and nominals are set
 * before that call, so that the analysis is made from finished lists. The result is judged by its
 * structure, through PdfPageCount, or by its extracted text, line by line.
 */
#include "PdfText.h"
#include "ResultsTestData.h"
#include "ThicknessPdf.h"
#include "results/ThicknessAnalysis.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What a PDF reader checks first: the header, the end marker, the cross-reference table, and
// the page tree's count against the page objects. -1 when it is not a PDF.
int PdfPageCount(const QByteArray& pdf) {
    // The newline before xref tells the table itself from the startxref keyword near the end,
    // which would match without it. Trimming lets a line break follow the end marker.
    if (!pdf.startsWith("%PDF-1.") || !pdf.trimmed().endsWith("%%EOF") || !pdf.contains("\nxref") ||
        !pdf.contains("trailer"))
        return -1;
    // Latin-1 turns each byte into one character, so compressed streams cannot upset the
    // conversion before the patterns run.
    const QString text = QString::fromLatin1(pdf);
    // The lookahead keeps the tree's /Type /Pages nodes out of the count of single pages.
    const int pages = int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"))));
    // The match may not cross a closing bracket, so a /Count from a later object is not taken for
    // the tree's own.
    const QRegularExpressionMatch count =
        QRegularExpression(QStringLiteral("/Type\\s*/Pages[^>]*/Count\\s+(\\d+)")).match(text);
    if (!count.hasMatch() || count.captured(1).toInt() != pages)
        return -1;
    return pages;
}

ThicknessReportIdentity Identity() {
    return {"QD-100", "S1", "T100", "Pre-Comp", "12-16-26", "Ann", "Shop floor rev C"};
}

// Groups have three points each, the first outPerGroup of them out of tolerance: {60, 3} gives 180
// points, all out.
struct PdfCase {
    int groups;
    int outPerGroup;
};

TEST(ThicknessPdf, OpensAsAPdfWithTheMapPageAndAsManyTablePagesAsTheRowsNeed) {
    // 2 groups and no point out: one page of tables. 60 groups of 3 points all out: 2 + 60 + 2 +
    // 180 = 244 table rows and two notes and the signature line, five pages of 50.
    const struct {
        PdfCase c;
        int pages;
    } cases[] = {{{2, 0}, 2}, {{60, 3}, 6}};
    for (const auto& row : cases) {
        ScanPointList iml, tool;
        for (int g = 0; g < row.c.groups; ++g)
            for (int p = 0; p < 3; ++p)
                AddPairs(iml, tool, {{"", p < row.c.outPerGroup ? 0.05 : 0.0}});
        // The pairs were added without names. Point 35 becomes G112, the last point of group G11,
        // under the same name in both lists.
        for (int i = 0; i < iml.GetSize(); ++i) {
            const QString name = QString("G%1%2").arg(i / 3).arg(i % 3);
            iml.GetAt(i)->name = tool.GetAt(i)->name = name;
            // Ten groups to a row, the points 1 apart, groups and rows 3 apart: point 35 lies at x
            // = 1 * 3 + 2 = 5 and y = 3. No two points share a place.
            iml.GetAt(i)->nominal = tool.GetAt(i)->nominal =
                Vector(i / 3 % 10 * 3.0 + i % 3, i / 30 * 3.0, 0);
        }
        ThicknessAnalysis a;
        a.computeThickness(iml, tool, kFilm);
        int pages = 0;
        const QByteArray pdf = ThicknessPdf::Render(a, Identity(), nullptr, &pages);
        // The count Render reports and the count found in its bytes are checked separately, so the
        // two cannot drift apart unnoticed.
        EXPECT_EQ(pages, row.pages) << row.c.groups;
        EXPECT_EQ(PdfPageCount(pdf), row.pages) << row.c.groups;
    }
}

TEST(ThicknessPdf, IsWrittenWholeOrNotAtAll) {
    ScanPointList iml, tool;
    AddPairs(iml, tool, {{"A11", 0.05}, {"A12", 0.0}});
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    QTemporaryDir dir;
    const QString path = dir.filePath("QUELT_QD-100_S1_THICKNESS0_12-16-26.pdf");
    ASSERT_TRUE(ThicknessPdf::Write(path, a, Identity()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(PdfPageCount(file.readAll()), 2);
    // The folder does not exist: the write has to report failure, and must not create the folder
    // on the way.
    EXPECT_FALSE(ThicknessPdf::Write(dir.filePath("missing/report.pdf"), a, Identity()));
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
}

// The points within tolerance are never listed one by one; past the limit the table says where
// they are: the thickness report the identity names. Up to the limit the PDF is as it always was.
TEST(ThicknessPdf, PastThePointLimitThePointTableNamesTheReportThatListsEveryPoint) {
    const int limit = ThicknessPdf::kPointTableLimit;
    const QString all =
        QString("The points within tolerance are not listed here: all %1 points, each with its "
                "thickness, are in")
            .arg(limit + 1);
    const struct {
        int points;
        QString reportFile;
        QStringList note; // empty: none
    } cases[] = {
        {limit, "QUELT_QD-100_S1_THICKNESS0_12-16-26.csv", {}},
        {limit + 1,
         "QUELT_QD-100_S1_THICKNESS0_12-16-26.csv",
         {all, "the thickness report QUELT_QD-100_S1_THICKNESS0_12-16-26.csv beside this PDF."}},
        {limit + 1, "", {all, "the thickness report beside this PDF."}},
    };
    QTemporaryDir dir;
    for (const auto& row : cases) {
        ScanPointList iml, tool;
        // Eleven points are 0.05 thick: P0007 alone among its ten, and the whole of P0020 to
        // P0029. Group P000 then averages 0.005 over nominal, within the upper limit of 0.020,
        // while P002 averages 0.05 and is out.
        for (int i = 0; i < row.points; ++i)
            AddPairs(iml, tool, {{"", i == 7 || (i >= 20 && i < 30) ? 0.05 : 0.0}});
        for (int i = 0; i < iml.GetSize(); ++i)
            iml.GetAt(i)->name = tool.GetAt(i)->name = QString("P%1").arg(i, 4, 10, QChar('0'));
        ThicknessAnalysis a;
        a.computeThickness(iml, tool, kFilm);
        ThicknessReportIdentity identity = Identity();
        identity.reportFile = row.reportFile;
        // Two cases have the same number of points, so the length of the report's name keeps their
        // files apart.
        const QString path =
            dir.filePath(QString("report %1 %2.pdf").arg(row.points).arg(row.reportFile.size()));
        ASSERT_TRUE(ThicknessPdf::Write(path, a, identity));
        const QString text = SimplifiedLines(PdfText(path));
        const QStringList lines = text.split('\n');
        const int title = int(lines.indexOf("Points out of tolerance or not decidable"));
        ASSERT_GE(title, 0) << text.toStdString();
        // Without a note the column headings follow the title directly; with one they move down by
        // its two lines. value() gives an empty string past the last line, so a cut-off table
        // fails the check instead of crashing.
        if (row.note.isEmpty()) {
            EXPECT_TRUE(lines.value(title + 1).startsWith("Point Thickness (in)")) << text.toStdString();
            EXPECT_FALSE(text.contains("not listed here")) << text.toStdString();
        } else {
            EXPECT_EQ(lines.value(title + 1), row.note[0]) << text.toStdString();
            EXPECT_EQ(lines.value(title + 2), row.note[1]) << text.toStdString();
            EXPECT_TRUE(lines.value(title + 3).startsWith("Point Thickness (in)")) << text.toStdString();
        }
        // The count compares whole lines. The thickness 0.300 is the nominal 0.250 plus the 0.050
        // excess, and the two "not known" columns come from a report written without any
        // uncertainty.
        EXPECT_EQ(lines.count("P0007 0.300 0.250 -0.010 to +0.020 0.0500 not known OUT> Thick not known"), 1)
            << "the point out of tolerance: " << text.toStdString();
        EXPECT_FALSE(text.contains("P0008 ")) << "a point within tolerance";
        // The groups' table likewise: past the limit it names the report and lists only the group
        // out of tolerance (P002, each of its points thick).
        const int groups = int(lines.indexOf("Groups"));
        ASSERT_GE(groups, 0) << text.toStdString();
        if (row.note.isEmpty()) {
            EXPECT_TRUE(lines.value(groups + 1).startsWith("Group Average (in)")) << text.toStdString();
            // The space after three digits matches group rows such as "P002 " and passes over
            // point rows such as "P0020 ". Groups from P100 on would not match, so this comparison
            // needs a point limit of at most 1000.
            EXPECT_EQ(lines.filter(QRegularExpression("^P0[0-9]{2} ")).size(), a.groups.GetSize());
        } else {
            EXPECT_EQ(lines.value(groups + 1),
                      QString("The groups within tolerance are not listed here: all %1 groups, each with "
                              "its average thickness, are in")
                          .arg(a.groups.GetSize()))
                << text.toStdString();
            EXPECT_EQ(lines.value(groups + 2), row.note[1]) << text.toStdString();
            EXPECT_TRUE(lines.value(groups + 3).startsWith("Group Average (in)")) << text.toStdString();
            // If P002 were absent, value(0) would give a list with one empty string, which differs
            // from the empty filter result, so the check still fails.
            EXPECT_EQ(lines.filter(QRegularExpression("^P0[0-9]{2} ")),
                      QStringList{lines.filter(QRegularExpression("^P002 ")).value(0)})
                << text.toStdString();
            EXPECT_EQ(lines.filter(QRegularExpression("^P002 ")).size(), 1) << text.toStdString();
        }
    }
}

} // namespace
