// The marker store on a scratch data folder: changes written at once, reopening, seeding once,
// the reset as one transaction, older and newer files.
#include "LogCapture.h"
#include "MarkerListModel.h"
#include "MarkerStore.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace qv;
using qv::test::LogCapture;

namespace {

// Runs statements on a file through a connection of the test's own (another "app").
bool execOn(const QString &file, const QStringList &statements, QString *error = nullptr)
{
    // Opens a separate connection named "fixture" on the file and runs the statements in order,
    // stopping at the first failure and copying its error text if asked. Returns false when
    // opening or any statement fails.
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString &s : statements) {
            if (!ok)
                break;
            ok = q.exec(s);
            if (!ok && error)
                *error = q.lastError().text();
        }
        q.finish();
        // The inner block destroys the query and database handle before `removeDatabase`; removing
        // the connection while they are alive would leave it in use.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return ok;
}

// Returns the first column of the first row, or an invalid QVariant when the statement fails or
// yields no row; the scoping is the same as in `execOn`.
QVariant scalarOn(const QString &file, const QString &statement)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        if (q.exec(statement) && q.next())
            value = q.value(0);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return value;
}

// SHA-256 of the file's bytes, used to show that a file was left byte-for-byte the same; an
// unreadable file hashes as empty data.
QByteArray digestOf(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList namesOf(const MarkerStore &store)
{
    QStringList names;
    for (const Marker &m : store.markers())
        names << m.marker;
    return names;
}

} // namespace

class TestMarkerStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // Path of the default store file, re-read before each test.
    QString m_file;

private slots:
    // Points the data folder at the temporary directory before any store is built;
    // `fileLivesInTheDataFolder` checks that the default path follows it.
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
    }

    // Each test starts with no markers file, so every store opens as new.
    void init()
    {
        m_file = MarkerStore::defaultFilePath();
        QFile::remove(m_file);
    }

    // Building a store creates the file at once, reports no problem and stamps `user_version` with
    // the current schema version.
    void fileLivesInTheDataFolder()
    {
        QVERIFY(m_file.startsWith(m_data.path() + QLatin1Char('/')));
        QVERIFY(m_file.endsWith(QLatin1String("/markers.sqlite")));
        MarkerStore store;
        QVERIFY(store.isPersistent());
        QVERIFY(store.problem().isEmpty());
        QVERIFY(QFile::exists(m_file));
        QCOMPARE(scalarOn(m_file, QStringLiteral("PRAGMA user_version")).toInt(), MarkerStore::SchemaVersion);
    }

    // Each add, update and remove emits `changed` once (3, 4, 5). Ids are upper-case UUID text,
    // and `update` ignores a changed id.
    void addEditDeleteAndReopen()
    {
        qint64 walkingKey = 0;
        QString walkingId;
        {
            MarkerStore store;
            QSignalSpy changed(&store, &MarkerStore::changed);
            QVERIFY(store.add(makeMarker(QStringLiteral("walking"), QStringLiteral("figure.walk"),
                                         QStringLiteral("#FF0000"), true, false)));
            QVERIFY(store.add(makeMarker(QStringLiteral("coffee"), QString(), QStringLiteral("#00FF00"), false, true)));
            QVERIFY(store.add(makeMarker(QStringLiteral("nap"), QString(), QStringLiteral("#0000FF"), false, true)));
            QCOMPARE(changed.count(), 3);
            QCOMPARE(namesOf(store), (QStringList{"walking", "coffee", "nap"}));
            const Marker walking = store.markers().at(0);
            walkingKey = walking.key;
            walkingId = walking.id;
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                        .match(walkingId)
                        .hasMatch());

            Marker edited = walking;
            edited.marker = QStringLiteral("strolling");
            edited.colorHex = QStringLiteral("#123456");
            edited.isPhase = false;
            edited.isSilent = true;
            edited.emoji = QStringLiteral("tag.fill");
            edited.id = QStringLiteral("not used"); // the id never changes
            QVERIFY(store.update(edited));
            QCOMPARE(changed.count(), 4);
            QVERIFY(store.remove(store.markers().at(1).key));
            QCOMPARE(changed.count(), 5);
        }
        // After reopening, the edited row keeps its key, id and new values, and the deleted
        // "coffee" is gone.
        MarkerStore reopened;
        QCOMPARE(namesOf(reopened), (QStringList{"strolling", "nap"}));
        const Marker first = reopened.markers().at(0);
        QCOMPARE(first.key, walkingKey); // same place
        QCOMPARE(first.id, walkingId);
        QCOMPARE(first.colorHex, QStringLiteral("#123456"));
        QCOMPARE(first.emoji, QStringLiteral("tag.fill"));
        QVERIFY(!first.isPhase);
        QVERIFY(first.isSilent);
        // A new row goes after the old ones, even after a deletion.
        QVERIFY(reopened.add(makeMarker(QStringLiteral("last"), QString(), QStringLiteral("#808080"), false, true)));
        QCOMPARE(namesOf(reopened).last(), QStringLiteral("last"));
        QVERIFY(reopened.markers().last().key > reopened.markers().first().key);
    }

    // Quotes, percent signs, SQL fragments, markup and joined emoji must come back exactly as
    // given after a reopen.
    void namesAreStoredVerbatim_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("quotes") << QStringLiteral("it's \"fine\"");
        QTest::newRow("percent") << QStringLiteral("50% done");
        QTest::newRow("comment") << QStringLiteral("a -- b");
        QTest::newRow("statement") << QStringLiteral("x'); DROP TABLE markers; --");
        QTest::newRow("markup") << QStringLiteral("<b>bold</b><img src=x>");
        QTest::newRow("emoji") << QStringLiteral("run \U0001F3C3\u200D\u2642\uFE0F");
    }
    void namesAreStoredVerbatim()
    {
        QFETCH(QString, name);
        {
            MarkerStore store;
            QVERIFY(store.add(makeMarker(name, QStringLiteral("tag.fill"), QStringLiteral("#808080"), false, true)));
        }
        MarkerStore reopened;
        QCOMPARE(namesOf(reopened), QStringList{name});
    }

    // Two stores on one file. Only the first seed inserts; `b`, which had read an empty file,
    // refuses to seed, reloads a's rows and emits `changed` once. The file holds only two rows.
    // "sitting" is seeded as a silent phase with its own symbol and colour.
    void seedingHappensOnceAcrossConnections()
    {
        MarkerStore a;
        MarkerStore b(m_file); // a second connection on the same file, as a second window would be
        QVERIFY(a.seedIfEmpty());
        QSignalSpy bChanged(&b, &MarkerStore::changed);
        QVERIFY(!b.seedIfEmpty());
        QVERIFY(!a.seedIfEmpty());
        QCOMPARE(namesOf(a), (QStringList{"sitting", "jump"}));
        // b had read an empty file: it now shows what a inserted, and says so.
        QCOMPARE(namesOf(b), (QStringList{"sitting", "jump"}));
        QCOMPARE(bChanged.count(), 1);
        QCOMPARE(scalarOn(m_file, QStringLiteral("SELECT COUNT(*) FROM markers")).toInt(), 2);
        const Marker sitting = a.markers().at(0);
        QCOMPARE(sitting.emoji, QStringLiteral("figure.seated.side"));
        QCOMPARE(sitting.colorHex, QStringLiteral("#4A90D9"));
        QVERIFY(sitting.isPhase && sitting.isSilent);
        QVERIFY(!a.markers().at(1).isPhase);
        // After the user deleted everything, the next seed brings the built-ins back.
        QVERIFY(a.remove(a.markers().at(0).key));
        QVERIFY(a.remove(a.markers().at(0).key));
        QVERIFY(a.seedIfEmpty());
        QCOMPARE(namesOf(a), (QStringList{"sitting", "jump"}));
    }

    // Reset emits one `changed`, leaves only the two built-ins (a user's own "sitting" included
    // among those removed) and gives them new, distinct ids.
    void resetLeavesExactlyTheBuiltIns()
    {
        MarkerStore store;
        QVERIFY(store.seedIfEmpty());
        const QString firstSittingId = store.markers().at(0).id;
        for (const char *name : {"a", "b", "sitting"})
            QVERIFY(store.add(makeMarker(QString::fromLatin1(name), QString(), QStringLiteral("#808080"), false, true)));
        QSignalSpy changed(&store, &MarkerStore::changed);
        QVERIFY(store.resetDefaults());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(namesOf(store), (QStringList{"sitting", "jump"}));
        QVERIFY(store.markers().at(0).id != firstSittingId);
        QVERIFY(store.markers().at(0).id != store.markers().at(1).id);
        QCOMPARE(scalarOn(m_file, QStringLiteral("SELECT COUNT(*) FROM markers")).toInt(), 2);
    }

    // A trigger aborts any insert of "jump". The reset fails after its delete and first insert,
    // yet memory, file and signals show no change, so the reset is undone as a whole; the failure
    // is logged under "markers".
    void aFailedResetKeepsTheUsersMarkers()
    {
        {
            MarkerStore store;
            for (const char *name : {"walking", "coffee"})
                QVERIFY(store.add(makeMarker(QString::fromLatin1(name), QString(), QStringLiteral("#808080"), false, true)));
        }
        // The file refuses the second built-in: the reset fails after deleting and inserting.
        QVERIFY(execOn(m_file, {QStringLiteral("CREATE TRIGGER refuseJump BEFORE INSERT ON markers WHEN NEW.marker = "
                                               "'jump' BEGIN SELECT RAISE(ABORT, 'refused'); END")}));
        MarkerStore store;
        QSignalSpy changed(&store, &MarkerStore::changed);
        LogCapture log;
        QVERIFY(!store.resetDefaults());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(namesOf(store), (QStringList{"walking", "coffee"}));
        MarkerStore reopened;
        QCOMPARE(namesOf(reopened), (QStringList{"walking", "coffee"}));
        QVERIFY(!log.linesOf(QStringLiteral("markers")).isEmpty());
        // A seed that fails half-way leaves the file empty, not half seeded.
        QVERIFY(store.remove(store.markers().at(0).key));
        QVERIFY(store.remove(store.markers().at(0).key));
        // The same trigger makes seeding an emptied file fail, and the file keeps zero rows rather
        // than "sitting" alone.
        QVERIFY(!store.seedIfEmpty());
        QCOMPARE(scalarOn(m_file, QStringLiteral("SELECT COUNT(*) FROM markers")).toInt(), 0);
    }

    void anOlderFileGainsColumnsAndReadsWithDefaults()
    {
        QFile fixture(test::dataPath(QStringLiteral("markers-old-schema.sql")));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QStringList statements;
        // Splits the fixture on semicolons, drops lines starting with "--" and skips statements
        // left blank, then runs the rest through `execOn`.
        for (const QString &s : QString::fromUtf8(fixture.readAll()).split(QLatin1Char(';'))) {
            QStringList lines;
            for (const QString &line : s.split(QLatin1Char('\n')))
                if (!line.startsWith(QLatin1String("--")))
                    lines << line;
            if (!lines.join(QString()).trimmed().isEmpty())
                statements << lines.join(QLatin1Char('\n'));
        }
        QString error;
        QVERIFY2(execOn(m_file, statements, &error), qPrintable(error));

        // Opening the old file upgrades it in place: two rows read (missing symbol empty, missing
        // flag at its default), two others are skipped and logged, and `user_version` becomes the
        // current one.
        LogCapture log;
        MarkerStore store;
        QVERIFY(store.isPersistent());
        QCOMPARE(namesOf(store), (QStringList{"walking", "lying"}));
        const Marker walking = store.markers().at(0);
        QCOMPARE(walking.id, QStringLiteral("7D444840-9DC0-11D1-B245-5FFDCE74FAD2"));
        QCOMPARE(walking.emoji, QString());
        QCOMPARE(walking.colorHex, QStringLiteral("#808080"));
        QVERIFY(walking.isPhase);
        QVERIFY(walking.isSilent);
        QVERIFY(!store.markers().at(1).isPhase); // a missing flag reads as its default
        const QStringList lines = log.linesOf(QStringLiteral("markers"));
        QCOMPARE(lines.filter(QStringLiteral("skipped")).size(), 2);
        QCOMPARE(scalarOn(m_file, QStringLiteral("PRAGMA user_version")).toInt(), MarkerStore::SchemaVersion);
        // The unreadable rows stay in the file.
        QCOMPARE(scalarOn(m_file, QStringLiteral("SELECT COUNT(*) FROM markers")).toInt(), 4);
        // and new rows get the stored defaults of the new columns
        QVERIFY(store.add(makeMarker(QStringLiteral("new"), QString(), QStringLiteral("#010203"), false, false)));
        MarkerStore reopened;
        QCOMPARE(namesOf(reopened), (QStringList{"walking", "lying", "new"}));
        QVERIFY(!reopened.markers().at(2).isSilent);
    }

    // Two files the store must not touch: one with `user_version` 7 and an extra column, and one
    // that is not SQLite at all. Each row gives the on-screen problem and a fragment of the logged
    // detail.
    void unusableFilesAreLeftUntouched_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("logged");
        QTest::newRow("newer schema")
            << QByteArray("newer")
            << "The markers file cannot be used: it was written by a newer version of the app. Markers are kept in "
               "memory until the app quits."
            << "it was written by a newer version of the app (schema 7, this app reads up to";
        QTest::newRow("not a database")
            << QByteArray("garbage")
            << "The markers file cannot be used: it is not a markers database. Markers are kept in memory until the "
               "app quits."
            << "it is not a markers database (file is not a database";
    }
    void unusableFilesAreLeftUntouched()
    {
        QFETCH(QByteArray, setup);
        QFETCH(QString, problem);
        QFETCH(QString, logged);
        if (setup == "newer") {
            QVERIFY(execOn(m_file, {QStringLiteral("CREATE TABLE markers (rowKey INTEGER PRIMARY KEY, id TEXT, marker "
                                                   "TEXT, shape TEXT)"),
                                    QStringLiteral("INSERT INTO markers (id, marker, shape) VALUES ('X', 'future', 'star')"),
                                    QStringLiteral("PRAGMA user_version = 7")}));
        } else {
            QFile f(m_file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("these are not the markers you are looking for\n").repeated(100));
        }
        // Digest taken before any store opens the file, compared after the store is gone.
        const QByteArray before = digestOf(m_file);
        LogCapture log;
        {
            MarkerStore store;
            // The store falls back to memory: it is not persistent, shows the plain problem text,
            // and still seeds, adds, updates, removes and resets.
            QVERIFY(!store.isPersistent());
            // Plain words on screen; the database's own text goes to the log only.
            QCOMPARE(store.problem(), problem);
            const QStringList lines = log.linesOf(QStringLiteral("markers"));
            QVERIFY2(lines.join('\n').contains(logged), qPrintable(lines.join('\n')));
            // The app works on in memory: seed, add, reset.
            QVERIFY(store.markers().isEmpty());
            QVERIFY(store.seedIfEmpty());
            QCOMPARE(namesOf(store), (QStringList{"sitting", "jump"}));
            QVERIFY(store.add(makeMarker(QStringLiteral("x"), QString(), QStringLiteral("#808080"), false, true)));
            QVERIFY(store.update(store.markers().at(2)));
            QVERIFY(store.remove(store.markers().at(0).key));
            QVERIFY(store.resetDefaults());
            QCOMPARE(namesOf(store), (QStringList{"sitting", "jump"}));
        }
        QCOMPARE(digestOf(m_file), before);
    }

    // Each store change resets the list model once. The roles give the stored text as is (markup
    // and the unreadable colour string "nope"), while ColorRole falls back to `markerGrey()` for a
    // colour it cannot read.
    void listModelFollowsTheStore()
    {
        MarkerStore store;
        MarkerListModel model(&store);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QVERIFY(store.add(makeMarker(QStringLiteral("<b>x</b>"), QStringLiteral("star.fill"), QStringLiteral("nope"), true,
                                     false)));
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex i = model.index(0);
        QCOMPARE(i.data(MarkerListModel::MarkerRole).toString(), QStringLiteral("<b>x</b>"));
        QCOMPARE(i.data(MarkerListModel::EmojiRole).toString(), QStringLiteral("star.fill"));
        QCOMPARE(i.data(MarkerListModel::ColorHexRole).toString(), QStringLiteral("nope"));
        QCOMPARE(i.data(MarkerListModel::ColorRole).value<QColor>(), markerGrey());
        QVERIFY(i.data(MarkerListModel::IsPhaseRole).toBool());
        QVERIFY(!i.data(MarkerListModel::IsSilentRole).toBool());
        QCOMPARE(i.data(MarkerListModel::KeyRole).toLongLong(), store.markers().at(0).key);
        // QML reaches the data by these role names, so each listed name must be present.
        const QHash<int, QByteArray> roles = model.roleNames();
        for (const char *name : {"markerKey", "markerId", "marker", "emoji", "colorHex", "isPhase", "isSilent", "color"})
            QVERIFY(roles.values().contains(QByteArray(name)));
    }
};

QTEST_GUILESS_MAIN(TestMarkerStore)
#include "tst_markerstore.moc"
