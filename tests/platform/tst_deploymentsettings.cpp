#include "DeploymentSettings.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;

namespace {
const QString ShippedServer = QStringLiteral("https://updates.qorview.example");
const QString ShippedManual = QStringLiteral("https://www.qorview.example/manual");

// PBKDF2-HMAC-SHA256, password "password", salt "salt": the published test vectors, written as
// stored forms by hand (salt "c2FsdA" is base64 of "salt").
const QString VectorOneIteration =
    QStringLiteral("pbkdf2-sha256$1$c2FsdA==$") +
    QString::fromLatin1(QByteArray::fromHex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b").toBase64());
const QString Vector4096 =
    QStringLiteral("pbkdf2-sha256$4096$c2FsdA$") +
    QString::fromLatin1(QByteArray::fromHex("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a")
                            .toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
} // namespace

class TestDeploymentSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString writeFile(const QByteArray &text)
    {
        static int n = 0;
        const QString path = m_dir.filePath(QStringLiteral("deployment-%1.ini").arg(++n));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
        f.write(text);
        return path;
    }

private slots:
    void init() { qunsetenv(DeploymentSettings::FileVariable); }

    void shippedDefaultsWithoutAFile()
    {
        DeploymentSettings s;
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no file at"));
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no leader password configured"));
        s.load(m_dir.filePath(QStringLiteral("missing.ini")));
        QCOMPARE(s.loadedFile(), QString());
        QCOMPARE(s.updateServer(), ShippedServer);
        QCOMPARE(s.manualAddress(), ShippedManual);
        QVERIFY(!s.supportPhone().isEmpty());
        QVERIFY(s.supportEmail().contains(QLatin1Char('@')));
        // No leader password is shipped: nobody signs in as leader until one is configured.
        QVERIFY(!s.hasLeaderPassword());
        QVERIFY(!s.verifyLeaderPassword(QStringLiteral("password")));
        QVERIFY(!s.verifyLeaderPassword(QString()));
    }

    void fileValuesWin()
    {
        const QString path = writeFile("updateServer=https://fw.example.org:8443/\n"
                                       "manualAddress=https://docs.example.org/viewer?file=manual.pdf\n"
                                       "supportPhone=+31 20 555 0100\n"
                                       "supportEmail=help@example.org\n"
                                       "leaderPasswordHash=" + VectorOneIteration.toLatin1() + "\n");
        DeploymentSettings s;
        s.load(path);
        QCOMPARE(s.loadedFile(), path);
        QCOMPARE(s.updateServer(), QStringLiteral("https://fw.example.org:8443"));
        QCOMPARE(s.updateUrl(QStringLiteral("/firmware/latest_firmware")), QUrl(QStringLiteral("https://fw.example.org:8443/firmware/latest_firmware")));
        QCOMPARE(s.manualAddress(), QStringLiteral("https://docs.example.org/viewer?file=manual.pdf"));
        QCOMPARE(s.supportPhone(), QStringLiteral("+31 20 555 0100"));
        QCOMPARE(s.supportEmail(), QStringLiteral("help@example.org"));
        QVERIFY(s.hasLeaderPassword());
        QVERIFY(s.verifyLeaderPassword(QStringLiteral("password")));
        QVERIFY(!s.verifyLeaderPassword(QStringLiteral("Password")));
    }

    void fileFromTheEnvironmentOrConfigFolder()
    {
        const QString path = writeFile("supportEmail=env@example.org\n");
        qputenv(DeploymentSettings::FileVariable, path.toUtf8());
        QCOMPARE(DeploymentSettings::filePath(), path);
        DeploymentSettings s;
        s.load();
        QCOMPARE(s.supportEmail(), QStringLiteral("env@example.org"));
        QCOMPARE(s.updateServer(), ShippedServer); // not in the file: the default stands

        qunsetenv(DeploymentSettings::FileVariable);
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
        QCOMPARE(DeploymentSettings::filePath(), m_dir.filePath(QStringLiteral("QorView/deployment.ini")));
    }

    void rejectedUpdateServers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("http") << QByteArray("http://updates.example.org");
        QTest::newRow("ftp") << QByteArray("ftp://updates.example.org");
        QTest::newRow("file") << QByteArray("file:///etc/passwd");
        QTest::newRow("no scheme") << QByteArray("updates.example.org");
        QTest::newRow("no host") << QByteArray("https://");
        QTest::newRow("user info") << QByteArray("https://admin:secret@updates.example.org");
        QTest::newRow("path") << QByteArray("https://updates.example.org/qor");
        QTest::newRow("query") << QByteArray("https://updates.example.org?x=1");
        QTest::newRow("empty") << QByteArray("");
    }
    void rejectedUpdateServers()
    {
        QFETCH(QByteArray, value);
        const QString path = writeFile("updateServer=" + value + "\n");
        DeploymentSettings s;
        // (never with the password of a user-info address in it)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^(?!.*secret)Deployment setting updateServer=.* rejected: it must be https://host\\[:port\\]; keeping https://updates\\.qorview\\.example"));
        s.load(path);
        QCOMPARE(s.updateServer(), ShippedServer);
    }

    void rejectedManualAddress()
    {
        const QString path = writeFile("manualAddress=javascript:alert(1)\n");
        DeploymentSettings s;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("manualAddress=.* rejected"));
        s.load(path);
        QCOMPARE(s.manualAddress(), ShippedManual);
    }

    void clearTextPasswordIsIgnored()
    {
        const QString path = writeFile("leaderPassword=hunter2hunter\n");
        DeploymentSettings s;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("leaderPassword in the deployment file ignored"));
        s.load(path);
        QVERIFY(!s.hasLeaderPassword());
        QVERIFY(!s.verifyLeaderPassword(QStringLiteral("hunter2hunter")));
    }

    void malformedStoredHashInTheFile()
    {
        const QString path = writeFile("leaderPasswordHash=sha256:abcdef\n");
        DeploymentSettings s;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("leaderPasswordHash .* is not of the form"));
        s.load(path);
        QVERIFY(!s.hasLeaderPassword());
        QVERIFY(!s.verifyLeaderPassword(QStringLiteral("sha256:abcdef")));
    }

    // The INI reader keeps the last of a repeated key without a word: the log names each one
    // given twice, with its lines, whatever the groups around them.
    void repeatedKeysAreNamed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected"); // the log lines about repeated keys
        QTest::addColumn<QString>("supportEmail");
        QTest::newRow("none") << QByteArray("supportEmail=one@example.org\n[Other]\nsupportEmail=x\n")
                              << QStringList{} << "one@example.org";
        QTest::newRow("one after the other")
            << QByteArray("supportEmail=one@example.org\n; the new address\nsupportEmail=two@example.org\n")
            << QStringList{"supportEmail is given 2 times in the deployment file (lines 1, 3)"} << "two@example.org";
        QTest::newRow("two [General] groups")
            << QByteArray("[General]\nsupportEmail=one@example.org\nsupportPhone=1\n[Other]\nsupportEmail=x\n"
                          "[general]\r\nsupportEmail = two@example.org\r\nsupportPhone=2\r\nsupportPhone=3\n")
            << QStringList{"supportEmail is given 2 times in the deployment file (lines 2, 7)",
                           "supportPhone is given 3 times in the deployment file (lines 3, 8, 9)"}
            << "two@example.org";
    }
    void repeatedKeysAreNamed()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        QFETCH(QString, supportEmail);
        const QString path = writeFile(text);
        for (const QString &line : expected)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Deployment setting ") + line + QStringLiteral(": only the last one counts")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        DeploymentSettings s;
        s.load(path);
        QCOMPARE(s.supportEmail(), supportEmail);
    }

    // The stored form is real PBKDF2-HMAC-SHA256 (published vectors), padded or not.
    void knownVectors()
    {
        QVERIFY(DeploymentSettings::verifyPassword(VectorOneIteration, QStringLiteral("password")));
        QVERIFY(DeploymentSettings::verifyPassword(Vector4096, QStringLiteral("password")));
        QVERIFY(!DeploymentSettings::verifyPassword(Vector4096, QStringLiteral("passwore")));
    }

    void hashAndVerify_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << QStringLiteral("Qor-Leader-13") << true;
        QTest::newRow("wrong") << QStringLiteral("Qor-Leader-14") << false;
        QTest::newRow("letter case") << QStringLiteral("qor-leader-13") << false;
        QTest::newRow("trailing blank") << QStringLiteral("Qor-Leader-13 ") << false;
        QTest::newRow("leading blank") << QStringLiteral(" Qor-Leader-13") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void hashAndVerify()
    {
        QFETCH(QString, entered);
        QFETCH(bool, accepted);
        const QString stored = DeploymentSettings::hashPassword(QStringLiteral("Qor-Leader-13"), 1000);
        QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$1000$")));
        QVERIFY(!stored.contains(QStringLiteral("Qor-Leader-13")));
        const QString path = writeFile("leaderPasswordHash=" + stored.toLatin1() + "\n");
        DeploymentSettings s;
        s.load(path);
        QVERIFY(s.hasLeaderPassword());
        QCOMPARE(s.verifyLeaderPassword(entered), accepted);
    }

    void canonicallyEquivalentTextsMatch()
    {
        const QString composed = QStringLiteral("caf\u00e9");    // é as one code point
        const QString decomposed = QStringLiteral("cafe\u0301"); // e + combining acute
        const QString stored = DeploymentSettings::hashPassword(composed, 1000);
        QVERIFY(DeploymentSettings::verifyPassword(stored, decomposed));
    }

    void freshSaltEachTime()
    {
        const QString a = DeploymentSettings::hashPassword(QStringLiteral("same"), 1000);
        const QString b = DeploymentSettings::hashPassword(QStringLiteral("same"), 1000);
        QVERIFY(a != b);
        QCOMPARE(a.section(QLatin1Char('$'), 2, 2).size(), 22); // 16 bytes of salt
        QVERIFY(DeploymentSettings::verifyPassword(a, QStringLiteral("same")));
        QVERIFY(DeploymentSettings::verifyPassword(b, QStringLiteral("same")));
    }

    void malformedStoredForms_data()
    {
        QTest::addColumn<QString>("stored");
        const QString salt = QStringLiteral("c2FsdA");
        const QString hash = VectorOneIteration.section(QLatin1Char('$'), 3, 3);
        QTest::newRow("empty") << QString();
        QTest::newRow("clear text") << QStringLiteral("password");
        QTest::newRow("other scheme") << QStringLiteral("pbkdf2-sha1$1$%1$%2").arg(salt, hash);
        QTest::newRow("three parts") << QStringLiteral("pbkdf2-sha256$1$%1").arg(salt);
        QTest::newRow("five parts") << QStringLiteral("pbkdf2-sha256$1$%1$%2$").arg(salt, hash);
        QTest::newRow("iterations text") << QStringLiteral("pbkdf2-sha256$one$%1$%2").arg(salt, hash);
        QTest::newRow("iterations zero") << QStringLiteral("pbkdf2-sha256$0$%1$%2").arg(salt, hash);
        QTest::newRow("iterations negative") << QStringLiteral("pbkdf2-sha256$-5$%1$%2").arg(salt, hash);
        QTest::newRow("iterations huge") << QStringLiteral("pbkdf2-sha256$2000000000$%1$%2").arg(salt, hash);
        QTest::newRow("salt not base64") << QStringLiteral("pbkdf2-sha256$1$!!salt!!$%1").arg(hash);
        QTest::newRow("empty salt") << QStringLiteral("pbkdf2-sha256$1$$%1").arg(hash);
        QTest::newRow("hash not base64") << QStringLiteral("pbkdf2-sha256$1$%1$***").arg(salt);
        QTest::newRow("hash too short") << QStringLiteral("pbkdf2-sha256$1$%1$AAAA").arg(salt);
    }
    void malformedStoredForms()
    {
        QFETCH(QString, stored);
        QVERIFY(!DeploymentSettings::verifyPasswordFormat(stored));
        QVERIFY(!DeploymentSettings::verifyPassword(stored, QStringLiteral("password")));
    }
};

QTEST_GUILESS_MAIN(TestDeploymentSettings)
#include "tst_deploymentsettings.moc"
