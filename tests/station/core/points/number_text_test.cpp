/*
 * Pins how text cells become numbers and how a line splits into cells. Two tables fix by hand what
 * the leading-number readers accept, refuse and return. The other tests compare two routes to one
 * result: the same characters are given once as Latin-1 bytes and once as UTF-16 text, and
 * acceptance and value must agree. Hand-picked cells and seeded random ones feed the number
 * comparison, and random lines feed the splitting one, so a change to either route alone shows up
 * as a difference.
 */
#include "points/NumberText.h"
#include "points/RowReader.h"
#include "zel/ZelGeometry.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <span>
#include <vector>

// The reader takes the longest number at the start of the cell and ignores what follows. Leading
// blanks are skipped, and an exponent without digits is dropped with its sign, so "2e+x" gives 2.
// The words nan and inf are refused although they name doubles, and so is 1e999, which no finite
// double holds.
TEST(NumberText, LeadingDoubleTable) {
    struct Case {
        const char* cell;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},      {"  -2", true, -2.0},
        {"+3.25", true, 3.25},   {"1.5in", true, 1.5},
        {".5", true, 0.5},       {"7.", true, 7.0},
        {"1e3", true, 1000.0},   {"2e", true, 2.0},
        {"2e+x", true, 2.0},     {"-1.5E-2mm", true, -0.015},
        {"", false, 0},          {"abc", false, 0},
        {"-", false, 0},         {".", false, 0},
        {"nan", false, 0},       {"inf", false, 0},
        {"-Infinity", false, 0}, {"1e999", false, 0},
        {"x1", false, 0},
    };
    for (const Case& c : cases) {
        // No cell in the table yields -99, so finding it afterwards proves that a refusal wrote
        // nothing.
        double v = -99.0;
        EXPECT_EQ(ReadLeadingDouble(QString::fromLatin1(c.cell), v), c.ok) << c.cell;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.cell;
        } else {
            EXPECT_EQ(v, -99.0) << c.cell << " must leave the value alone";
        }
    }
}

// Reading stops at the first character that is not a digit, so "1.9" gives 1 without rounding. The
// range is judged by value and not by length: 42 behind 27 zeros is accepted, while 2147483648,
// one past the largest int, is refused.
TEST(NumberText, LeadingIntTable) {
    struct Case {
        const char* cell;
        bool ok;
        int value;
    } cases[] = {{"1", true, 1},
                 {" 12x", true, 12},
                 {"-3", true, -3},
                 {"1.9", true, 1},
                 {"+5", true, 5},
                 {"-0", true, 0},
                 {"00000000000000000000000000042", true, 42},
                 {"2147483647", true, 2147483647},
                 {"-2147483648", true, -2147483647 - 1},
                 {"2147483648", false, 0},
                 {"-2147483649", false, 0},
                 {"+-1", false, 0},
                 {"ab", false, 0},
                 {"", false, 0},
                 {"99999999999", false, 0},
                 {"99999999999999999999999999999999", false, 0}};
    for (const Case& c : cases) {
        int v = -99;
        EXPECT_EQ(ReadLeadingInt(QString::fromLatin1(c.cell), v), c.ok) << c.cell;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.cell;
        }
    }
}

namespace {

// Cells a reader meets, tricky ones first, then random ones from the characters numbers are made
// of and a few they are not.
std::vector<QByteArray> Cells() {
    std::vector<QByteArray> cells = {"",
                                     " ",
                                     "1",
                                     "+1",
                                     "-1",
                                     "+-1",
                                     "-+1",
                                     "++1",
                                     "+.5",
                                     "-.5",
                                     ".",
                                     "+.",
                                     "-",
                                     "5.",
                                     "5.e3",
                                     ".e5",
                                     "1e",
                                     "1e+",
                                     "1e-5x",
                                     "1E400",
                                     "1e-400",
                                     "-0",
                                     "+0",
                                     "0x1A",
                                     "inf",
                                     "-inf",
                                     "+inf",
                                     "nan",
                                     "-nan",
                                     "Infinity",
                                     " \t 2.5",
                                     "\t-3",
                                     "007",
                                     "1,5",
                                     "1.5.5",
                                     "  +  1",
                                     QByteArray(63, '1'),
                                     QByteArray(64, '1'),
                                     "0." + QByteArray(62, '0') + "1",
                                     "1e0000000000000005"};
    // The fixed seed repeats the same cells on each run with one standard library. The standard
    // leaves the distribution's algorithm open, so another library may draw others.
    std::mt19937 random(20240607);
    const char alphabet[] = "0123456789+-.eE \t\r\v\fixn";
    // The bounds are inclusive and sizeof counts the terminating NUL, hence the minus 2: 23
    // characters give a size of 24 and a last index of 22.
    std::uniform_int_distribution<int> length(0, 70), pick(0, int(sizeof alphabet) - 2);
    for (int i = 0; i < 20000; ++i) {
        QByteArray cell;
        for (int n = length(random); n > 0; --n)
            cell += alphabet[pick(random)];
        cells.push_back(cell);
    }
    return cells;
}

// Seventeen significant digits tell any two different finite doubles apart. The sign bit is
// spelled out because -0.0 == 0.0, so a plain comparison would let a lost minus sign pass.
std::string Bits(double v) {
    return QByteArray::number(v, 'g', 17).toStdString() + (std::signbit(v) ? " (negative)" : "");
}

} // namespace

// A cell read from a plain ASCII file's bytes reads as the same cell read as text: the same
// number to the last bit, or the same refusal, so the readers' fast way changes no result.
TEST(NumberText, ACellOfBytesReadsAsTheSameCellOfText) {
    for (const QByteArray& cell : Cells()) {
        const QLatin1StringView bytes(cell);
        const QString text = QString::fromLatin1(cell);
        // Both start from the same value, so the comparison below also holds for refused cells:
        // neither route may write something the other does not.
        double fromBytes = -99.0, fromText = -99.0;
        ASSERT_EQ(ReadLeadingDouble(bytes, fromBytes), ReadLeadingDouble(text, fromText))
            << cell.toStdString();
        ASSERT_EQ(Bits(fromBytes), Bits(fromText)) << cell.toStdString();
        int intBytes = -99, intText = -99;
        ASSERT_EQ(ReadLeadingInt(bytes, intBytes), ReadLeadingInt(text, intText)) << cell.toStdString();
        ASSERT_EQ(intBytes, intText) << cell.toStdString();
        // A coordinate takes the whole cell but its blanks.
        const QLatin1StringView byteCells[] = {bytes, QLatin1StringView("2"), bytes};
        // The cell stands first and last around a valid "2", so a refusal can come from either end
        // of the triple.
        const QStringView textCells[] = {text, u"2", text};
        // Equal starting values make x comparable after a refusal too.
        Vector vb(-9, -9, -9), vt(-9, -9, -9);
        ASSERT_EQ(vb.SetFromStrings(std::span<const QLatin1StringView>(byteCells), 0),
                  vt.SetFromStrings(std::span<const QStringView>(textCells), 0))
            << cell.toStdString();
        ASSERT_EQ(Bits(vb.x), Bits(vt.x)) << cell.toStdString();
    }
}

// A line of bytes splits into the cells the CSV splitter finds in its text; a line with a quote
// is left to the CSV splitter.
TEST(NumberText, ALineOfBytesSplitsAsTheCsvSplitterSplitsIt) {
    // Two of the seven characters are commas, which makes empty cells, also at the ends of a line,
    // frequent. No quote is among them, so Split has to accept each line.
    std::mt19937 random(11);
    const char alphabet[] = "ab1.,, ";
    std::uniform_int_distribution<int> length(0, 40), pick(0, int(sizeof alphabet) - 2);
    // Both splitters are reused for all the lines, so cells left over from a longer line would
    // show up in the count or text of a shorter one.
    AsciiCells cells;
    CsvFieldSplitter splitter;
    for (int i = 0; i < 2000; ++i) {
        QByteArray line;
        for (int n = length(random); n > 0; --n)
            line += alphabet[pick(random)];
        const QString text = QString::fromLatin1(line);
        ASSERT_TRUE(cells.Split(QLatin1StringView(line)));
        ASSERT_EQ(cells.Count(), splitter.Split(text)) << line.toStdString();
        for (int c = 0; c < cells.Count(); ++c)
            ASSERT_EQ(QString(cells[c]), splitter[c].toString()) << line.toStdString();
    }
    // The quote is the first, the third and the eighth byte in turn, so it has to be noticed
    // wherever it stands.
    for (const char* quoted : {"\"", "a,\"b,c\",d", "0123456\"89,x"})
        EXPECT_FALSE(cells.Split(QLatin1StringView(quoted))) << quoted;
}
