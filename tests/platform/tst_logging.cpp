/*
 * Checks the logging setup: each named category function reports a fixed dotted name, and once
 * installLogPattern has run, Qt's message formatter and formattedConsoleLine both produce a
 * local-time stamp to the millisecond, the category in brackets, and the message text unchanged.
 */
#include "Logging.h"

#include <QtTest>

using namespace qv;

// Each slot builds its own message contexts by hand, so no real log output is needed; only the
// formatting is compared.
class TestLogging : public QObject
{
    Q_OBJECT
private slots:
    // Log filters and consoles select by these exact names.
    void categoryNames()
    {
        QCOMPARE(QByteArray(lcBleConnection().categoryName()), QByteArray("ble.connection"));
        QCOMPARE(QByteArray(lcBleCommand().categoryName()), QByteArray("ble.command"));
        QCOMPARE(QByteArray(lcBleParser().categoryName()), QByteArray("ble.parser"));
        QCOMPARE(QByteArray(lcUpdate().categoryName()), QByteArray("update"));
    }

    // With the pattern every line reads "<local time> [<category>] <text>", the text unchanged.
    void linesCarryTimeAndCategory()
    {
        // qFormatLogMessage uses whatever pattern is current in the process, so the pattern must
        // be installed before anything is formatted.
        installLogPattern();
        // The stamp is 23 characters followed by a space: a four-digit year, two-digit month and
        // day, hours, minutes, seconds, and three-digit milliseconds.
        const QString stamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ");
        // Only the category matters to the pattern, so file, line and function are left null and
        // zero.
        const QMessageLogContext command(nullptr, 0, nullptr, lcBleCommand().categoryName());
        const QString line = qFormatLogMessage(QtWarningMsg, command, QStringLiteral("Command rejected: missing peripheral"));
        QVERIFY2(QRegularExpression(QStringLiteral("^") + stamp + QStringLiteral("\\[ble\\.command\\] Command rejected: missing peripheral$"))
                     .match(line)
                     .hasMatch(),
                 qPrintable(line));
        // Console lines take the category console, and non-ASCII characters and quotes pass
        // through as they are.
        const QString console = formattedConsoleLine(QStringLiteral("⚡ Marker sent: \"x\""));
        QVERIFY2(QRegularExpression(QStringLiteral("^") + stamp + QStringLiteral("\\[console\\] ⚡ Marker sent: \"x\"$")).match(console).hasMatch(),
                 qPrintable(console));
        // Qt's own lines and the QML engine's carry their category too.
        for (const char *category : {"default", "qml"}) {
            const QMessageLogContext own(nullptr, 0, nullptr, category);
            const QString ownLine = qFormatLogMessage(QtWarningMsg, own, QStringLiteral("QStandardPaths: not set"));
            QVERIFY2(QRegularExpression(QStringLiteral("^") + stamp + QStringLiteral("\\[") + QLatin1String(category)
                                        + QStringLiteral("\\] QStandardPaths: not set$"))
                         .match(ownLine)
                         .hasMatch(),
                     qPrintable(ownLine));
        }
        // The stamp is the moment of the line, to the millisecond.
        const QDateTime when = QDateTime::fromString(console.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        // The first 23 characters are the stamp without its trailing space; parsing it with the
        // matching format proves the field order, and the one-minute window only allows for a slow
        // run.
        QVERIFY(when.isValid());
        QVERIFY(qAbs(when.msecsTo(QDateTime::currentDateTime())) < 60000);
    }
};

QTEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
