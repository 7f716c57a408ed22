#include "Preferences.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;

class TestPreferences : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config; // stands in for ~/.config
    QTemporaryDir m_dir;

    QString iniPath(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // A store whose file was written by hand (or by another version of the app). Each gets a file
    // of its own: QSettings caches files by path and may not notice a same-sized rewrite.
    QString handWritten(const char *name, const QByteArray &text) const
    {
        static int n = 0;
        QFile f(m_dir.filePath(QStringLiteral("%1-%2").arg(++n).arg(QString::fromLatin1(name))));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
        f.write(text);
        return f.fileName();
    }

private slots:
    void initTestCase()
    {
        // Before any QSettings use: QSettings remembers its base folders.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    void appStoreLivesUnderTheConfigFolder()
    {
        {
            Preferences prefs;
            prefs.setValue(QStringLiteral("appAppearance"), QStringLiteral("dark"));
            prefs.sync();
        }
        const QString file = m_config.filePath(QStringLiteral("QorView/QorView.conf"));
        QVERIFY2(QFile::exists(file), qPrintable(file));
        Preferences again;
        QCOMPARE(again.stringValue(QStringLiteral("appAppearance"), QStringLiteral("system")), QStringLiteral("dark"));
    }

    // Every type survives a write, a sync and a fresh read of the file.
    void roundTrips()
    {
        const QString path = iniPath("roundtrip.ini");
        {
            Preferences prefs(path);
            prefs.setValue(QStringLiteral("onboardingCompleted"), false);
            prefs.setValue(QStringLiteral("bleFullSpeedMode"), true);
            prefs.setValue(QStringLiteral("SidebarReopen.startRecording.x"), -12.5);
            prefs.setValue(QStringLiteral("eda.count"), 42);
            prefs.setValue(QStringLiteral("SelectedDeviceName"), QStringLiteral("Kalo 17, left"));
            prefs.setValue(QStringLiteral("userStudy"), QString());
            prefs.setStringList(QStringLiteral("eda.layout.order.all"), {QStringLiteral("scl"), QStringLiteral("phasic"), QStringLiteral("tonic")});
            // Before the sync: the same values are read back from memory.
            QCOMPARE(prefs.boolValue(QStringLiteral("onboardingCompleted"), true), false);
            QCOMPARE(prefs.doubleValue(QStringLiteral("SidebarReopen.startRecording.x"), 0), -12.5);
            prefs.sync();
        }
        Preferences prefs(path);
        QCOMPARE(prefs.boolValue(QStringLiteral("onboardingCompleted"), true), false);
        QCOMPARE(prefs.boolValue(QStringLiteral("bleFullSpeedMode"), false), true);
        QCOMPARE(prefs.doubleValue(QStringLiteral("SidebarReopen.startRecording.x"), 0), -12.5);
        QCOMPARE(prefs.intValue(QStringLiteral("eda.count"), 0), 42);
        QCOMPARE(prefs.stringValue(QStringLiteral("SelectedDeviceName"), QStringLiteral("none")), QStringLiteral("Kalo 17, left"));
        QVERIFY(prefs.contains(QStringLiteral("userStudy")));
        QCOMPARE(prefs.stringValue(QStringLiteral("userStudy"), QStringLiteral("x")), QString());
        QCOMPARE(prefs.stringList(QStringLiteral("eda.layout.order.all")),
                 (QStringList{QStringLiteral("scl"), QStringLiteral("phasic"), QStringLiteral("tonic")}));
    }

    void defaultsWhenMissingOrUnreadable()
    {
        const QString path = handWritten("defaults.ini", "[General]\nnumber=twelve\nratio=\nflag=maybe\n");
        Preferences prefs(path);
        QCOMPARE(prefs.boolValue(QStringLiteral("absent"), true), true);
        QCOMPARE(prefs.intValue(QStringLiteral("absent"), 7), 7);
        QCOMPARE(prefs.doubleValue(QStringLiteral("absent"), 1.5), 1.5);
        QCOMPARE(prefs.stringValue(QStringLiteral("SelectedDeviceName"), QStringLiteral("none")), QStringLiteral("none"));
        QCOMPARE(prefs.stringList(QStringLiteral("absent"), {QStringLiteral("a")}), QStringList{QStringLiteral("a")});
        QCOMPARE(prefs.intValue(QStringLiteral("number"), 7), 7);
        QCOMPARE(prefs.doubleValue(QStringLiteral("ratio"), 1.5), 1.5);
        QCOMPARE(prefs.boolValue(QStringLiteral("flag"), true), true);
        QCOMPARE(prefs.boolValue(QStringLiteral("flag"), false), false);
        QVERIFY(!prefs.contains(QStringLiteral("absent")));
    }

    void iniTextBooleans_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << false << true;
        QTest::newRow("false") << QByteArray("false") << true << false;
        QTest::newRow("TRUE") << QByteArray("TRUE") << false << true;
        QTest::newRow("False") << QByteArray("False") << true << false;
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("0") << QByteArray("0") << true << false;
        QTest::newRow("padded") << QByteArray("  true  ") << false << true;
        QTest::newRow("quoted") << QByteArray("\"true\"") << false << true;
        QTest::newRow("empty keeps default") << QByteArray("") << true << true;
        QTest::newRow("yes keeps default") << QByteArray("yes") << false << false;
    }
    void iniTextBooleans()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        const QString path = handWritten("bools.ini", "[General]\nflag=" + text + "\n");
        Preferences prefs(path);
        QCOMPARE(prefs.boolValue(QStringLiteral("flag"), defaultValue), expected);
    }

    void tolerantListReading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("bare commas") << QByteArray("a,b,c") << QStringList{"a", "b", "c"};
        QTest::newRow("blanks around") << QByteArray("a, b ,  c") << QStringList{"a", "b", "c"};
        QTest::newRow("empty entries") << QByteArray(",a,,b,") << QStringList{"a", "b"};
        QTest::newRow("quoted") << QByteArray("\"a,b\"") << QStringList{"a", "b"};
        QTest::newRow("one") << QByteArray("scl") << QStringList{"scl"};
        QTest::newRow("empty") << QByteArray("") << QStringList{};
        QTest::newRow("only commas") << QByteArray(",,") << QStringList{};
    }
    void tolerantListReading()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        const QString path = handWritten("lists.ini", "[General]\nlist=" + text + "\n");
        Preferences prefs(path);
        QCOMPARE(prefs.stringList(QStringLiteral("list"), {QStringLiteral("default")}), expected);
    }

    // A text with bare commas written by hand is still read as its text, not as nothing (the INI
    // reader splits it and drops the blanks after the commas; our own writes are quoted and keep them).
    void textWithCommasReadAsText()
    {
        const QString path = handWritten("text.ini", "[General]\nuserStudy=Study A, wave 2\nquoted=\"Study B, wave 3\"\n");
        Preferences prefs(path);
        QCOMPARE(prefs.stringValue(QStringLiteral("userStudy"), {}), QStringLiteral("Study A,wave 2"));
        QCOMPARE(prefs.stringValue(QStringLiteral("quoted"), {}), QStringLiteral("Study B, wave 3"));
    }

    void everyWriteNotifies()
    {
        Preferences prefs(iniPath("notify.ini"));
        QSignalSpy spy(&prefs, &Preferences::changed);
        prefs.setValue(QStringLiteral("userRole"), QStringLiteral("leader"));
        prefs.setStringList(QStringLiteral("eda.series"), {QStringLiteral("a")});
        prefs.remove(QStringLiteral("userRole"));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("userRole"));
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("eda.series"));
        QCOMPARE(spy.at(2).at(0).toString(), QStringLiteral("userRole"));
        QVERIFY(!prefs.contains(QStringLiteral("userRole")));
    }

    // A stored value the app refuses reads as its key's default, and the start-up check names it
    // once, with that default; a value the app accepts is read and not named.
    void refusedValuesReadAsTheDefault_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("line"); // empty: none
        QTest::newRow("known theme") << "appAppearance" << "dark" << "dark" << "";
        QTest::newRow("unknown theme") << "appAppearance" << "purple" << "system"
                                       << "Preferences: stored appAppearance=\"purple\" refused (not one of system, "
                                          "light, dark); keeping the default \"system\"";
        QTest::newRow("unknown idiom") << "deviceIdiom" << "watch" << ""
                                       << "Preferences: stored deviceIdiom=\"watch\" refused (not one of empty, "
                                          "phone, tablet); keeping the default \"\"";
        QTest::newRow("no role") << "userRole" << "" << "" << "";
        QTest::newRow("not a number") << "eda.readability.custom.cardScale" << "nan" << "1"
                                      << "Preferences: stored eda.readability.custom.cardScale=\"nan\" refused (out of "
                                         "range); keeping the default \"1\"";
        QTest::newRow("huge number") << "eda.readability.custom.gridOpacity" << "1e308" << "0.85"
                                     << "Preferences: stored eda.readability.custom.gridOpacity=\"1e308\" refused (out "
                                        "of range); keeping the default \"0.85\"";
        QTest::newRow("not a bool") << "reduceMotion" << "maybe" << "false"
                                    << "Preferences: stored reduceMotion=\"maybe\" refused (not true or false); "
                                       "keeping the default \"false\"";
        QTest::newRow("https link") << "DetailView.lastInstructionURL" << "https://www.qorview.example/manual/a"
                                    << "https://www.qorview.example/manual/a" << "";
        QTest::newRow("script link") << "DetailView.lastInstructionURL" << "javascript:alert(1)" << ""
                                     << "Preferences: stored DetailView.lastInstructionURL=\"javascript:alert(1)\" "
                                        "refused (not an https address); keeping the default \"\"";
        QTest::newRow("sidebar position") << "SidebarReopen.startRecording.x" << "inf" << "0"
                                          << "Preferences: stored SidebarReopen.startRecording.x=\"inf\" refused (out "
                                             "of range); keeping the default \"0\"";
    }
    void refusedValuesReadAsTheDefault()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, read);
        QFETCH(QString, line);
        const QString path = iniPath("refused.ini");
        QFile::remove(path);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\n" + key.toUtf8() + '=' + stored.toUtf8() + '\n');
        }
        QFile::remove(path + QStringLiteral(".refused"));
        Preferences prefs(path);
        const QStringList lines = prefs.checkStore();
        if (line.isEmpty()) {
            QCOMPARE(lines, QStringList());
            QVERIFY(!QFile::exists(path + QStringLiteral(".refused")));
        } else {
            QCOMPARE(lines, QStringList{line + QStringLiteral("; the file is kept as ") + path + QStringLiteral(".refused")});
            QVERIFY(QFile::exists(path + QStringLiteral(".refused")));
        }
        QString value;
        prefkeys::forEachKey([&](const auto &k) {
            if (k.key() == key)
                value = QVariant(prefs.get(k)).toString();
        });
        if (prefkeys::sidebarReopenPosition.is(key))
            value = QString::number(prefs.get(prefkeys::sidebarReopenPosition, QStringView(key).mid(14)));
        QCOMPARE(value, read);
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
