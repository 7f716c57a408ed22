#pragma once

#include "Marker.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qv {

// The user's marker definitions, kept in one SQLite file (markers.sqlite in the app's data
// folder) on one main-thread connection. Every change is written at once (no save step) and
// followed by one changed(). The list keeps insertion order.
//
// Nothing here ever deletes, recreates or overwrites the file. A file that cannot be opened, or
// that a newer version of the app wrote, is left as it is: the store then keeps the definitions
// in memory for this run and says why in problem(). Rows that cannot be read (no name, a field
// of the wrong type) are logged and skipped, and stay in the file.
class MarkerStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app entry owns the marker store")
    Q_PROPERTY(bool persistent READ isPersistent CONSTANT)
    Q_PROPERTY(QString problem READ problem CONSTANT)
public:
    // The schema this build writes; older files gain the missing columns when opened.
    static constexpr int SchemaVersion = 1;

    // <AppDataLocation>/markers.sqlite (moved by XDG_DATA_HOME).
    static QString defaultFilePath();

    explicit MarkerStore(const QString &filePath = defaultFilePath(), QObject *parent = nullptr);
    ~MarkerStore() override;

    QString filePath() const { return m_filePath; }
    // False when the file could not be used: changes then last until the app quits.
    bool isPersistent() const { return m_db.isValid() && m_db.isOpen(); }
    // Why the definitions cannot be saved; empty while they can.
    QString problem() const { return m_problem; }
    // Why the last change (add, update, remove, reset) was not stored, in the user's words
    // ("the markers file is read-only"); empty after a change that was stored.
    QString lastWriteFailure() const { return m_writeFailure; }

    // Every definition, in insertion order.
    const QList<Marker> &markers() const { return m_markers; }
    std::optional<Marker> find(qint64 key) const;

    // Stores a new definition; false (nothing changed) when the write failed.
    bool add(const Marker &marker);
    // Writes the fields of the stored definition with marker.key; its id and place stay.
    bool update(const Marker &marker);
    bool remove(qint64 key);
    // Inserts the built-in markers when the store holds no definition: checked and inserted in
    // one transaction, so two callers at once insert them once. True when it inserted.
    bool seedIfEmpty();
    // Deletes every definition and inserts the built-in markers with new ids, in one transaction:
    // on a failure nothing changes.
    bool resetDefaults();

signals:
    void changed();

private:
    void open();
    bool prepareSchema();
    void giveUp(const QString &reason, const QString &detail = {});
    bool reload();
    bool insertRow(Marker &marker);
    bool begin();
    bool commit();
    void rollback();
    void memoryInsert(Marker marker);
    // Keeps the reason of a failed write (the SQLite error text) for lastWriteFailure().
    bool written(bool ok, const QString &error);
    // The built-in markers, into the file (inside the caller's transaction) or into memory.
    bool insertBuiltIns();

    QString m_filePath;
    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_problem;
    QString m_writeFailure;
    QString m_lastSqlError;
    QList<Marker> m_markers;
    qint64 m_nextMemoryKey = 1;
};

} // namespace qv
