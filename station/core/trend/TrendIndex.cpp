/*
 * Caches the values of thickness reports in an SQLite file and hands them back as TrendJob
 * records. Open has to succeed first; until then db is null and both Refresh and Jobs return empty
 * results. Refresh compares the listed reports with the stored rows, parses the new and changed
 * ones on a few threads and writes the outcome from the calling thread. Jobs then reads the rows
 * of one part and job type and puts them in the caller's order. Both use Database, which shares
 * one list of names between reports that list the same ones.
 */
#include "trend/TrendIndex.h"

#include "trend/DriveRevisions.h"
#include "trend/ThicknessReportValues.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <thread>

namespace {

// Raised whenever the tables change: an index of another layout is built again.
constexpr int kLayout = 1;

// group_names and point_names hold ids of the names table. They and the two blobs stay NULL for a
// report that could not be read, whose reason is in error; an empty error marks a row that Jobs
// may use.
const char* const kSchema = R"sql(
CREATE TABLE names(id INTEGER PRIMARY KEY, text TEXT UNIQUE NOT NULL);
CREATE TABLE reports(
    path TEXT PRIMARY KEY, part TEXT NOT NULL, post INTEGER NOT NULL, serial TEXT NOT NULL,
    size INTEGER NOT NULL, mtime INTEGER NOT NULL, drive TEXT NOT NULL, error TEXT NOT NULL,
    group_names INTEGER, group_values BLOB, point_names INTEGER, point_values BLOB);
CREATE INDEX reports_of_part ON reports(part, post);
)sql";

// One prepared statement, finalised with its owner.
class Statement {
public:
    // A failed prepare leaves stmt null, which Ok() reports and which sqlite3_finalize accepts.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool Ok() const { return stmt != nullptr; }
    // Parameters count from 1, while the columns read by Text and Int count from 0.
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is gone when this
    // returns.
    Statement& Bind(int i, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, qint64 value) {
        sqlite3_bind_int64(stmt, i, value);
        return *this;
    }
    Statement& Bind(int i, const QByteArray& blob) {
        sqlite3_bind_blob(stmt, i, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
        return *this;
    }
    bool Step() { return sqlite3_step(stmt) == SQLITE_ROW; } // true while a row is there
    // For statements that return no rows. The reset lets the same statement be bound again, and
    // clearing the bindings turns every parameter not bound next time into NULL instead of the
    // previous row's value.
    bool Run() {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    }
    void Reset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    QString Text(int i) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    }
    qint64 Int(int i) const { return sqlite3_column_int64(stmt, i); }
    // Valid until the next step or reset.
    const void* BlobData(int i) const { return sqlite3_column_blob(stmt, i); }
    int BlobSize(int i) const { return sqlite3_column_bytes(stmt, i); }

private:
    sqlite3_stmt* stmt = nullptr;
};

// Raw doubles in the machine's byte order with no count in front: three values make 24 bytes, and
// Jobs works the count out again from the blob's size.
QByteArray ValuesBlob(const std::vector<NamedExcess>& list) {
    QByteArray blob(qsizetype(list.size() * sizeof(double)), Qt::Uninitialized);
    for (size_t i = 0; i < list.size(); ++i)
        std::memcpy(blob.data() + i * sizeof(double), &list[i].excess, sizeof(double));
    return blob;
}

// Joins the names in the order of the values, so that name i belongs to double i of the blob.
// Database::Names splits the text at the newlines again.
QString NamesText(const std::vector<NamedExcess>& list) {
    QString text;
    for (const NamedExcess& v : list) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += v.name;
    }
    return text;
}

// The queries compare part exactly, so every value stored or looked up has to pass through here
// for case and outer spaces not to matter.
QString PartKey(const QString& part) {
    return part.trimmed().toLower();
}

} // namespace

// Every Statement on the handle has to be destroyed before this, because sqlite3_close refuses to
// close a connection that still has unfinalised statements.
struct TrendIndex::Database {
    sqlite3* handle = nullptr;
    QHash<qint64, std::shared_ptr<const QStringList>> names; // read so far, by id

    ~Database() { sqlite3_close(handle); }
    bool Exec(const char* sql) { return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    QString Error() const { return QString::fromUtf8(sqlite3_errmsg(handle)); }

    // The id of a list of names, stored when new: every report of a template shares one list, so
    // the names are kept once and the reports hold only their values.
    qint64 NamesId(const QString& text) {
        // Looks in memory, then in the table, and inserts last, so a run of reports with the same
        // names costs one query for the first and a hash look-up for the others.
        const auto known = ids.constFind(text);
        if (known != ids.constEnd())
            return *known;
        qint64 id = 0;
        Statement find(handle, "SELECT id FROM names WHERE text = ?");
        if (find.Bind(1, text).Step()) {
            id = find.Int(0);
        } else {
            Statement add(handle, "INSERT INTO names(text) VALUES(?)");
            add.Bind(1, text).Run();
            // id is the INTEGER PRIMARY KEY and therefore the rowid that SQLite has just assigned.
            id = sqlite3_last_insert_rowid(handle);
        }
        ids.insert(text, id);
        return id;
    }
    QHash<QString, qint64> ids; // of the lists of names stored or found so far
    std::shared_ptr<const QStringList> Names(qint64 id) {
        auto it = names.find(id);
        if (it == names.end()) {
            Statement find(handle, "SELECT text FROM names WHERE id = ?");
            auto list = std::make_shared<QStringList>();
            if (find.Bind(1, id).Step()) {
                const QString text = find.Text(0);
                // Splitting an empty text would give a list of one empty name, not an empty list.
                if (!text.isEmpty())
                    *list = text.split(QLatin1Char('\n'));
            }
            it = names.insert(id, std::move(list));
        }
        return *it;
    }
};

TrendIndex::TrendIndex() = default;
TrendIndex::~TrendIndex() = default;

QString TrendIndex::DefaultCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/quelt/trend");
}

QString TrendIndex::IndexFile(const QString& cacheFolder, const QString& root) {
    // The path is made absolute and cleaned first, so different spellings of one folder lead to
    // the same file. Symbolic links are not resolved: a root reached through a link gets an index
    // of its own.
    const QString absolute = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return cacheFolder + QStringLiteral("/trend-index-") + QString::fromLatin1(hash) +
           QStringLiteral(".sqlite");
}

// Callers go by the return value: error may still hold the text of a first attempt when the second
// one succeeded.
bool TrendIndex::Open(const QString& cacheFolder, const QString& root, QString& error) {
    db.reset();
    if (!QDir().mkpath(cacheFolder)) {
        error = QStringLiteral("cannot make the index folder %1").arg(cacheFolder);
        return false;
    }
    const QString file = IndexFile(cacheFolder, root);
    // A second attempt starts from an empty file: the index holds nothing the reports do not.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto d = std::make_unique<Database>();
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &d->handle,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
            // Another process may be writing to the same index; wait up to ten seconds for its
            // lock before a statement fails.
            sqlite3_busy_timeout(d->handle, 10000);
            Statement version(d->handle, "PRAGMA user_version");
            const bool readable = version.Ok() && version.Step();
            // A newly created file reports 0, so it takes the same path as a file of another
            // layout: drop what is there and create the tables.
            const qint64 layout = readable ? version.Int(0) : -1;
            version.Reset();
            bool ok = readable && d->Exec("PRAGMA synchronous = NORMAL");
            if (ok && layout != kLayout) {
                // The layout number is written in the same transaction as the tables, so an
                // interrupted rebuild cannot leave a file that claims the current layout without
                // having its tables.
                ok = d->Exec("BEGIN IMMEDIATE") && d->Exec("DROP TABLE IF EXISTS reports") &&
                     d->Exec("DROP TABLE IF EXISTS names") && d->Exec(kSchema) &&
                     d->Exec(QStringLiteral("PRAGMA user_version = %1").arg(kLayout).toUtf8().constData()) &&
                     d->Exec("COMMIT");
            }
            if (ok) {
                db = std::move(d);
                return true;
            }
            error = QStringLiteral("the index %1 cannot be used (%2)").arg(file, d->Error());
        } else {
            error = QStringLiteral("the index %1 cannot be opened (%2)").arg(file, d->Error());
        }
        // Closes the connection before deleting, since some platforms refuse to remove an open
        // file.
        d.reset();
        QFile::remove(file);
    }
    return false;
}

// `reports` has to be the full list for the part and job type, because any stored row it does not
// name is deleted at the end. A list cut down by date belongs in Jobs.
TrendIndex::Update TrendIndex::Refresh(const QString& part, bool postComp,
                                       const std::vector<ArchivedReport>& reports,
                                       const DriveRevisions& revisions) {
    Update update;
    if (!db)
        return update;
    struct Known {
        qint64 size = 0, mtime = 0;
        QString error;
    };
    QHash<QString, Known> known;
    {
        Statement list(db->handle,
                       "SELECT path, size, mtime, error FROM reports WHERE part = ? AND post = ?");
        list.Bind(1, PartKey(part)).Bind(2, qint64(postComp));
        while (list.Step())
            known.insert(list.Text(0), {list.Int(1), list.Int(2), list.Text(3)});
    }
    // One transaction for the whole refresh spares a commit per row; IMMEDIATE takes the write
    // lock now and not at the first insert.
    db->Exec("BEGIN IMMEDIATE");
    Statement store(db->handle,
                    "INSERT OR REPLACE INTO reports(path, part, post, serial, size, mtime, drive, error, "
                    "group_names, group_values, point_names, point_values) "
                    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    std::vector<const ArchivedReport*> toRead;
    for (const ArchivedReport& report : reports) {
        const auto it = known.find(report.path);
        if (it != known.end()) {
            // Copied because the erase invalidates the iterator. The entry goes even when the
            // report has changed: whatever is left in `known` is deleted below, which would
            // otherwise remove the row just rewritten.
            const Known k = *it;
            known.erase(it);
            // Tests for equality, not for newer, so a file replaced by an older copy is read again
            // too.
            if (k.size == report.size && k.mtime == report.modified.toMSecsSinceEpoch()) {
                ++update.unchanged;
                if (!k.error.isEmpty())
                    update.skipped << report.path + QStringLiteral(": ") + k.error;
                continue;
            }
        }
        toRead.push_back(&report);
    }
    // Reading and parsing the files is most of a first indexing: the processors share it in
    // batches, and the database (one writer) stores each batch in order.
    struct Read {
        ThicknessReportValues values;
        QString error, drive;
    };
    // Between one and four: hardware_concurrency may return 0 when the number is unknown, and the
    // outer max turns that into 1.
    const size_t workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    constexpr size_t kBatch = 256;
    for (size_t start = 0; start < toRead.size(); start += kBatch) {
        const size_t count = std::min(kBatch, toRead.size() - start);
        std::vector<Read> batch(count);
        // Each worker strides through the batch: with four workers, worker 1 takes 1, 5, 9 and so
        // on. No two threads write the same Read, so no lock is needed. `revisions` is shared, so
        // RevisionOfJob has to stay callable from several threads at once, and the database must
        // not be touched here.
        const auto readSome = [&](size_t worker) {
            for (size_t i = worker; i < count; i += workers) {
                const ArchivedReport& report = *toRead[start + i];
                Read& r = batch[i];
                if (ThicknessReportValues::Read(report.path, r.values, r.error))
                    r.drive = revisions.RevisionOfJob(report.jobFolder, part, report.serial, postComp);
            }
        };
        std::vector<std::thread> threads;
        // The calling thread is worker 0, so a batch of one report starts no thread.
        for (size_t w = 1; w < std::min(workers, count); ++w)
            threads.emplace_back(readSome, w);
        readSome(0);
        for (std::thread& t : threads)
            t.join();
        for (size_t i = 0; i < count; ++i) {
            const ArchivedReport& report = *toRead[start + i];
            const Read& r = batch[i];
            ++update.read;
            if (!r.error.isEmpty())
                update.skipped << report.path + QStringLiteral(": ") + r.error;
            store.Bind(1, report.path)
                .Bind(2, PartKey(part))
                .Bind(3, qint64(postComp))
                .Bind(4, report.serial);
            store.Bind(5, report.size)
                .Bind(6, report.modified.toMSecsSinceEpoch())
                .Bind(7, r.drive)
                .Bind(8, r.error);
            // A report that failed keeps NULL in parameters 9 to 12, yet its row is still stored
            // with size, time and reason, which lets the next Refresh name it without opening the
            // file.
            if (r.error.isEmpty()) {
                store.Bind(9, db->NamesId(NamesText(r.values.groups))).Bind(10, ValuesBlob(r.values.groups));
                store.Bind(11, db->NamesId(NamesText(r.values.points))).Bind(12, ValuesBlob(r.values.points));
            }
            store.Run();
        }
    }
    Statement drop(db->handle, "DELETE FROM reports WHERE path = ?");
    // Only rows that no listed report claimed are left in `known`.
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        drop.Bind(1, it.key()).Run();
        ++update.removed;
    }
    db->Exec("COMMIT");
    return update;
}

std::vector<TrendJob> TrendIndex::Jobs(const QString& part, bool postComp,
                                       const std::vector<ArchivedReport>& wanted) {
    std::vector<TrendJob> jobs;
    if (!db)
        return jobs;
    // One pass over the template's rows is far quicker than a look-up per report.
    QHash<QString, size_t> place;
    place.reserve(qsizetype(wanted.size()));
    for (size_t i = 0; i < wanted.size(); ++i)
        place.insert(wanted[i].path, i);
    // Rows arrive in the database's order; each is put at its report's index in `wanted`, and
    // `have` marks the places that were filled.
    std::vector<TrendJob> found(wanted.size());
    std::vector<bool> have(wanted.size(), false);
    Statement rows(db->handle,
                   "SELECT path, drive, group_names, group_values, point_names, point_values FROM reports "
                   "WHERE part = ? AND post = ? AND error = ''");
    rows.Bind(1, PartKey(part)).Bind(2, qint64(postComp));
    const auto unpack = [this](qint64 namesId, const void* blob, int bytes, TrendValues& out) {
        out.names = db->Names(namesId);
        // Takes the shorter of the two, so names and values always pair up: ten names with a blob
        // of 64 bytes give eight values.
        const qsizetype n = std::min<qsizetype>(out.names->size(), bytes / qsizetype(sizeof(double)));
        out.excess.resize(size_t(n));
        // SQLite returns a null pointer for an empty blob, which memcpy must not be given.
        if (n > 0)
            std::memcpy(out.excess.data(), blob, size_t(n) * sizeof(double));
    };
    while (rows.Step()) {
        const auto at = place.constFind(rows.Text(0));
        if (at == place.constEnd())
            continue;
        const ArchivedReport& report = wanted[*at];
        TrendJob& job = found[*at];
        job.serial = report.serial;
        job.path = report.path;
        job.modified = report.modified;
        job.driveFile = rows.Text(1);
        unpack(rows.Int(2), rows.BlobData(3), rows.BlobSize(3), job.groups);
        unpack(rows.Int(4), rows.BlobData(5), rows.BlobSize(5), job.points);
        have[*at] = true;
    }
    jobs.reserve(wanted.size());
    // Closes the gaps and keeps the order: if B of A, B, C could not be read, the result is A, C.
    for (size_t i = 0; i < wanted.size(); ++i)
        if (have[i])
            jobs.push_back(std::move(found[i]));
    return jobs;
}
