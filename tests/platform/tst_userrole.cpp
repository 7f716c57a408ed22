/*
 * Checks how a stored role text becomes a UserRole. Only the exact word "participant" gives a
 * participant; every other text, including an empty or absent preference, counts as leader. Each
 * case goes through both the text helpers and a Preferences file in a temporary folder, so the
 * stored path and the parsed path must agree.
 */
#include "PreferenceKeys.h"
#include "Preferences.h"
#include "UserRole.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qv;

class TestUserRole : public QObject
{
    Q_OBJECT
private slots:
    void storedText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("participant");
        QTest::newRow("participant") << "participant" << true;
        QTest::newRow("leader") << "leader" << false;
        QTest::newRow("empty") << "" << false;
        // Matching is exact: case is not folded and surrounding spaces are not trimmed, so these
        // rows read as leader.
        QTest::newRow("capitalised") << "Participant" << false;
        QTest::newRow("blank around") << " participant " << false;
        QTest::newRow("other word") << "admin" << false;
    }
    void storedText()
    {
        QFETCH(QString, stored);
        QFETCH(bool, participant);
        QCOMPARE(userRoleOf(stored) == UserRole::participant, participant);
        QCOMPARE(isLeader(stored), !participant);

        QTemporaryDir dir;
        // Each run gets a fresh temporary folder, so the file starts empty and only the value set
        // here is read back.
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        prefs.set(prefkeys::userRole, stored);
        QCOMPARE(currentUserRole(prefs) == UserRole::participant, participant);
        QCOMPARE(isLeader(prefs), !participant);
    }

    void absentIsLeader()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath(QStringLiteral("p.ini")));
        // No stored value at all gives leader, the same as any unrecognised text.
        QCOMPARE(currentUserRole(prefs), UserRole::leader);
        QVERIFY(isLeader(prefs));
    }

    // Building a role from a text accepts only the two raw values.
    void rawValues()
    {
        QCOMPARE(userrole::fromRawValue(QStringLiteral("participant")), std::optional(UserRole::participant));
        QCOMPARE(userrole::fromRawValue(QStringLiteral("leader")), std::optional(UserRole::leader));
        // Unlike userRoleOf, which falls back to leader, fromRawValue gives no role for an unknown
        // or empty text.
        QVERIFY(!userrole::fromRawValue(QStringLiteral("Leader")));
        QVERIFY(!userrole::fromRawValue(QString()));
        // Round-trips each role through its raw text, so rawValue and fromRawValue must stay
        // inverses of each other.
        for (UserRole role : {UserRole::participant, UserRole::leader})
            QCOMPARE(userrole::fromRawValue(userrole::rawValue(role)), std::optional(role));
    }
};

QTEST_GUILESS_MAIN(TestUserRole)
#include "tst_userrole.moc"
