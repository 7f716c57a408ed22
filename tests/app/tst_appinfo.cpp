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
        QTest::newRow("two-digit day") << "Dec 14 2026" << "14:09:58" << "14Dec/2026 14:09";
        QTest::newRow("padded day") << "Mar  4 2027" << "09:05:00" << "04Mar/2027 09:05";
        // Calendar year, not the week-based one: 30 Dec 2024 falls in week 1 of 2025.
        QTest::newRow("year end") << "Dec 30 2024" << "23:59:59" << "30Dec/2024 23:59";
        // 24-hour clock: the afternoon does not read as the morning.
        QTest::newRow("afternoon") << "Jul  1 2025" << "15:30:00" << "01Jul/2025 15:30";
        QTest::newRow("midnight") << "Jan  1 2026" << "00:00:01" << "01Jan/2026 00:00";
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
        QCOMPARE(AppInfo::compileDateText(QDateTime(QDate(2026, 10, 3), QTime(7, 8))), QStringLiteral("03Oct/2026 07:08"));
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
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d[A-Z][a-z][a-z]/\\d{4} \\d\\d:\\d\\d$"))
                    .match(AppInfo::compileDate())
                    .hasMatch());
        QCOMPARE(AppInfo::footerText(), QStringLiteral("App Version ") + AppInfo::appVersion() + QStringLiteral("b") +
                                            AppInfo::appBuild() + QStringLiteral("- ") + AppInfo::compileDate());
    }
};

QTEST_GUILESS_MAIN(TestAppInfo)
#include "tst_appinfo.moc"
