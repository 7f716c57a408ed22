#include "AppInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;

class TestAppInfo : public QObject
{
    Q_OBJECT
private slots:
    void compileDateFormat_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("two-digit day") << QDateTime(QDate(2026, 12, 14), QTime(14, 9, 58)) << "14Dec/2026 02:09";
        QTest::newRow("one-digit day") << QDateTime(QDate(2027, 3, 4), QTime(9, 5)) << "04Mar/2027 09:05";
        // The week-based year and the 12-hour clock: 29 Dec 2025 is in week 1 of 2026.
        QTest::newRow("29 December, 16:30") << QDateTime(QDate(2025, 12, 29), QTime(16, 30)) << "29Dec/2026 04:30";
        QTest::newRow("30 December") << QDateTime(QDate(2024, 12, 30), QTime(23, 59, 59)) << "30Dec/2025 11:59";
        // ... and 1 Jan 2027 is in week 53 of 2026.
        QTest::newRow("New Year's Day") << QDateTime(QDate(2027, 1, 1), QTime(12, 0)) << "01Jan/2026 12:00";
        QTest::newRow("mid-year") << QDateTime(QDate(2025, 7, 1), QTime(15, 30)) << "01Jul/2025 03:30";
        QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 5), QTime(0, 0, 1)) << "05Jan/2026 12:00";
        QTest::newRow("no moment") << QDateTime() << "No Compile Date";
    }
    void compileDateFormat()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(AppInfo::compileDateText(when), text);
    }

    // The compile date is the executable file's creation time: its birth time where the file
    // system keeps one, else when it was last written; never the moment a source was compiled.
    void compileDateFromTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qorview"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("\x7f" "ELF");
        // Written long ago as far as the modification time goes.
        const QDateTime written(QDate(2024, 12, 30), QTime(23, 59));
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        file.close();

        const QDateTime born = QFileInfo(path).birthTime();
        const std::optional<QDateTime> when = AppInfo::executableCreationTime(path);
        QVERIFY(when.has_value());
        if (born.isValid()) {
            // The file system keeps a birth time: that one (now, not the modification time).
            QCOMPARE(*when, born.toLocalTime());
            QVERIFY(when->date() != written.date());
        } else {
            QCOMPARE(*when, written);
            QCOMPARE(AppInfo::compileDateOf(path), QStringLiteral("30Dec/2025 11:59"));
        }
        QCOMPARE(AppInfo::compileDateOf(path), AppInfo::compileDateText(*when));
        // A later write moves the modification time, not the creation time.
        if (born.isValid()) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
            QVERIFY(file.setFileTime(QDateTime(QDate(2030, 6, 1), QTime(8, 0)), QFileDevice::FileModificationTime));
            file.close();
            QCOMPARE(AppInfo::executableCreationTime(path), when);
        }
    }

    void compileDateWithoutAFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/qorview");
        QTest::newRow("no path") << QString();
    }
    void compileDateWithoutAFile()
    {
        QFETCH(QString, path);
        QVERIFY(!AppInfo::executableCreationTime(path).has_value());
        QCOMPARE(AppInfo::compileDateOf(path), QStringLiteral("No Compile Date"));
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
        // The running program's own file: here the test's executable.
        QCOMPARE(AppInfo::compileDate(), AppInfo::compileDateOf(QCoreApplication::applicationFilePath()));
        QVERIFY(AppInfo::compileDate() != QStringLiteral("No Compile Date"));
        QCOMPARE(AppInfo::footerText(), QStringLiteral("App Version ") + AppInfo::appVersion() + QStringLiteral("b") +
                                            AppInfo::appBuild() + QStringLiteral("- ") + AppInfo::compileDate());
    }
};

QTEST_GUILESS_MAIN(TestAppInfo)
#include "tst_appinfo.moc"
