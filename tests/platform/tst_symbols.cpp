/*
 * Checks the table that maps symbol names to code points in a bundled icon font. The font must
 * load with the expected family, and every listed name must resolve to a single-character glyph
 * the font file really contains. Every name the app draws must be in the table, and an unknown
 * name must fall back with one warning. The QML SymbolImage item must draw through the shared
 * instance. One Symbols object is made in initTestCase and reused by every later test, so all of
 * them run against the same instance.
 */
#include "Symbols.h"

#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QRawFont>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// Links the statically built QML module in, so that `import QorView` in symbolImageInQml resolves
// without a plugin on disk.
Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

namespace {
// Every symbol name the app's screens, markers and reader cards draw.
const QStringList NamesUsedByTheApp{
    "antenna.radiowaves.left.and.right", "arrow.clockwise", "arrow.clockwise.circle.fill", "arrow.down.circle",
    "arrow.up.left.and.arrow.down.right", "battery.0", "battery.25", "battery.50", "battery.75", "battery.100",
    "book.fill", "camera.viewfinder", "checklist", "checkmark", "checkmark.circle", "checkmark.circle.fill",
    "checkmark.shield.fill", "checkmark.square.fill", "chevron.down", "chevron.left", "chevron.right", "chevron.up",
    "circle", "circle.lefthalf.filled", "clock.arrow.circlepath", "clock.arrow.trianglehead.counterclockwise.rotate.90", "cpu", "doc.on.doc",
    "doc.text.magnifyingglass", "dot.radiowaves.left.and.right", "ecg.text.page.fill", "envelope.fill",
    "figure.jumprope", "figure.seated.side", "gear", "gearshape.2.fill", "hand.draw", "hands.clap.fill", "heart.fill",
    "heart.text.square.fill", "info.circle.fill", "lightbulb.max.fill", "line.3.horizontal", "lock",
    "lock.shield.fill", "magnifyingglass", "minus.circle.fill", "paperplane.fill", "pencil", "person.2.fill",
    "person.badge.key.fill", "person.fill", "phone.fill", "play.circle.fill", "plus", "power", "progress.indicator",
    "record.circle", "rectangle.portrait.and.arrow.right", "safari", "scribble.variable", "sdcard",
    "sensor.tag.radiowaves.forward", "sidebar.left", "square", "stop.circle.fill", "tag.fill", "timer", "trash.fill",
    "waveform.path.ecg", "waveform.path.ecg.rectangle", "xmark",
};
} // namespace

// Holds the single Symbols instance that initTestCase creates and every later slot reads through
// m_symbols.
class TestSymbols : public QObject
{
    Q_OBJECT
    std::unique_ptr<Symbols> m_symbols;

private slots:
    // Runs once before the other slots, and a failure here stops the run before them; the failure
    // message is the font file path, so a missing or unreadable file is named directly.
    void initTestCase()
    {
        m_symbols = std::make_unique<Symbols>();
        QVERIFY2(m_symbols->isFontLoaded(), qPrintable(m_symbols->fontFile()));
        // symbolImageInQml compares the QML item's font family against this value, so the family
        // must be the icon font's own.
        QCOMPARE(m_symbols->fontFamily(), QStringLiteral("Material Design Icons"));
    }

    // Every entry of the table (and the fallback) is a glyph the font really has.
    void everyNameHasAGlyph()
    {
        // QRawFont opens the font file itself, so coverage is checked against that file and not
        // against whatever font the system might substitute; the 24 px size does not affect which
        // characters are supported.
        const QRawFont font(m_symbols->fontFile(), 24);
        QVERIFY(font.isValid());
        const QStringList names = m_symbols->allNames();
        QVERIFY(!names.isEmpty());
        for (const QString &name : names) {
            // The code point must be in the font, and glyph() must return exactly that one
            // character; a code point above U+FFFF becomes a two-unit surrogate pair through
            // fromUcs4.
            const char32_t cp = Symbols::codePoint(name);
            QVERIFY2(font.supportsCharacter(uint(cp)), qPrintable(name));
            QCOMPARE(m_symbols->glyph(name), QString::fromUcs4(&cp, 1));
        }
        // Unknown names draw this code point, so it too must exist in the font.
        QVERIFY(font.supportsCharacter(uint(Symbols::FallbackCodePoint)));
    }

    void namesUsedByTheAppAreCovered()
    {
        // Collects every absent name before failing, so one run reports the whole missing list
        // joined by commas instead of stopping at the first.
        QStringList missing;
        for (const QString &name : NamesUsedByTheApp) {
            if (!m_symbols->contains(name))
                missing << name;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
    }

    void unknownNameShowsTheFallbackAndIsLoggedOnce()
    {
        const char32_t fallback = Symbols::FallbackCodePoint;
        // ignoreMessage both expects and swallows the first warning for the misspelt name; if that
        // warning does not appear, the test fails.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unknown symbol \"heart.fil\""));
        QCOMPARE(m_symbols->glyph(QStringLiteral("heart.fil")), QString::fromUcs4(&fallback, 1));
        // From here on any such warning fails the test, so the second lookup of the same name
        // proves it is logged once and not on every call.
        QTest::failOnWarning(QRegularExpression("Unknown symbol"));
        QCOMPARE(m_symbols->glyph(QStringLiteral("heart.fil")), QString::fromUcs4(&fallback, 1));
        QVERIFY(!m_symbols->contains(QStringLiteral("heart.fil")));
        // An empty name yields an empty string, not the fallback glyph.
        QCOMPARE(m_symbols->glyph(QString()), QString()); // no symbol chosen: nothing, and no warning
    }

    void allNamesIsSortedAndUnique()
    {
        // Sorting and de-duplicating a copy, then comparing it with the original, shows the list
        // is already ascending with no repeats; {"b","a"} or {"a","a"} would both differ.
        const QStringList names = m_symbols->allNames();
        QStringList sorted = names;
        sorted.sort();
        sorted.removeDuplicates();
        QCOMPARE(names, sorted);
    }

    // The QML item draws the glyph in the symbol font, through the app's shared instance.
    void symbolImageInQml()
    {
        // SymbolImage takes its glyphs from the shared instance, so it is set before the component
        // is created and cleared only after the item has been destroyed.
        Symbols::setShared(m_symbols.get());
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/")); // the QorView module lives at qrc:/QorView
        QQmlComponent component(&engine);
        // The empty URL gives the inline component no base location, so `import QorView` resolves
        // through the engine's import paths.
        component.setData("import QtQuick\nimport QorView\nSymbolImage { name: \"heart.fill\" }", QUrl());
        std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item, qPrintable(component.errorString()));
        QCOMPARE(item->property("text").toString(), m_symbols->glyph(QStringLiteral("heart.fill")));
        QCOMPARE(item->property("font").value<QFont>().family(), m_symbols->fontFamily());
        // Plain text keeps the glyph character from being read as markup.
        QCOMPARE(item->property("textFormat").toInt(), int(Qt::PlainText));
        item.reset();
        Symbols::setShared(nullptr);
    }
};

// QTEST_MAIN creates a GUI application, which the font database and the QML item need.
QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
