#include "ZelText.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The one reading of CSV quotes for both splitters (RFC 4180). A quote opens a quoted field only as
// the field's first character; inside that field a doubled quote is one quote character and a
// single quote closes it. A quote anywhere else is a plain character, so an inch mark in an
// unquoted field (Bar 12" long) cannot swallow the separators and lines that follow.
class CsvScanner {
public:
    enum class Token { Content, Quote, Separator };

    explicit CsvScanner(QStringView text) : text(text) {}
    bool AtEnd() const { return at >= text.size(); }
    qsizetype Position() const { return at; }
    bool InQuotes() const { return quoted; }
    // Starts a new record at `position` (after a line end).
    void StartRecordAt(qsizetype position) {
        at = position;
        fieldStart = true;
        quoted = false;
    }
    // Reads the next character (two for a doubled quote); `c` is the character it stands for.
    Token Next(QChar& c) {
        c = text[at++];
        if (quoted) {
            if (c != u'"')
                return Token::Content;
            if (at < text.size() && text[at] == u'"') {
                ++at;
                return Token::Content;
            }
            quoted = false;
            return Token::Quote;
        }
        if (c == u',') {
            fieldStart = true;
            return Token::Separator;
        }
        const bool opens = c == u'"' && fieldStart;
        fieldStart = false;
        quoted = opens;
        return opens ? Token::Quote : Token::Content;
    }

private:
    QStringView text;
    qsizetype at = 0;
    bool fieldStart = true;
    bool quoted = false;
};

// Length of the line end at `i` outside quotes: 2 for CR LF, 1 for LF, 0 for none (a lone CR is
// text).
qsizetype LineEndAt(const QString& text, qsizetype i) {
    if (text[i] == u'\n')
        return 1;
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
        return 2;
    return 0;
}

} // namespace

int CsvFieldSplitter::Split(QStringView record) {
    fields.clear();
    if (!record.contains(u'"')) { // without a quote every comma separates: no need to scan
        qsizetype start = 0;
        for (qsizetype comma; (comma = record.indexOf(u',', start)) >= 0; start = comma + 1)
            fields.push_back(record.sliced(start, comma - start));
        fields.push_back(record.sliced(start));
        return Count();
    }
    if (unquoted.size() < size_t(record.size()))
        unquoted.resize(record.size()); // a field without its quotes is never longer than the record
    QChar* const buffer = unquoted.data();
    qsizetype used = 0;
    qsizetype fieldStart = 0;
    qsizetype copyStart = -1; // where the current field starts in `unquoted`, once it had a quote
    const auto endField = [&](qsizetype end) {
        fields.push_back(copyStart < 0 ? record.sliced(fieldStart, end - fieldStart)
                                       : QStringView(buffer + copyStart, used - copyStart));
        copyStart = -1;
    };
    CsvScanner scanner(record);
    QChar c;
    while (!scanner.AtEnd()) {
        const qsizetype at = scanner.Position();
        switch (scanner.Next(c)) {
        case CsvScanner::Token::Content:
            if (copyStart >= 0)
                buffer[used++] = c;
            break;
        case CsvScanner::Token::Quote:
            if (copyStart < 0)
                copyStart = used; // an opening quote: only at a field's start, nothing to copy yet
            break;
        case CsvScanner::Token::Separator:
            endField(at);
            fieldStart = scanner.Position();
            break;
        }
    }
    endField(record.size());
    return Count();
}

namespace StringHelper {

int GetCSVItems(const QString& line, QStringList& items) {
    CsvFieldSplitter splitter;
    splitter.Split(line);
    items.clear();
    items.reserve(splitter.Count());
    for (QStringView field : splitter.Fields())
        items.append(field.isEmpty() ? QString() : field.toString());
    return static_cast<int>(items.size());
}

bool CsvFieldNeedsQuotes(QStringView item) {
    for (QChar c : item)
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    return !item.isEmpty() && (item.front().isSpace() || item.back().isSpace());
}

void AppendCSVItem(QString& row, QStringView item) {
    if (!CsvFieldNeedsQuotes(item)) {
        row += item;
        return;
    }
    row += u'"';
    qsizetype start = 0;
    for (qsizetype quote = item.indexOf(u'"'); quote >= 0; quote = item.indexOf(u'"', start)) {
        row += item.sliced(start, quote + 1 - start); // through the quote, then doubled
        row += u'"';
        start = quote + 1;
    }
    row += item.sliced(start);
    row += u'"';
}

QString SetCSVItemsIntoRow(const QStringList& items) {
    QString row;
    qsizetype length = items.size();
    for (const QString& item : items)
        length += item.size() + 2;
    row.reserve(length);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            row += u',';
        AppendCSVItem(row, items[i]);
    }
    return row;
}

QList<CsvRecord> SplitCsvRecordsWithLineEnds(const QString& text) {
    QList<CsvRecord> records;
    CsvScanner scanner(text);
    qsizetype start = 0;
    QChar c;
    while (!scanner.AtEnd()) {
        const qsizetype at = scanner.Position();
        const qsizetype lineEnd = scanner.InQuotes() ? 0 : LineEndAt(text, at);
        if (lineEnd == 0) {
            scanner.Next(c);
            continue;
        }
        records.append({text.mid(start, at - start), text.mid(at, lineEnd)});
        start = at + lineEnd;
        scanner.StartRecordAt(start);
    }
    if (start < text.size())
        records.append({text.mid(start), QString()});
    return records;
}

QStringList SplitCsvRecords(const QString& text) {
    QStringList records;
    for (const CsvRecord& record : SplitCsvRecordsWithLineEnds(text))
        records.append(record.text);
    return records;
}

QString ArrayToMultiLineString(const QStringList& lines, const QString& separator) {
    return lines.join(separator);
}

void EnsureTrailingBS(QString& folder) {
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
}

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

QString PurifyPathname(const QString& name) {
    static const QString illegal = QStringLiteral("<>:\"/\\|?*");
    QString out;
    out.reserve(name.size());
    for (QChar c : name)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && !illegal.contains(c))
            out += c;
    return out;
}

int RemoveCharacters(QString& text, const QString& set) {
    const qsizetype before = text.size();
    QString out;
    out.reserve(before);
    for (QChar c : text)
        if (!set.contains(c))
            out += c;
    text = out;
    return static_cast<int>(before - text.size());
}

bool WildCardTest(const QString& pattern, const QString& text, bool ignoreCase, bool trimBlanks) {
    const QString p = trimBlanks ? pattern.trimmed() : pattern;
    const QString t = trimBlanks ? text.trimmed() : text;
    auto eq = [ignoreCase](QChar a, QChar b) {
        return ignoreCase ? a.toCaseFolded() == b.toCaseFolded() : a == b;
    };
    // Greedy match with back-tracking to the last star: linear in practice, no recursion.
    qsizetype pi = 0, ti = 0, starP = -1, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == u'?' || (p[pi] != u'*' && eq(p[pi], t[ti])))) {
            ++pi;
            ++ti;
        } else if (pi < p.size() && p[pi] == u'*') {
            starP = pi++;
            starT = ti;
        } else if (starP >= 0) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

int NameCompare(const QString& a, const QString& b) {
    return NameCompare(QStringView(a), QStringView(b));
}

int NameCompare(QStringView a, QStringView b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

bool WriteStringFromCTime(const QDateTime& time, char* out) {
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    if (!local.isValid() || date.year() < 1 || date.year() > 9999)
        return false; // no four-digit year: Qt's own format decides
    const auto put = [&out](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[i] = static_cast<char>('0' + value % 10);
        out += digits;
    };
    put(date.year(), 4);
    *out++ = '-';
    put(date.month(), 2);
    *out++ = '-';
    put(date.day(), 2);
    *out++ = ' ';
    put(clock.hour(), 2);
    *out++ = ':';
    put(clock.minute(), 2);
    *out++ = ':';
    put(clock.second(), 2);
    return true;
}

QString GetStringFromCTime(const QDateTime& time) {
    char text[kCTimeTextLength];
    if (WriteStringFromCTime(time, text))
        return QString::fromLatin1(text, kCTimeTextLength);
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString GetFilenameCompatibleDateAndTime(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

QString GetTimeIntervalString(double seconds) {
    if (!(seconds > 0.0))
        seconds = 0.0;
    const long long total = static_cast<long long>(seconds + 0.5);
    return QString::asprintf("%lld:%02lld:%02lld", total / 3600, (total / 60) % 60, total % 60);
}

bool ExtractDirectoryAndFilenameFromPath(const QString& path, QString& folder, QString& file) {
    const qsizetype cut = path.lastIndexOf(u'/');
    const QString name = path.mid(cut + 1);
    if (name.isEmpty())
        return false;
    folder = path.left(cut + 1);
    file = name;
    return true;
}

QString ExtractBasenameFromPath(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

} // namespace StringHelper
