#include "log/AppLog.h"

#include "zel/ZelAppendingFile.h"
#include "zel/ZelText.h"

#include <QAbstractEventDispatcher>
#include <QRegularExpression>
#include <QStringBuilder>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <utility>

using std::chrono::steady_clock;

struct AppLog::Target {
    Target(const QString& path, const QString& folder) : file(path), folder(folder) {}
    AppendingFile file;
    QString folder; // the record folder it lies in; empty for the main log
    bool failing = false;
    QString failingSince; // the time of the first entry it missed
    steady_clock::time_point lastCheck{}, lastTry{};
};

namespace {

bool HasLineBreak(QStringView text) {
    return text.contains(u'\n') || text.contains(u'\r'); // each a vectorised search
}

// The row of one line of an entry after `prefix` (the first row's time and user, else two empty
// items), as SetCSVItemsIntoRow writes the three items.
QString Row(const QString& prefix, const QString& line) {
    QString row;
    row.reserve(prefix.size() + line.size() + 8); // room for the quotes and a few doubled
    row += prefix;
    StringHelper::AppendCSVItem(row, line);
    return row;
}

// Floor division, so that the second of a time before 1970 is the second it lies in.
qint64 SecondOf(qint64 msecs) {
    return msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
}

} // namespace

AppLog::AppLog(const QString& dataRoot, int keptRows) : mainLogPath(FolderFile(dataRoot)), kept(keptRows) {}

AppLog::~AppLog() {
    WritePending();
}

void AppLog::SetDataRoot(const QString& dataRoot) {
    WritePending(); // into the main log they were made for
    mainLogPath = FolderFile(dataRoot);
    targetsKnown = false;
}

void AppLog::SetClock(Clock c) {
    clock = std::move(c);
    timeKnown = false;
}

void AppLog::SetIntervals(Duration check, Duration retry) {
    checkInterval = check;
    retryInterval = retry;
}

QString AppLog::FolderFile(const QString& folder) {
    if (folder.isEmpty())
        return {}; // no folder, no file: never a log in whatever the working folder is
    QString path = folder;
    StringHelper::EnsureTrailingBS(path);
    return path + QLatin1String(kFileName);
}

steady_clock::time_point AppLog::SteadyNow() const {
    return steadyClock ? steadyClock() : steady_clock::now();
}

void AppLog::AddLogEntry(const QString& text) {
    // A text holding line breaks would otherwise become one quoted CSV record across lines,
    // which a line-by-line reader of the log cannot follow.
    if (!HasLineBreak(text))
        return AddEntry(&text, 1, false);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineBreak);
    AddEntry(lines.constData(), lines.size(), false);
}

void AppLog::AddLogEntries(const QStringList& lines) {
    AddEntry(lines.constData(), lines.size(), false);
}

void AppLog::AddPointEntry(const QString& text) {
    if (HasLineBreak(text))
        return AddLogEntry(text); // a point's lines are single lines: anything else is written at once
    AddEntry(&text, 1, true);
}

const QString& AppLog::RowPrefix(const QString& user) {
    // The time text changes once a second: worked out then, not at every entry. (The station keeps
    // the time zone it started in, so one second has one text.)
    const QDateTime time = clock ? clock() : QDateTime();
    const bool valid = !clock || time.isValid();
    const qint64 msecs = !clock ? QDateTime::currentMSecsSinceEpoch() : valid ? time.toMSecsSinceEpoch() : 0;
    const qint64 second = SecondOf(msecs);
    if (!valid || !timeKnown || second != timeSecond) {
        timeText = StringHelper::GetStringFromCTime(clock ? time : QDateTime::fromMSecsSinceEpoch(msecs));
        timeSecond = second;
        timeKnown = valid; // an invalid time has no second to keep its text for
        prefix.clear();
    }
    if (prefix.isEmpty() || user != prefixUser) {
        prefixUser = user;
        prefix = StringHelper::SetCSVItemsIntoRow({timeText, user}) % u',';
    }
    return prefix;
}

void AppLog::AddEntry(const QString* lines, qsizetype count, bool pointLine) {
    if (count == 0)
        return;
    const Destination dest = destination ? destination() : Destination{};
    const bool hold = batchDepth > 0 || (pointLine && pointDepth > 0);
    // What waits goes first, so that the files keep the entries' order; and it goes to the
    // folders it was made for.
    if (!hold || (!pending.bytes.isEmpty() && dest.recordFolders != pending.destination.recordFolders))
        WritePending();

    const QString firstPrefix = RowPrefix(dest.user);
    const QString now = timeText;
    static const QString nextPrefix = QStringLiteral(",,");
    QByteArray bytes;
    for (qsizetype i = 0; i < count; ++i) {
        const QString row = Row(i == 0 ? firstPrefix : nextPrefix, lines[i]);
        const qsizetype size = bytes.size();
        const qsizetype room = size + utf8.requiredSpace(row.size()) + 2;
        if (room > bytes.capacity())
            bytes.reserve(std::max(room, 2 * bytes.capacity())); // a long listing grows in steps
        bytes.resize(room);
        char* end = utf8.appendToBuffer(bytes.data() + size, row);
        kept.Append(row, QByteArrayView(bytes.constData() + size, end));
        *end++ = '\r';
        *end++ = '\n';
        bytes.truncate(end - bytes.constData());
        if (listener)
            listener(row);
    }
    if (!hold) {
        WriteToFiles(bytes, dest, now);
        return;
    }
    const bool startsBatch = pending.bytes.isEmpty();
    pending.bytes += bytes;
    pending.destination = dest;
    if (startsBatch) {
        pending.time = now;
        pending.points = batchDepth == 0;
        pending.since = SteadyNow();
        if (pending.points)
            StartPendingTimer();
    } else if (batchDepth == 0 && SteadyNow() - pending.since >= pointBatchLimit) {
        WritePending(); // a point that takes long: its lines so far reach the files now
    }
}

void AppLog::EndBatch() {
    if (batchDepth == 0 || --batchDepth > 0)
        return;
    WritePending();
}

void AppLog::EndPoint() {
    if (pointDepth == 0 || --pointDepth > 0 || batchDepth > 0)
        return;
    WritePending();
}

void AppLog::WritePending() {
    if (pending.bytes.isEmpty())
        return;
    Pending batch = std::exchange(pending, Pending{});
    WriteToFiles(batch.bytes, batch.destination, batch.time);
}

void AppLog::StartPendingTimer() {
    // Only where the thread runs an event loop; elsewhere the next entry or the point's end
    // writes what waits.
    if (!pendingTimer) {
        if (!QAbstractEventDispatcher::instance())
            return;
        pendingTimer = std::make_unique<QTimer>();
        pendingTimer->setSingleShot(true);
        pendingTimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(pendingTimer.get(), &QTimer::timeout, pendingTimer.get(),
                         [this] { PendingTimerFired(); });
    }
    // A running timer stays as it is: it fires for an earlier batch, finds this one younger and
    // waits for the rest of its time. So a fast pass starts no timer at every point.
    if (!pendingTimer->isActive() && pendingTimer->thread() == QThread::currentThread())
        pendingTimer->start(std::chrono::ceil<std::chrono::milliseconds>(pointBatchLimit));
}

void AppLog::PendingTimerFired() {
    if (pending.bytes.isEmpty() || !pending.points || batchDepth > 0)
        return;
    const Duration age = SteadyNow() - pending.since;
    if (age >= pointBatchLimit)
        WritePending();
    else
        pendingTimer->start(std::chrono::ceil<std::chrono::milliseconds>(pointBatchLimit - age));
}

AppLog::Target& AppLog::TargetFor(const QString& path, const QString& folder) {
    auto& target = targets[path];
    if (!target)
        target = std::make_unique<Target>(path, folder);
    return *target;
}

void AppLog::Write(Target& target, const QByteArray& bytes, const Destination& dest, const QString& now,
                   steady_clock::time_point clockNow, QStringList& reports) {
    if (target.failing && clockNow - target.lastTry < retryInterval)
        return;
    if (target.file.IsOpen() && clockNow - target.lastCheck >= checkInterval) {
        target.lastCheck = clockNow;
        if (!target.file.StillAtPath())
            target.file.Close();
    }
    bool written = false;
    QString reason;
    if (target.file.IsOpen()) {
        written = target.file.Append(bytes);
    } else {
        // Opening is where the folder is made: once for a process, and again after a failure.
        target.lastCheck = clockNow;
        const bool there =
            target.folder.isEmpty() ||
            (dest.makeFolder ? dest.makeFolder(target.folder) : EnsureDirectoryExists(target.folder));
        written = there && target.file.Append(bytes);
        if (!there)
            reason = QStringLiteral("its folder cannot be reached");
    }
    if (!written) {
        target.lastTry = clockNow;
        if (!target.failing) {
            target.failing = true;
            target.failingSince = now;
            reports << QStringLiteral(
                           "A log cannot be written: %1 (%2).  Its entries go on in the other logs; "
                           "it is tried again every %3 s.")
                           .arg(target.file.Path(), reason.isEmpty() ? target.file.LastError() : reason)
                           .arg(std::chrono::duration_cast<std::chrono::seconds>(retryInterval).count());
        }
        return;
    }
    if (target.failing) {
        target.failing = false;
        reports << QStringLiteral("A log is written again: %1.  It lacks the entries made from %2 to %3; "
                                  "the other logs have them.")
                       .arg(target.file.Path(), target.failingSince, now);
    }
}

void AppLog::WriteToFiles(const QByteArray& bytes, const Destination& dest, const QString& now) {
    // The files are looked up again only when the folders change, not at every entry.
    if (!targetsKnown || dest.recordFolders != recordFolders) {
        // Files of folders no longer logged to (the process ended, another job) are closed.
        for (auto it = targets.begin(); it != targets.end();) {
            const bool inUse = it->first == mainLogPath || (!it->second->folder.isEmpty() &&
                                                            dest.recordFolders.contains(it->second->folder));
            it = inUse ? std::next(it) : targets.erase(it);
        }
        current.clear();
        if (!mainLogPath.isEmpty())
            current.push_back(&TargetFor(mainLogPath, {}));
        for (const QString& folder : dest.recordFolders)
            current.push_back(&TargetFor(FolderFile(folder), folder));
        recordFolders = dest.recordFolders;
        targetsKnown = true;
    }
    QStringList reports;
    const steady_clock::time_point clockNow = SteadyNow();
    for (Target* target : current)
        Write(*target, bytes, dest, now, clockNow, reports);
    AddLogEntries(reports);
}
