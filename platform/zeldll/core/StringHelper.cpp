#include "ZelText.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace StringHelper {

int GetCSVItems(const QString& line, QStringList& items) {
    items.clear();
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            items.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    items.append(field);
    return static_cast<int>(items.size());
}

QString SetCSVItemsIntoRow(const QStringList& items) {
    QStringList out;
    out.reserve(items.size());
    for (const QString& item : items) {
        const bool needsQuotes = item.contains(u',') || item.contains(u'"') || item.contains(u'\n') ||
                                 item.contains(u'\r') ||
                                 (!item.isEmpty() && (item.front().isSpace() || item.back().isSpace()));
        if (needsQuotes) {
            QString q = item;
            q.replace(u'"', QStringLiteral("\"\""));
            out.append(u'"' + q + u'"');
        } else {
            out.append(item);
        }
    }
    return out.join(u',');
}

QStringList SplitCsvRecords(const QString& text) {
    QStringList records;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"')
            quoted = !quoted; // a doubled quote toggles twice and leaves the state as it was
        if (!quoted && (c == u'\n' || (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n'))) {
            if (c == u'\r')
                ++i;
            records.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.isEmpty())
        records.append(current);
    return records;
}

QString ArrayToMultiLineString(const QStringList& lines, const QString& separator) { return lines.join(separator); }

void EnsureTrailingBS(QString& folder) {
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
}

bool IsBlank(const QString& text) { return text.trimmed().isEmpty(); }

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
    auto eq = [ignoreCase](QChar a, QChar b) { return ignoreCase ? a.toCaseFolded() == b.toCaseFolded() : a == b; };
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
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

QString GetStringFromCTime(const QDateTime& time) {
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
