/*
 * Opens one SQLite connection per store under its own connection name, brings the markers table up
 * to SchemaVersion, then loads the readable rows into m_markers, which each later change updates
 * only after its write succeeds. When any opening step fails, giveUp drops the connection and
 * clears the list, so isPersistent() turns false and each method takes its in-memory path, with
 * keys drawn from m_nextMemoryKey. Writes of several statements (schema upgrade, seeding, reset)
 * run between begin and commit, with rollback on failure. written() turns each outcome into the
 * text lastWriteFailure() reports, and methods that alter the list emit changed() afterwards.
 */
#include "MarkerStore.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

namespace qv {

Q_LOGGING_CATEGORY(lcMarkers, "markers")

namespace {

// Table names cannot be bound as query values, so this constant is formatted into the SQL text
// with arg.
const QString Table = QStringLiteral("markers");

// The columns after the row key, with the type and default an older file gains them with.
struct Column
{
    const char *name;
    const char *declaration;
};
// Order matters: CREATE TABLE lists the columns in this order and migrations add the missing ones
// in it; each declaration is pasted verbatim into both statements.
constexpr Column Columns[] = {
    {"id", "TEXT"},
    {"marker", "TEXT"},
    {"emoji", "TEXT DEFAULT ''"},
    {"colorHex", "TEXT DEFAULT '#808080'"},
    {"isPhase", "INTEGER DEFAULT 0"},
    {"isSilent", "INTEGER DEFAULT 1"},
};

QString errorText(const QSqlQuery &q)
{
    return q.lastError().text();
}

} // namespace

QString MarkerStore::defaultFilePath()
{
    // The folder may not exist yet; open() creates it before the database is opened.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/markers.sqlite");
}

MarkerStore::MarkerStore(const QString &filePath, QObject *parent) : QObject(parent), m_filePath(filePath)
{
    // Shared by every store, so each instance gets a distinct connection name; QSqlDatabase keys
    // connections by name, and a second store reusing one would replace the first store's
    // connection.
    static QAtomicInteger<int> serial;
    m_connectionName = QStringLiteral("markers-%1").arg(serial.fetchAndAddRelaxed(1));
    // Opening in the constructor settles isPersistent() and problem() before any caller reads
    // them, which the CONSTANT properties rely on.
    open();
}

MarkerStore::~MarkerStore()
{
    // giveUp may already have removed the connection; the validity check keeps it from being
    // removed twice.
    if (m_db.isValid()) {
        m_db.close();
        // The handle is reset first because removeDatabase warns while a QSqlDatabase still refers
        // to the connection.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void MarkerStore::giveUp(const QString &reason, const QString &detail)
{
    // With reason "it cannot be opened" and detail "unable to open database file", the log reads
    // "it cannot be opened (unable to open database file)".
    const QString logged = detail.isEmpty() ? reason : QStringLiteral("%1 (%2)").arg(reason, detail);
    qCCritical(lcMarkers).noquote() << QStringLiteral("Markers file %1 left untouched: %2; markers are kept in memory "
                                                      "until the app quits")
                                           .arg(m_filePath, logged);
    // The screen says what happened and what is kept; the database's own words stay in the log.
    m_problem = QStringLiteral("The markers file cannot be used: %1. Markers are kept in memory until the app quits.")
                    .arg(reason);
    // Closing makes isPersistent() false, which sends every later call down its in-memory path.
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    // Rows read before the failure are dropped, so the memory store starts empty and seedIfEmpty
    // fills it with the built-ins.
    m_markers.clear();
}

void MarkerStore::open()
{
    const QFileInfo info(m_filePath);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath())) {
        giveUp(QStringLiteral("its folder cannot be created"));
        return;
    }
    // A folder at this path, for example, is refused here before SQLite touches it.
    if (info.exists() && !info.isFile()) {
        giveUp(QStringLiteral("it is not a file"));
        return;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(m_filePath);
    if (!m_db.open()) {
        giveUp(QStringLiteral("it cannot be opened"), m_db.lastError().text());
        return;
    }
    // prepareSchema reports its own failures through giveUp.
    if (!prepareSchema())
        return;
    if (!reload())
        giveUp(QStringLiteral("its markers cannot be read"));
}

bool MarkerStore::prepareSchema()
{
    // Read before anything is written: a file that is no database fails here, untouched.
    QSqlQuery q(m_db);
    // A new, empty file reads version 0 here, and a file that is not a database makes the query
    // fail.
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        giveUp(QStringLiteral("it is not a markers database"), errorText(q));
        return false;
    }
    const int version = q.value(0).toInt();
    // The statement is released before q is reused for the next query.
    q.finish();
    // For example, a file at version 2 opened by a build with SchemaVersion 1 is left as it is.
    if (version > SchemaVersion) {
        giveUp(QStringLiteral("it was written by a newer version of the app"),
               QStringLiteral("schema %1, this app reads up to %2").arg(version).arg(SchemaVersion));
        return false;
    }
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    q.addBindValue(Table);
    if (!q.exec()) {
        giveUp(QStringLiteral("its tables cannot be read"), errorText(q));
        return false;
    }
    QStringList present;
    while (q.next())
        present << q.value(0).toString();
    q.finish();
    // Only a file already at this version with every column skips writing; an older version or a
    // missing column falls through to the upgrade.
    if (version == SchemaVersion && !present.isEmpty()) {
        bool complete = true;
        for (const Column &c : Columns)
            complete = complete && present.contains(QLatin1String(c.name));
        if (complete)
            return true;
    }

    // The whole upgrade, including the version stamp, runs in one transaction, so a failure leaves
    // the file as it was.
    if (!begin()) {
        giveUp(QStringLiteral("it cannot be written"), m_db.lastError().text());
        return false;
    }
    bool ok = true;
    if (present.isEmpty()) {
        QString create = QStringLiteral("CREATE TABLE %1 (rowKey INTEGER PRIMARY KEY AUTOINCREMENT").arg(Table);
        for (const Column &c : Columns)
            create += QStringLiteral(", %1 %2").arg(QLatin1String(c.name), QLatin1String(c.declaration));
        create += QLatin1Char(')');
        ok = q.exec(create);
    } else {
        // Migrations only add the missing columns with their defaults; rows keep what they hold.
        for (const Column &c : Columns) {
            // After the first failed ALTER the loop adds nothing more, and q keeps that failure's
            // error for the report below.
            if (!ok || present.contains(QLatin1String(c.name)))
                continue;
            ok = q.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(Table, QLatin1String(c.name), QLatin1String(c.declaration)));
            if (ok)
                qCInfo(lcMarkers, "Markers file: added the column %s", c.name);
        }
    }
    // PRAGMA takes no bound values; the version is our own constant.
    ok = ok && q.exec(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion));
    if (!ok) {
        // The error is read before finish and rollback, which run other statements.
        const QString why = errorText(q);
        q.finish();
        // The rollback must run while the connection is still open; giveUp closes it.
        rollback();
        giveUp(QStringLiteral("its schema cannot be brought up to date"), why);
        return false;
    }
    q.finish();
    // commit already rolls back on failure.
    if (!commit()) {
        giveUp(QStringLiteral("its schema cannot be brought up to date"), m_db.lastError().text());
        return false;
    }
    return true;
}

bool MarkerStore::reload()
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    // SQLite columns accept values of any type, so each field is paired with its typeof() and
    // checked; without it an integer 5 in colorHex would be read as the text "5".
    if (!q.exec(QStringLiteral("SELECT rowid, id, typeof(id), marker, typeof(marker), emoji, typeof(emoji), colorHex, "
                               "typeof(colorHex), isPhase, typeof(isPhase), isSilent, typeof(isSilent) FROM %1 "
                               "ORDER BY rowid")
                    .arg(Table))) {
        qCCritical(lcMarkers).noquote() << "Markers cannot be read:" << errorText(q);
        return false;
    }
    QList<Marker> rows;
    while (q.next()) {
        // rowid is the same value as rowKey, since rowKey is the INTEGER PRIMARY KEY.
        const qint64 key = q.value(0).toLongLong();
        auto type = [&q](int column) { return q.value(column).toString(); };
        // NULL gives the fallback, for example "#808080" for a NULL colorHex; any other non-text
        // type gives nullopt, and the row is skipped.
        auto textOr = [&](int column, const QString &fallback) -> std::optional<QString> {
            const QString t = type(column + 1);
            if (t == QLatin1String("null"))
                return fallback;
            if (t != QLatin1String("text"))
                return std::nullopt;
            return q.value(column).toString();
        };
        // Only integers count as flags, and any non-zero value (2, for example) reads as true; a
        // real 1.0 has type "real" and makes the row skipped.
        auto flagOr = [&](int column, bool fallback) -> std::optional<bool> {
            const QString t = type(column + 1);
            if (t == QLatin1String("null"))
                return fallback;
            if (t != QLatin1String("integer"))
                return std::nullopt;
            return q.value(column).toLongLong() != 0;
        };
        const std::optional<QString> id = textOr(1, QString());
        const std::optional<QString> name = textOr(3, QString());
        const std::optional<QString> emoji = textOr(5, QString());
        const std::optional<QString> colorHex = textOr(7, QStringLiteral("#808080"));
        const std::optional<bool> isPhase = flagOr(9, false);
        const std::optional<bool> isSilent = flagOr(11, true);
        // Skipped rows are never deleted, so they stay in the file.
        if (!id || !name || !emoji || !colorHex || !isPhase || !isSilent) {
            qCWarning(lcMarkers, "Marker row %lld skipped: a field has the wrong type", key);
            continue;
        }
        if (name->isEmpty()) {
            qCWarning(lcMarkers, "Marker row %lld skipped: it has no name", key);
            continue;
        }
        Marker m;
        m.key = key;
        // A row without an id still needs one for list identity; it is not written back.
        m.id = id->isEmpty() ? newMarkerId() : *id;
        m.marker = *name;
        m.emoji = *emoji;
        m.colorHex = *colorHex;
        m.isPhase = *isPhase;
        m.isSilent = *isSilent;
        rows << m;
    }
    // The list is replaced only after a full read; a failed query leaves the previous list in
    // place.
    m_markers = rows;
    return true;
}

std::optional<Marker> MarkerStore::find(qint64 key) const
{
    for (const Marker &m : m_markers) {
        if (m.key == key)
            return m;
    }
    return std::nullopt;
}

bool MarkerStore::begin()
{
    // IMMEDIATE takes the write lock at once, so a check made inside the transaction still
    // holds when its writes follow (another connection waits for the commit).
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    // Kept so that callers such as resetDefaults can log the error and pass it to written().
    m_lastSqlError = errorText(q);
    return false;
}

bool MarkerStore::commit()
{
    QSqlQuery q(m_db);
    if (q.exec(QStringLiteral("COMMIT")))
        return true;
    m_lastSqlError = errorText(q);
    qCCritical(lcMarkers).noquote() << "Markers: commit failed:" << m_lastSqlError;
    // Ending the failed transaction keeps the connection from being left inside it.
    rollback();
    return false;
}

void MarkerStore::rollback()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("ROLLBACK")))
        qCWarning(lcMarkers).noquote() << "Markers: rollback failed:" << errorText(q);
}

// The new row's key comes back through marker, so the caller can add the stored copy to m_markers.
bool MarkerStore::insertRow(Marker &marker)
{
    QSqlQuery q(m_db);
    q.prepare(QStringLiteral("INSERT INTO %1 (id, marker, emoji, colorHex, isPhase, isSilent) VALUES (?, ?, ?, ?, ?, ?)")
                  .arg(Table));
    q.addBindValue(marker.id);
    q.addBindValue(marker.marker);
    q.addBindValue(marker.emoji);
    q.addBindValue(marker.colorHex);
    // Flags are stored as 0 or 1 so that reload reads them as integers.
    q.addBindValue(marker.isPhase ? 1 : 0);
    q.addBindValue(marker.isSilent ? 1 : 0);
    if (!q.exec()) {
        m_lastSqlError = errorText(q);
        qCCritical(lcMarkers).noquote() << "Marker not stored:" << m_lastSqlError;
        return false;
    }
    marker.key = q.lastInsertId().toLongLong();
    return true;
}

bool MarkerStore::insertBuiltIns()
{
    bool ok = true;
    // Once one insert fails, the && skips the remaining ones and the caller rolls back. Rows
    // written to the file are not added to m_markers; the callers reload after commit.
    for (const BuiltInMarker &entry : builtInMarkers()) {
        Marker m = makeMarker(entry);
        if (!isPersistent())
            memoryInsert(std::move(m));
        else
            ok = ok && insertRow(m);
    }
    return ok;
}

// Maps SQLite's error text to the user's words, checking "readonly" first; for example, "database
// is locked" gives "the markers file is in use by another program".
bool MarkerStore::written(bool ok, const QString &error)
{
    if (ok) {
        m_writeFailure.clear();
        return true;
    }
    // SQLite says "attempt to write a readonly database" for a read-only file or folder.
    if (error.contains(QLatin1String("readonly"), Qt::CaseInsensitive))
        m_writeFailure = QStringLiteral("the markers file is read-only");
    else if (error.contains(QLatin1String("locked"), Qt::CaseInsensitive))
        m_writeFailure = QStringLiteral("the markers file is in use by another program");
    else if (error.contains(QLatin1String("full"), Qt::CaseInsensitive))
        m_writeFailure = QStringLiteral("the disk is full");
    else
        m_writeFailure = QStringLiteral("the markers file cannot be written");
    return false;
}

void MarkerStore::memoryInsert(Marker marker)
{
    // Memory keys count up from 1 and are never reused within a run, so a removed key is never
    // handed out again.
    marker.key = m_nextMemoryKey++;
    m_markers << marker;
}

bool MarkerStore::add(const Marker &marker)
{
    if (!isPersistent()) {
        // The in-memory path cannot fail, so it never sets a write failure.
        memoryInsert(marker);
        emit changed();
        return true;
    }
    // A copy is made because insertRow writes the new key into it.
    Marker stored = marker;
    if (!insertRow(stored))
        return written(false, m_lastSqlError);
    written(true, {});
    m_markers << stored;
    emit changed();
    return true;
}

bool MarkerStore::update(const Marker &marker)
{
    // An unknown key returns false without touching lastWriteFailure().
    const auto it = std::find_if(m_markers.begin(), m_markers.end(), [&](const Marker &m) { return m.key == marker.key; });
    if (it == m_markers.end())
        return false;
    if (isPersistent()) {
        QSqlQuery q(m_db);
        // id is not in the SET clause, so the stored id stays as it is.
        q.prepare(QStringLiteral("UPDATE %1 SET marker = ?, emoji = ?, colorHex = ?, isPhase = ?, isSilent = ? "
                                 "WHERE rowid = ?")
                      .arg(Table));
        q.addBindValue(marker.marker);
        q.addBindValue(marker.emoji);
        q.addBindValue(marker.colorHex);
        q.addBindValue(marker.isPhase ? 1 : 0);
        q.addBindValue(marker.isSilent ? 1 : 0);
        q.addBindValue(marker.key);
        if (!q.exec()) {
            qCCritical(lcMarkers).noquote() << "Marker not changed:" << errorText(q);
            return written(false, errorText(q));
        }
    }
    written(true, {});
    // The id never changes.
    const QString id = it->id;
    *it = marker;
    it->id = id;
    emit changed();
    return true;
}

bool MarkerStore::remove(qint64 key)
{
    // As with update, an unknown key returns false and leaves lastWriteFailure() as it was.
    const auto it = std::find_if(m_markers.begin(), m_markers.end(), [&](const Marker &m) { return m.key == key; });
    if (it == m_markers.end())
        return false;
    if (isPersistent()) {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Table));
        q.addBindValue(key);
        if (!q.exec()) {
            qCCritical(lcMarkers).noquote() << "Marker not deleted:" << errorText(q);
            return written(false, errorText(q));
        }
    }
    written(true, {});
    // Erasing keeps the remaining definitions in their order.
    m_markers.erase(it);
    emit changed();
    return true;
}

bool MarkerStore::seedIfEmpty()
{
    if (!isPersistent()) {
        // In memory, seeding happens only into an empty list; otherwise the call reports that
        // nothing was inserted.
        if (!m_markers.isEmpty())
            return false;
        insertBuiltIns();
        emit changed();
        return true;
    }
    // Taking the write lock before counting makes a second connection wait, so it sees the rows
    // this one inserts and skips seeding.
    if (!begin()) {
        qCCritical(lcMarkers).noquote() << "Markers not seeded:" << m_db.lastError().text();
        return false;
    }
    // Rows this store skipped as unreadable count too: the file is not empty, so nothing is
    // added on top of what the user had.
    QSqlQuery q(m_db);
    // The count comes from the file, not from m_markers, which lacks the skipped rows.
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Table)) || !q.next()) {
        qCCritical(lcMarkers).noquote() << "Markers not seeded:" << errorText(q);
        q.finish();
        rollback();
        return false;
    }
    const bool empty = q.value(0).toLongLong() == 0;
    q.finish();
    bool ok = true;
    if (empty) {
        ok = insertBuiltIns();
    }
    if (!ok) {
        rollback();
        return false;
    }
    if (!commit())
        return false;
    // Another connection may have seeded first: show what the file holds.
    const QList<Marker> before = m_markers;
    // Reload picks up the new rows with their keys, which insertBuiltIns did not add to the list;
    // if the reload fails, the old list stays.
    reload();
    // The signal fires only when the list differs, for example not when the file already held
    // exactly these rows.
    if (m_markers != before)
        emit changed();
    // Reports whether this call inserted, not whether the list changed.
    return empty;
}

bool MarkerStore::resetDefaults()
{
    if (!isPersistent()) {
        m_markers.clear();
        // In memory the new keys continue from m_nextMemoryKey rather than restarting at 1.
        insertBuiltIns();
        emit changed();
        return true;
    }
    if (!begin()) {
        qCCritical(lcMarkers).noquote() << "Markers not reset:" << m_lastSqlError;
        // begin has already set m_lastSqlError.
        return written(false, m_lastSqlError);
    }
    QSqlQuery q(m_db);
    // The delete and the new built-ins share one transaction, so a failed insert also undoes the
    // delete.
    bool ok = q.exec(QStringLiteral("DELETE FROM %1").arg(Table));
    if (!ok) {
        m_lastSqlError = errorText(q);
        qCCritical(lcMarkers).noquote() << "Markers not reset:" << m_lastSqlError;
    }
    q.finish();
    ok = ok && insertBuiltIns();
    if (!ok) {
        rollback();
        return written(false, m_lastSqlError);
    }
    if (!commit())
        return written(false, m_lastSqlError);
    written(true, {});
    // Reload gives the list the new rows and their fresh keys.
    reload();
    emit changed();
    return true;
}

} // namespace qv
