#include "AppInfo.h"

#include <QLocale>
#include <QtTest>

using namespace qv;

class TestAppInfo : public QObject
{
    Q_OBJECT
private slots:
    void compilerTimestamp_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("two-digit day") << "Dec 14 2026" << "14:09:58" << "14Dec/2026 02:09";
        QTest::newRow("padded day") << "Mar  4 2027" << "09:05:00" << "04Mar/2027 09:05";
        // The week-based year and the 12-hour clock: 29 Dec 2025 is in week 1 of 2026.
        QTest::newRow("29 December, 16:30") << "Dec 29 2025" << "16:30:00" << "29Dec/2026 04:30";
        QTest::newRow("30 December") << "Dec 30 2024" << "23:59:59" << "30Dec/2025 11:59";
        // ... and 1 Jan 2027 is in week 53 of 2026.
        QTest::newRow("New Year's Day") << "Jan  1 2027" << "12:00:00" << "01Jan/2026 12:00";
        QTest::newRow("mid-year") << "Jul  1 2025" << "15:30:00" << "01Jul/2025 03:30";
        QTest::newRow("midnight") << "Jan  5 2026" << "00:00:01" << "05Jan/2026 12:00";
        QTest::newRow("unknown month") << "Foo 14 2026" << "14:09:58" << "No Compile Date";
        QTest::newRow("bad day") << "Feb 30 2026" << "14:09:58" << "No Compile Date";
        QTest::newRow("bad time") << "Feb 10 2026" << "25:09:58" << "No Compile Date";
        QTest::newRow("empty") << "" << "" << "No Compile Date";
    }
    void compilerTimestamp()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QString, text);
        const auto when = AppInfo::parseCompilerTimestamp(date, time);
        QCOMPARE(AppInfo::compileDateText(when.value_or(QDateTime())), text);
    }

    // Month names stay English whatever the user's locale.
    void monthNamesIgnoreLocale()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = AppInfo::compileDateText(QDateTime(QDate(2026, 5, 3), QTime(7, 8)));
        QLocale::setDefault(saved);
        QCOMPARE(text, QStringLiteral("03May/2026 07:08"));
        QCOMPARE(AppInfo::compileDateText(QDateTime(QDate(2026, 10, 3), QTime(19, 8))), QStringLiteral("03Oct/2026 07:08"));
    }

    void fallbacks()
    {
        QCOMPARE(AppInfo::versionText(QString()), QStringLiteral("no version info"));
        QCOMPARE(AppInfo::versionText(QStringLiteral("  ")), QStringLiteral("no version info"));
        QCOMPARE(AppInfo::versionText(QStringLiteral("1.4.2")), QStringLiteral("1.4.2"));
        QCOMPARE(AppInfo::installedVersionText(QStringLiteral(" ")), QStringLiteral("0"));
        QCOMPARE(AppInfo::installedVersionText(QStringLiteral("1.4.2")), QStringLiteral("1.4.2"));
        QCOMPARE(AppInfo::buildText(QString()), QStringLiteral("no"));
        QCOMPARE(AppInfo::buildText(QStringLiteral("57")), QStringLiteral("57"));
    }

    void footer()
    {
        QCOMPARE(AppInfo::footerText(QStringLiteral("1.4.2"), QStringLiteral("57"), QStringLiteral("14Dec/2026 14:09")),
                 QStringLiteral("App Version 1.4.2b57- 14Dec/2026 14:09"));
        QCOMPARE(AppInfo::footerText(QStringLiteral("no version info"), QStringLiteral("no"), QStringLiteral("No Compile Date")),
                 QStringLiteral("App Version no version infobno- No Compile Date"));
    }

    // The built app's own texts come from the build.
    void ownTexts()
    {
        QCOMPARE(AppInfo::appVersion(), QStringLiteral(QORVIEW_VERSION));
        QCOMPARE(AppInfo::appBuild(), QStringLiteral(QORVIEW_BUILD));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d[A-Z][a-z][a-z]/\\d{4} (0[1-9]|1[0-2]):[0-5]\\d$"))
                    .match(AppInfo::compileDate())
                    .hasMatch());
        QCOMPARE(AppInfo::footerText(), QStringLiteral("App Version ") + AppInfo::appVersion() + QStringLiteral("b") +
                                            AppInfo::appBuild() + QStringLiteral("- ") + AppInfo::compileDate());
    }
};

QTEST_GUILESS_MAIN(TestAppInfo)
#include "tst_appinfo.moc"
