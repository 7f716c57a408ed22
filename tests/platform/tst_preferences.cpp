/*
 * Tests Preferences, a settings store over an INI file. It covers the default store under
 * XDG_CONFIG_HOME, typed reads with defaults, and change signals. It also covers the start-up
 * check, which refuses values the app does not accept and salvages garbled, binary or oversized
 * files by keeping their bytes in a copy beside them. Write failures are reported once and
 * recovered from. Fixture files come from handWritten or iniPath inside a temporary folder.
 * openChecked returns a store together with its startupLines, and checkStore can also be run on a
 * plain store. On Linux, FileSizeLimit makes writes fail as a full disk would.
 */
#include "LogCapture.h"
#include "Preferences.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace qv;

namespace {

// A fixed identifier shared by the fixtures; tests only write it and compare it.
const QString kIdentifier = QStringLiteral("7D2C4A61-3B9E-4F0A-8C55-0E6F2B1A0417");

// If the file cannot be opened, returns the marker text (missing), so a comparison with expected
// bytes fails visibly instead of matching an empty result.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// A settings file of `size` bytes as the app writes them: the remembered recorder, then a flag per
// recorder once connected, padded with a comment to the last byte.
QByteArray settingsFileOf(qsizetype size)
{
    // Each flag line is 48 bytes. Lines are added while more than 60 bytes remain, which leaves
    // between 13 and 60 bytes. A semicolon comment padded with x and a newline then fills those
    // bytes, so the total is exactly size.
    QByteArray text = "[General]\nSelectedDeviceName=V2-0417\nSelectedDeviceIdentifier=" + kIdentifier.toLatin1() + '\n';
    for (int n = 0; text.size() + 60 < size; ++n)
        text += QStringLiteral("hwScl_%1-3B9E-4F0A-8C55-0E6F2B1A0417=true\n").arg(n, 8, 16, QLatin1Char('0')).toLatin1();
    text += ';';
    text += QByteArray(size - text.size() - 1, 'x');
    text += '\n';
    return text;
}

#ifdef Q_OS_LINUX
// Files of this process can grow no further than `bytes` while it lives: what a full disk does to a
// write (the write fails; the process is not stopped).
class FileSizeLimit
{
public:
    // Ignores SIGXFSZ first, so a write past the limit fails with an error instead of ending the
    // process. Then it lowers only the soft limit and leaves the hard limit as it was. The old
    // limit and handler are saved for the destructor.
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse order: the old limit first, then the old handler.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    // Not copyable, since two copies would each restore the saved limit and handler.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    // Soft and hard limits as they were before the constructor.
    rlimit m_old{};
    // The SIGXFSZ handler that was in place before the constructor.
    void (*m_handler)(int) = SIG_DFL;
};
#endif

} // namespace

// Holds two temporary folders for the whole run: one taken as the configuration base for default
// stores, one for the tests' own files.
class TestPreferences : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config; // stands in for ~/.config
    // Folder for the files that tests name; it is removed along with the test object.
    QTemporaryDir m_dir;

    // The same name always gives the same path, so tests that reuse a name remove the old file
    // first.
    QString iniPath(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // A store whose file was written by hand (or by another version of the app). Each gets a file
    // of its own: QSettings caches files by path and may not notice a same-sized rewrite.
    QString handWritten(const char *name, const QByteArray &text) const
    {
        // The counter is shared by every call, so each fixture, even within rows of a data-driven
        // test, gets a fresh file name.
        static int n = 0;
        QFile f(m_dir.filePath(QStringLiteral("%1-%2").arg(++n).arg(QString::fromLatin1(name))));
        // A fixture that cannot be written stops the whole run instead of leaving a test to read a
        // missing file.
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the fixture");
        f.write(text);
        // The QFile closes when the function returns, so the bytes are on disk before the caller
        // opens a store on the name.
        return f.fileName();
    }

private slots:
    // Runs once before every other slot, so every default store in the run lands in the temporary
    // config folder.
    void initTestCase()
    {
        // Before any QSettings use: QSettings remembers its base folders.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }

    // A default-constructed store uses the platform config location, which here is the app's
    // folder and .conf file under XDG_CONFIG_HOME. sync writes the file before its existence is
    // checked, and a second store reads the value back from it.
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
            // One value of each kind is stored: false and true, a negative double, an int, text
            // containing a comma, empty text, and a list.
            Preferences prefs(path);
            prefs.setValue(QStringLiteral("onboardingCompleted"), false);
            prefs.setValue(QStringLiteral("bleFullSpeedMode"), true);
            prefs.setValue(QStringLiteral("SidebarReopen.startRecording.x"), -12.5);
            prefs.setValue(QStringLiteral("eda.count"), 42);
            prefs.setValue(QStringLiteral("SelectedDeviceName"), QStringLiteral("Kalo 17, left"));
            // Empty text must still count as stored; contains is checked for it after the reload.
            prefs.setValue(QStringLiteral("userStudy"), QString());
            prefs.setStringList(QStringLiteral("eda.layout.order.all"), {QStringLiteral("scl"), QStringLiteral("phasic"), QStringLiteral("tonic")});
            // Before the sync: the same values are read back from memory.
            QCOMPARE(prefs.boolValue(QStringLiteral("onboardingCompleted"), true), false);
            QCOMPARE(prefs.doubleValue(QStringLiteral("SidebarReopen.startRecording.x"), 0), -12.5);
            prefs.sync();
        }
        // A fresh store on the same path can only see what the file holds.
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

    // Absent keys, and keys whose text does not convert to the requested type, read as the given
    // default. flag=maybe is read with both defaults to show that neither value is forced.
    // contains is false only for the key that is truly absent.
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

    // Each row pairs a raw INI text with a default opposite to the expected result, so a read that
    // ignored the text would fail. The last two rows expect the default, because empty text and
    // yes are not accepted.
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
    // Each row gets its own file through handWritten, so one row's cached contents never show up
    // in another.
    void iniTextBooleans()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        const QString path = handWritten("bools.ini", "[General]\nflag=" + text + "\n");
        Preferences prefs(path);
        QCOMPARE(prefs.boolValue(QStringLiteral("flag"), defaultValue), expected);
    }

    // List reading trims blanks, drops empty entries, and splits a quoted value on its commas. An
    // empty text gives an empty list, not the default.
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
        // No row expects the default; even the empty rows read as a list.
        QCOMPARE(prefs.stringList(QStringLiteral("list"), {QStringLiteral("default")}), expected);
    }

    // A text with bare commas written by hand is still read as its text, not as nothing (the INI
    // reader splits it and drops the blanks after the commas; our own writes are quoted and keep them).
    void textWithCommasReadAsText()
    {
        // One value is written bare and one quoted, so both readings are compared within the same
        // store.
        const QString path = handWritten("text.ini", "[General]\nuserStudy=Study A, wave 2\nquoted=\"Study B, wave 3\"\n");
        Preferences prefs(path);
        QCOMPARE(prefs.stringValue(QStringLiteral("userStudy"), {}), QStringLiteral("Study A,wave 2"));
        QCOMPARE(prefs.stringValue(QStringLiteral("quoted"), {}), QStringLiteral("Study B, wave 3"));
    }

    // setValue, setStringList and remove each emit changed once, in call order, with the key as
    // the first argument; a removal emits too.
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
        // The expected line names the allowed values and the key's default; the check then adds
        // where the file is kept.
        QTest::newRow("unknown theme") << "appAppearance" << "purple" << "system"
                                       << "Preferences: stored appAppearance=\"purple\" refused (not one of system, "
                                          "light, dark); keeping the default \"system\"";
        QTest::newRow("unknown idiom") << "deviceIdiom" << "watch" << ""
                                       << "Preferences: stored deviceIdiom=\"watch\" refused (not one of empty, "
                                          "phone, tablet); keeping the default \"\"";
        // An empty role is accepted and not named.
        QTest::newRow("no role") << "userRole" << "" << "" << "";
        // nan, 1e308 and inf are each refused as out of range, so a number that parses is still
        // checked against its key's range.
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
        // A link is accepted only as an https address.
        QTest::newRow("script link") << "DetailView.lastInstructionURL" << "javascript:alert(1)" << ""
                                     << "Preferences: stored DetailView.lastInstructionURL=\"javascript:alert(1)\" "
                                        "refused (not an https address); keeping the default \"\"";
        QTest::newRow("sidebar position") << "SidebarReopen.startRecording.x" << "inf" << "0"
                                          << "Preferences: stored SidebarReopen.startRecording.x=\"inf\" refused (out "
                                             "of range); keeping the default \"0\"";
    }
    // iniPath reuses one name for every row, so each row writes a one-line file afresh and removes
    // any earlier .refused copy; otherwise one row's leftovers would be seen by another.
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
        // checkStore returns the lines it reports. A refused value also leaves a copy of the file
        // at path.refused, and the line ends by naming that copy.
        const QStringList lines = prefs.checkStore();
        if (line.isEmpty()) {
            QCOMPARE(lines, QStringList());
            QVERIFY(!QFile::exists(path + QStringLiteral(".refused")));
        } else {
            QCOMPARE(lines, QStringList{line + QStringLiteral("; the file is kept as ") + path + QStringLiteral(".refused")});
            QVERIFY(QFile::exists(path + QStringLiteral(".refused")));
        }
        QString value;
        // Walks every declared key and reads the one with the stored name through its typed get;
        // for a key that is not declared, value stays empty.
        prefkeys::forEachKey([&](const auto &k) {
            if (k.key() == key)
                value = QVariant(prefs.get(k)).toString();
        });
        // The sidebar position key has a variable part after its prefix. It is matched with is,
        // and mid(14) drops the 14 characters of SidebarReopen. to pass the rest as the part.
        if (prefkeys::sidebarReopenPosition.is(key))
            value = QString::number(prefs.get(prefkeys::sidebarReopenPosition, QStringView(key).mid(14)));
        QCOMPARE(value, read);
    }

    // The settings file as the app finds it at start-up: what is used, where its bytes are kept,
    // and what the log says.
    void settingsFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kept"); // the bytes are found in FILE<kept> (empty: the file itself)
        QTest::addColumn<QString>("name"); // the remembered recorder read
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QStringList>("lines"); // logged, FILE standing for the file's path

        // Recorder lines shared by several rows; the first 27 bytes are exactly the name line with
        // its newline.
        const QByteArray recorder = "SelectedDeviceName=V2-0417\nSelectedDeviceIdentifier=" + kIdentifier.toLatin1() + '\n';
        QTest::newRow("a real file") << "[General]\n" + recorder + "appAppearance=dark\n" << QString()
                                     << "V2-0417" << kIdentifier << QStringList();
        // Exactly MaxFileBytes is read normally. One byte more moves the file to .toolarge unread,
        // and the run starts on the defaults, so the name reads none.
        QTest::newRow("at the size cap") << settingsFileOf(Preferences::MaxFileBytes) << QString() << "V2-0417"
                                         << kIdentifier << QStringList();
        QTest::newRow("a byte over the cap")
            << settingsFileOf(Preferences::MaxFileBytes + 1) << ".toolarge" << "none" << ""
            << QStringList{QStringLiteral("Preferences: FILE is %1 bytes, more than a settings file may have (%2); kept it "
                                          "as FILE.toolarge unread and started on the defaults")
                               .arg(Preferences::MaxFileBytes + 1)
                               .arg(Preferences::MaxFileBytes)};

        // Whatever the bad lines are, the good ones around them count, each line on its own: the
        // open quote would take the study below it along in the INI reader.
        QByteArray garbled = "[General]\nSelectedDeviceName=V2-0417\n";
        // Six zero bytes make a line of control characters; the CRLF ending on the next line is
        // still accepted, since the identifier is read.
        garbled += QByteArray(6, '\0') + '\n';
        garbled += "SelectedDeviceIdentifier=" + kIdentifier.toLatin1() + "\r\n";
        // This line holds bytes that are not UTF-8 inside a key, a line that opens a quote it
        // never closes, and a bare word with no equals sign. Each is named by its line number,
        // while the userStudy line after the quote still counts.
        garbled += "appAppear\xff\xfe" "ance=dark\n\"garbled line\nuserStudy=Sleep study 2\nonboarding\n";
        QTest::newRow("valid lines and garbage")
            << garbled << ".unreadable" << "V2-0417" << kIdentifier
            << QStringList{"Preferences: cannot read all of FILE (it holds binary data); kept it as FILE.unreadable and "
                           "use the lines that parse",
                           "Preferences: line 3 of FILE refused (control characters): \"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\"",
                           "Preferences: line 5 of FILE refused (not UTF-8 text): \"appAppear\uFFFD\uFFFDance=dark\"",
                           "Preferences: line 6 of FILE refused (an unclosed quote): \"\"garbled line\"",
                           "Preferences: line 8 of FILE refused (not a key=value line): \"onboarding\""};
        // A section header missing its bracket refuses itself and the line under it, up to the
        // next valid [General]. That takes the name line, so the name reads none, while the
        // identifier after the new section is kept.
        QTest::newRow("an unclosed section name")
            << "[General]\nshowAllDiscoveredDevices=true\n[Gene\n" + recorder.first(27) + "[General]\n"
                   + recorder.sliced(27)
            << ".unreadable" << "none" << kIdentifier
            << QStringList{"Preferences: cannot read all of FILE (a format error); kept it as FILE.unreadable and use "
                           "the lines that parse",
                           "Preferences: line 3 of FILE refused (an unclosed section name): \"[Gene\"",
                           "Preferences: line 4 of FILE refused (under the unclosed section name of line 3): "
                           "\"SelectedDeviceName=V2-0417\""};
        // A file of nothing but binary bytes: every line is refused, so both recorder keys keep
        // their defaults and the file is reported as not read at all.
        QTest::newRow("a picture saved over it")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20) << ".unreadable" << "none" << ""
            << QStringList{"Preferences: cannot read FILE (it holds binary data); kept it as FILE.unreadable and started "
                           "on the defaults",
                           "Preferences: line 1 of FILE refused (not UTF-8 text): \"\uFFFDPNG\"",
                           "Preferences: line 2 of FILE refused (control characters): \"\uFFFD\"",
                           "Preferences: line 3 of FILE refused (control characters): \"\uFFFD\uFFFD\uFFFD\"",
                           "Preferences: line 4 of FILE refused (control characters): \"IHDR\uFFFD\uFFFD\uFFFD\uFFFD\""};
        // Lines the INI reader passes over without a word would be lost at the first write.
        QStringList many{"Preferences: cannot read all of FILE (some lines do not parse); kept it as FILE.unreadable and "
                         "use the lines that parse"};
        for (int line = 3; line < 3 + Preferences::MaxNamedLines; ++line)
            many << QStringLiteral("Preferences: line %1 of FILE refused (not a key=value line): \"garbage\"").arg(line);
        many << QStringLiteral("Preferences: 2 more lines of FILE refused");
        // The identifier line is left out, so only the name is read.
        QTest::newRow("more garbage than is named")
            << "[General]\n" + recorder.first(27) + QByteArray("garbage\n").repeated(Preferences::MaxNamedLines + 2)
            << ".unreadable" << "V2-0417" << "" << many;
    }
    // Each row opens its file through openChecked and compares what is read and what is logged. It
    // also checks that the original bytes are kept at path plus the row's suffix, both while the
    // store is open and after it is destroyed.
    void settingsFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kept);
        QFETCH(QString, name);
        QFETCH(QString, identifier);
        QFETCH(QStringList, lines);
        const QString path = handWritten("QorView.conf", bytes);
        {
            const std::unique_ptr<Preferences> prefs = Preferences::openChecked(path);
            QCOMPARE(prefs->get(prefkeys::selectedDeviceName), name);
            QCOMPARE(prefs->get(prefkeys::selectedDeviceIdentifier), identifier);
            // Paths change with every run, so they are replaced by FILE before comparing.
            QCOMPARE(prefs->startupLines().replaceInStrings(path, QStringLiteral("FILE")), lines);
            QCOMPARE(bytesOf(path + kept), bytes);
            // The turn where what the check changed is written.
            QCoreApplication::processEvents();
            // writeProblem stays empty, so the write made after the check succeeded.
            QCOMPARE(prefs->writeProblem(), QString());
            if (kept == QLatin1String(".toolarge"))
                QVERIFY(!QFile::exists(path)); // until something is stored
        }
        // The kept copy outlives the store unchanged.
        QCOMPARE(bytesOf(path + kept), bytes);
        if (kept == QLatin1String(".unreadable")) {
            // The file now holds the lines that were used, and nothing the INI reader stumbles on.
            const QByteArray rewritten = QFile::exists(path) ? bytesOf(path) : QByteArray();
            // The line check must refuse nothing in the rewritten file; otherwise the next start
            // would move it aside again.
            QVERIFY2(salvageSettingsLines(rewritten).refused.isEmpty(), rewritten.constData());
            // The name line survives in the rewrite in exactly the rows where the name was read.
            QCOMPARE(rewritten.contains("SelectedDeviceName=V2-0417"), name == QLatin1String("V2-0417"));
        }
    }

    // A value refused at every start is kept in one copy, not in one more each time.
    void aRefusedFileIsKeptOnce()
    {
        const QString path = handWritten("refused-twice.ini", "[General]\nappAppearance=purple\n");
        // Three starts in a row over the same refused value; each must name the same .refused
        // path.
        for (int start = 0; start < 3; ++start) {
            const std::unique_ptr<Preferences> prefs = Preferences::openChecked(path);
            QCOMPARE(prefs->startupLines().size(), 1);
            QVERIFY2(prefs->startupLines().first().endsWith(QStringLiteral("; the file is kept as ") + path
                                                            + QStringLiteral(".refused")),
                     qPrintable(prefs->startupLines().first()));
        }
        QVERIFY(!QFile::exists(path + QStringLiteral(".refused.2")));
    }

    // A file the app wrote itself is never taken for a garbled one, whatever the values: it would
    // be moved aside at every start.
    void filesTheAppWritesParseLineByLine()
    {
        const QString path = iniPath("written.ini");
        QFile::remove(path);
        {
            Preferences prefs(path);
            // The texts hold quotes, backslashes, semicolons, line breaks, control characters,
            // brackets, equals signs, non-ASCII text and commas. Each is stored both as a value
            // and as a key whose value is its index.
            const QStringList texts{QStringLiteral("plain"), QStringLiteral("  padded  "), QStringLiteral("a \"quoted\" word"),
                                    QStringLiteral("back\\slash\\"), QStringLiteral("semi;colon"), QStringLiteral("two\nlines\r"),
                                    QStringLiteral("tab\tand \x01 bell \x7f"), QStringLiteral("[bracket"), QStringLiteral("key=value"),
                                    QStringLiteral("Studie \u00e4\u00f6\u00fc \u65e5\u672c \U0001F600"), QStringLiteral("a, b, c"),
                                    QStringLiteral("\""), QStringLiteral("\\"), QString()};
            int n = 0;
            for (const QString &text : texts) {
                prefs.setValue(QStringLiteral("userStudy.%1").arg(++n), text);
                // The empty text cannot serve as a key, so it is stored under empty.
                prefs.setValue(text.isEmpty() ? QStringLiteral("empty") : text, n); // as a key too
            }
            // edaLayoutOrder.key builds the full key from the part all.
            prefs.setStringList(prefkeys::edaLayoutOrder.key(u"all"), {QStringLiteral("scl"), QStringLiteral("phasic")});
            // A byte array including a zero byte and a non-ASCII byte.
            prefs.setValue(QStringLiteral("bytes"), QByteArray("\0\x01\xff\"\\", 5));
            prefs.setValue(QStringLiteral("list"), QStringList{QStringLiteral("x;y"), QStringLiteral("\"")});
            prefs.setValue(QStringLiteral("SidebarReopen.startRecording.x"), -12.5);
            prefs.set(prefkeys::reduceMotion, true);
            prefs.sync();
            // An empty writeProblem confirms that the sync reached the file before its lines are
            // checked.
            QCOMPARE(prefs.writeProblem(), QString());
        }
        const QByteArray written = bytesOf(path);
        const SettingsLines lines = salvageSettingsLines(written);
        // Refused lines are printed before the check fails, so the offending line is visible.
        for (const SettingsLines::Refused &r : lines.refused)
            qWarning().noquote() << r.number << r.why << r.text;
        QVERIFY2(lines.refused.isEmpty(), written.constData());
        // Opening the file as at start-up must report nothing.
        const std::unique_ptr<Preferences> again = Preferences::openChecked(path);
        QCOMPARE(again->startupLines(), QStringList());
    }

    // A store that cannot be written keeps what the run stores in memory and says so once, in the
    // log and through writeProblem, however many writes fail; once it can be written again, it
    // says that once and the file gets everything.
    void writeFailuresAreSaidOnce_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("why");
        // Each row names how the store is broken and the reason expected from writeProblem; the
        // full-disk row relies on the Linux file size limit.
        QTest::newRow("folder cannot be made") << "folder" << "its folder cannot be made";
        QTest::newRow("read-only file") << "read-only" << "the file is read-only";
#ifdef Q_OS_LINUX
        QTest::newRow("full disk") << "full" << "writing it failed";
#endif
    }
    void writeFailuresAreSaidOnce()
    {
        QFETCH(QString, failure);
        QFETCH(QString, why);
        // Each row gets a private folder, so breaking it touches no other test.
        const QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("QorView"));
        const QString path = folder + QStringLiteral("/QorView.conf");
        QVERIFY(QDir().mkpath(folder));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\nuserStudy=Sleep study 2\n");
        }
        // For the folder row, breakStore replaces the folder with a plain file. For the read-only
        // row, it makes the file and its folder read-only. The full row breaks nothing here; its
        // failure comes from the limit set inside each turn.
        const auto breakStore = [&] {
            if (failure == QLatin1String("folder")) {
                QVERIFY(QDir(folder).removeRecursively());
                QFile blocker(folder); // a file where the folder should be
                QVERIFY(blocker.open(QIODevice::WriteOnly));
            } else if (failure == QLatin1String("read-only")) {
                QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
                QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            }
        };
        // Undoes breakStore, giving write permission back to the folder before the file.
        const auto mendStore = [&] {
            if (failure == QLatin1String("folder")) {
                QVERIFY(QFile::remove(folder));
                QVERIFY(QDir().mkpath(folder));
            } else if (failure == QLatin1String("read-only")) {
                QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
                QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            }
        };

        const std::unique_ptr<Preferences> prefs = Preferences::openChecked(path);
        breakStore();
        // Some users, such as root, can open read-only files for writing. The row cannot fail for
        // them, so the store is mended and the row skipped.
        if (failure == QLatin1String("read-only") && QFile(path).open(QIODevice::ReadWrite)) {
            mendStore();
            QSKIP("this user writes read-only files");
        }
        // Tells each turn whether to impose the full-disk limit; it is cleared once the store is
        // mended.
        bool broken = true;
        // One turn of the event loop, where the store writes what is pending, then a sync of its own.
        const auto turn = [&] {
#ifdef Q_OS_LINUX
            // The limit is lifted when full goes out of scope at the end of the turn, so only
            // writes made during the turn meet it.
            std::optional<FileSizeLimit> full;
            if (broken && failure == QLatin1String("full"))
                full.emplace(16);
#endif
            QCoreApplication::processEvents();
            prefs->sync();
        };
        // The capture starts after opening, so only lines from the writes below are counted.
        test::LogCapture log;
        const auto linesWith = [&log](const QString &text) {
            return log.texts().filter(text);
        };
        // Expected to fire twice: once when writing first fails, and once when it works again.
        QSignalSpy said(prefs.get(), &Preferences::writeProblemChanged);

        prefs->set(prefkeys::selectedDeviceName, QStringLiteral("V2-0417"));
        turn();
        QCOMPARE(prefs->writeProblem(), why);
        QCOMPARE(said.count(), 1);
        prefs->set(prefkeys::selectedDeviceIdentifier, kIdentifier);
        turn();
        prefs->set(prefkeys::reduceMotion, true);
        turn();
        // Two more failing turns raise no further writeProblemChanged.
        QCOMPARE(said.count(), 1);
        QCOMPARE(linesWith(QStringLiteral("Preferences: cannot write")),
                 QStringList{QStringLiteral("Preferences: cannot write %1 (%2); what this run changes is kept until the "
                                            "app quits, and lost then").arg(path, why)});
        // The run goes on with what it stored.
        QCOMPARE(prefs->get(prefkeys::selectedDeviceName), QStringLiteral("V2-0417"));
        QCOMPARE(prefs->get(prefkeys::selectedDeviceIdentifier), kIdentifier);
        QCOMPARE(prefs->get(prefkeys::reduceMotion), true);

        // Once the store is mended, the next write carries everything stored during the broken
        // turns, along with the new key.
        mendStore();
        broken = false;
        prefs->set(prefkeys::markerSoundTimer, true);
        turn();
        QCOMPARE(prefs->writeProblem(), QString());
        QCOMPARE(said.count(), 2);
        QCOMPARE(linesWith(QStringLiteral("written again")),
                 QStringList{QStringLiteral("Preferences: %1 is written again").arg(path)});
        const QByteArray written = bytesOf(path);
        QVERIFY2(written.contains("SelectedDeviceName=V2-0417"), written.constData());
        QVERIFY2(written.contains("SelectedDeviceIdentifier=" + kIdentifier.toLatin1()), written.constData());
        QVERIFY2(written.contains("reduceMotion=true"), written.constData());
        QVERIFY2(written.contains("markerSoundTimer=true"), written.constData());
        // Removing the folder also removed the original file, so userStudy survives only in the
        // other rows.
        if (failure != QLatin1String("folder"))
            QVERIFY2(written.contains("userStudy=Sleep study 2"), written.constData());
        // Recovery adds no second cannot write line.
        QCOMPARE(linesWith(QStringLiteral("Preferences: cannot write")).size(), 1);
    }

    // The write as the store closes (the app quitting) is looked at too.
    void aFailedLastWriteIsSaid()
    {
        const QTemporaryDir dir;
        // A plain file stands where the folder should be, so the store's path can never be
        // written.
        QFile blocker(dir.filePath(QStringLiteral("QorView")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        const QString path = blocker.fileName() + QStringLiteral("/QorView.conf");
        test::LogCapture log;
        {
            // There is no sync or event turn, so the only write attempt is the one made as prefs
            // is destroyed.
            Preferences prefs(path);
            prefs.set(prefkeys::selectedDeviceName, QStringLiteral("V2-0417"));
        }
        // Exactly one line comes from that final write.
        QCOMPARE(log.texts().filter(QStringLiteral("Preferences: cannot write")).size(), 1);
    }

    // A file too large to read that cannot be moved aside either is not read: the run starts on
    // the defaults, stores nothing and says so from the start.
    void aTooLargeFileThatStaysIsNotRead()
    {
        const QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("QorView.conf"));
        const QByteArray bytes = settingsFileOf(Preferences::MaxFileBytes + 100);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // With the folder read-only, the file cannot be renamed to .toolarge.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Gives write permission back before dir is removed; the guard is declared after dir, so
        // it runs first.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        // A user who can create files here could also move the file aside, so the test cannot
        // apply.
        if (QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly))
            QSKIP("this user writes in read-only folders");
        const std::unique_ptr<Preferences> prefs = Preferences::openChecked(path);
        QCOMPARE(prefs->get(prefkeys::selectedDeviceName), QStringLiteral("none"));
        QCOMPARE(prefs->startupLines().size(), 1);
        QVERIFY2(prefs->startupLines().first().contains(QStringLiteral("cannot be moved aside; started on the defaults")),
                 qPrintable(prefs->startupLines().first()));
        // writeProblem is set from the start, before anything is stored.
        QVERIFY(!prefs->writeProblem().isEmpty());
        prefs->set(prefkeys::selectedDeviceName, QStringLiteral("V2-0417"));
        QCoreApplication::processEvents();
        QCOMPARE(prefs->get(prefkeys::selectedDeviceName), QStringLiteral("V2-0417"));
        // The stored value lives in memory for the run, while the file keeps its original bytes.
        QCOMPARE(bytesOf(path), bytes);
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
