#include "revalue/BallInstall.h"

#include "points/LocPointList.h"
#include "zel/ZelNumbers.h"
#include "zel/ZelText.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct BallRow {
    QString name;
    Vector nominal;
    qsizetype start = 0; // of its line in the decoded text
    qsizetype length = 0;
};

QString NameKey(const QString& name) {
    return name.trimmed().toCaseFolded();
}

// The balls of a tool definition's text, each with the place of its line.
std::vector<BallRow> BallRows(const QString& text) {
    std::vector<BallRow> rows;
    PhysicalLineReader lines(text);
    CsvFieldSplitter cells;
    QStringView line;
    while (lines.Next(line)) {
        BallRow row;
        cells.Split(line);
        if (!ReadToolDefinitionRow(cells, row.name, row.nominal))
            continue;
        row.start = line.data() - text.data();
        row.length = line.size();
        rows.push_back(row);
    }
    return rows;
}

// Where each field of a CSV line starts, read as the station's splitter reads quotes: a quote
// opens a quoted field only as its first character, and a comma inside one separates nothing.
std::vector<qsizetype> FieldStarts(QStringView line) {
    std::vector<qsizetype> starts{0};
    bool quoted = false, atFieldStart = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < line.size() && line[i + 1] == u'"')
                    ++i;
                else
                    quoted = false;
            }
            continue;
        }
        if (c == u',') {
            starts.push_back(i + 1);
            atFieldStart = true;
            continue;
        }
        quoted = c == u'"' && atFieldStart;
        atFieldStart = false;
    }
    return starts;
}

bool IsDigit(QStringView s, qsizetype i) {
    return i < s.size() && s[i] >= u'0' && s[i] <= u'9';
}

// The leading number of a field, as ReadLeadingDouble takes it: after blanks, a sign, digits, a
// fraction and an exponent with digits.
struct NumberSpan {
    qsizetype start = 0, end = 0;
    int decimals = 0;
};
NumberSpan LeadingNumber(QStringView line, qsizetype fieldStart) {
    qsizetype i = fieldStart;
    if (i < line.size() && line[i] == u'"')
        ++i;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
        ++i;
    NumberSpan span;
    span.start = i;
    if (i < line.size() && (line[i] == u'+' || line[i] == u'-'))
        ++i;
    while (IsDigit(line, i))
        ++i;
    if (i < line.size() && line[i] == u'.') {
        const qsizetype fraction = ++i;
        while (IsDigit(line, i))
            ++i;
        span.decimals = int(i - fraction);
    }
    if (i < line.size() && (line[i] == u'e' || line[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < line.size() && (line[j] == u'+' || line[j] == u'-'))
            ++j;
        if (IsDigit(line, j)) {
            while (IsDigit(line, j))
                ++j;
            i = j;
        }
    }
    span.end = i;
    return span;
}

std::vector<NumberSpan> CoordinateSpans(QStringView line) {
    const std::vector<qsizetype> starts = FieldStarts(line);
    std::vector<NumberSpan> spans;
    for (int field = 1; field <= 3 && field < int(starts.size()); ++field)
        spans.push_back(LeadingNumber(line, starts[size_t(field)]));
    return spans;
}

// How the tool's file writes its coordinates. A file whose numbers all carry the same number of
// decimals, and enough of them for a ball's position (a twentieth of a thousandth of an inch), was
// written with that many; any other file holds each number as the short text that reads back to
// it, with at least as many decimals as its fewest.
struct NumberFormat {
    static constexpr int kFineEnough = 4;
    static constexpr int kMostDecimals = 20; // WriteFixed's
    int fewest = -1, most = 0;
    bool exponent = false;

    void Take(QStringView line, const NumberSpan& span) {
        fewest = fewest < 0 ? span.decimals : std::min(fewest, span.decimals);
        most = std::max(most, span.decimals);
        const QStringView number = line.sliced(span.start, span.end - span.start);
        exponent = exponent || number.contains(u'e') || number.contains(u'E');
    }
    QString Text(double value) const {
        if (fewest == most && most >= kFineEnough && most <= kMostDecimals && !exponent) {
            char text[kFixedTextCapacity];
            const int length = WriteFixed(text, AdjustDoubleForRounding(value, most), most);
            return QString::fromLatin1(text, length);
        }
        return FormatDoubleExact(value, std::max(fewest, 0));
    }
};

// The tool's text with the coordinates of `rows[i]` replaced by `positions[i]` where given.
QString ReplaceCoordinates(const QString& text, const std::vector<BallRow>& rows,
                           const std::vector<const Vector*>& positions) {
    NumberFormat format;
    for (const BallRow& row : rows) {
        const QStringView line = QStringView(text).sliced(row.start, row.length);
        for (const NumberSpan& span : CoordinateSpans(line))
            format.Take(line, span);
    }
    QString result = text;
    // From the end backwards, so that every earlier place stays where it was.
    for (size_t r = rows.size(); r-- > 0;) {
        if (!positions[r])
            continue;
        const BallRow& row = rows[r];
        const std::vector<NumberSpan> spans =
            CoordinateSpans(QStringView(text).sliced(row.start, row.length));
        const double values[] = {positions[r]->x, positions[r]->y, positions[r]->z};
        for (size_t c = spans.size(); c-- > 0;)
            result.replace(row.start + spans[c].start, spans[c].end - spans[c].start, format.Text(values[c]));
    }
    return result;
}

// The changed text holds the same balls in the same rows, each revalued one where it was meant
// to go (to the rounding of four decimals at the coarsest), so that no number a hostile file holds
// (a hundred digits, say) makes a ball of the tool unreadable or puts it elsewhere.
bool ReadsBackAsMeant(const QString& changed, const std::vector<BallRow>& tool,
                      const std::vector<const Vector*>& positions) {
    constexpr double kCoarsest = 0.5e-4;
    const std::vector<BallRow> reread = BallRows(changed);
    if (reread.size() != tool.size())
        return false;
    for (size_t i = 0; i < tool.size(); ++i) {
        if (reread[i].name != tool[i].name)
            return false;
        const Vector& meant = positions[i] ? *positions[i] : tool[i].nominal;
        const Vector off = reread[i].nominal - meant;
        if (!(std::fabs(off.x) <= kCoarsest && std::fabs(off.y) <= kCoarsest &&
              std::fabs(off.z) <= kCoarsest))
            return false;
    }
    return true;
}

} // namespace

BallInstall PlanBallInstall(const QByteArray& definition, const QByteArray& reValued) {
    TextEncoding encoding;
    const QString toolText = DecodeText(definition, &encoding);
    const std::vector<BallRow> tool = BallRows(toolText);
    const std::vector<BallRow> analysis = BallRows(DecodeText(reValued));

    QHash<QString, std::vector<size_t>> analysisByName;
    for (size_t j = 0; j < analysis.size(); ++j)
        analysisByName[NameKey(analysis[j].name)].push_back(j);
    QHash<QString, size_t> taken;
    std::vector<bool> used(analysis.size(), false);
    std::vector<const Vector*> positions(tool.size(), nullptr);
    BallInstall install;
    for (size_t i = 0; i < tool.size(); ++i) {
        const QString key = NameKey(tool[i].name);
        const auto found = analysisByName.constFind(key);
        size_t& n = taken[key];
        if (found == analysisByName.cend() || n >= found->size()) {
            install.notRevalued << tool[i].name;
            continue;
        }
        const size_t j = (*found)[n++];
        used[j] = true;
        positions[i] = &analysis[j].nominal;
        ++install.revalued;
    }
    for (size_t j = 0; j < analysis.size(); ++j)
        if (!used[j])
            install.notDefined << analysis[j].name;

    install.wholeFile = install.notRevalued.isEmpty() && install.notDefined.isEmpty();
    if (install.wholeFile) {
        install.bytes = reValued;
        return install;
    }
    // Only a text that gives back the very bytes it was read from can be written back with no
    // change but the numbers.
    if (EncodeText(toolText, encoding) != definition) {
        install.error = QStringLiteral("The tooling ball file's text does not read back to the same bytes; "
                                       "it cannot be changed in place.");
        return install;
    }
    const QString changed = ReplaceCoordinates(toolText, tool, positions);
    if (!ReadsBackAsMeant(changed, tool, positions)) {
        install.error = QStringLiteral("The revalued positions cannot be written in the tooling ball file's "
                                       "number format.");
        return install;
    }
    install.bytes = EncodeText(changed, encoding);
    return install;
}
