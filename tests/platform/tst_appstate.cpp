/*
 * Checks that AppState follows a tracked window through showing, minimising, restoring, maximising
 * and hiding, and signals only on real changes. It also checks that DeviceIdiom::resolve prefers
 * an explicit option over a stored preference, reads the preference loosely, and falls back to
 * tablet. Each idiom row writes its preference to its own file in a temporary directory, so rows
 * never see each other's stored value.
 */
#include "AppState.h"
#include "DeviceIdiom.h"
#include "Preferences.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace qv;

// Lives as long as the test object, so every data row can put its preference file here and the
// files go away with it.
class TestAppState : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Active means a visible window that is not minimised; focus plays no part.
    void followsTheWindow()
    {
        QWindow window;
        window.resize(200, 100);
        AppState state;
        QSignalSpy became(&state, &AppState::becameActive);
        QSignalSpy resigned(&state, &AppState::resignedActive);

        // Tracking reports the window's current state at once: the not yet shown window already
        // counts as one resignation, which is why resigned reads 1 before any show.
        state.track(&window);
        QVERIFY(!state.isActive()); // not shown yet
        QCOMPARE(resigned.count(), 1);

        window.show();
        QVERIFY(state.isActive());
        QCOMPARE(became.count(), 1);

        window.showMinimized();
        QVERIFY(!state.isActive());
        QCOMPARE(resigned.count(), 2);

        window.showNormal();
        QVERIFY(state.isActive());
        QCOMPARE(became.count(), 2);

        window.showMaximized(); // still in front: no change, no signal
        QVERIFY(state.isActive());
        QCOMPARE(became.count(), 2);

        window.hide();
        QVERIFY(!state.isActive());
        QCOMPARE(resigned.count(), 3);
    }

    void setterNotifiesOnlyOnChange()
    {
        AppState state;
        QSignalSpy changed(&state, &AppState::activeChanged);
        // A new AppState already counts as active, so setting true is no change and sends nothing;
        // the second false below is a duplicate and is ignored, leaving exactly one signal.
        state.setActive(true);
        QCOMPARE(changed.count(), 0);
        state.setActive(false);
        state.setActive(false);
        QCOMPARE(changed.count(), 1);
    }

    void idiom_data()
    {
        QTest::addColumn<int>("option"); // -1: none, else DeviceIdiom::Idiom
        QTest::addColumn<QString>("stored"); // empty: not stored
        QTest::addColumn<int>("expected");
        const int phone = int(DeviceIdiom::Idiom::Phone), tablet = int(DeviceIdiom::Idiom::Tablet);
        QTest::newRow("desktop default") << -1 << QString() << tablet;
        QTest::newRow("stored phone") << -1 << QStringLiteral("phone") << phone;
        QTest::newRow("stored tablet") << -1 << QStringLiteral("tablet") << tablet;
        QTest::newRow("stored with case and blanks") << -1 << QStringLiteral(" Phone ") << phone;
        // An unrecognised stored value is treated like no value and gives the same tablet default
        // as the empty row.
        QTest::newRow("stored nonsense") << -1 << QStringLiteral("watch") << tablet;
        QTest::newRow("option wins") << phone << QStringLiteral("tablet") << phone;
        QTest::newRow("option tablet") << tablet << QStringLiteral("phone") << tablet;
    }
    void idiom()
    {
        QFETCH(int, option);
        QFETCH(QString, stored);
        QFETCH(int, expected);
        // The file name comes from the row's data tag with spaces turned to underscores, one file
        // per row, so a value stored for one row cannot leak into another.
        Preferences prefs(m_dir.filePath(QStringLiteral("idiom-%1.ini").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
        if (!stored.isEmpty())
            prefs.set(prefkeys::deviceIdiom, stored);
        // -1 in the table becomes no option at all, letting the stored preference or the default
        // decide.
        const auto opt = option < 0 ? std::nullopt : std::optional(DeviceIdiom::Idiom(option));
        const DeviceIdiom idiom(DeviceIdiom::resolve(opt, prefs));
        QCOMPARE(int(idiom.idiom()), expected);
        QCOMPARE(idiom.isPhone(), expected == int(DeviceIdiom::Idiom::Phone));
        QCOMPARE(idiom.isTablet(), !idiom.isPhone());
        // QObject::property reads through the meta-object, so this also checks isPhone is exposed
        // as a property, not only as a C++ method.
        QCOMPARE(idiom.property("isPhone").toBool(), idiom.isPhone()); // what QML reads
    }
};

QTEST_MAIN(TestAppState)
#include "tst_appstate.moc"
