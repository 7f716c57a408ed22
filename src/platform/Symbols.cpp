/*
 * Maps symbol names to code points of an icon font and loads that font into the application font
 * database, so that QML can draw a symbol as one character in that font family. A fixed array of
 * entries is turned once into a hash that glyph, contains, allNames, codePoint and rotation all
 * read. The constructor picks the font file (the given one, else the first candidate that exists)
 * and keeps its id so the destructor can unload it. create hands QML the instance registered with
 * setShared, or a new one owned by the engine.
 */
#include "Symbols.h"

#include "Logging.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>

namespace qv {

namespace {

// One table row: a symbol name, the font code point drawn for it, and an optional turn in degrees.
struct Entry
{
    // Converted with fromLatin1 when the hash is built, so names must be Latin-1 text.
    const char *name;
    char32_t codePoint; // Material Design Icons (the name of the icon in the comment)
    // Degrees the glyph is turned by where the font only has it lying another way.
    int rotation = 0;
};

// Symbol names used by the app and a few more for markers, with the closest icon of the font.
constexpr Entry Table[] = {
    {"antenna.radiowaves.left.and.right", 0xF002},             // access-point
    {"arrow.clockwise", 0xF450},                               // refresh
    {"arrow.clockwise.circle.fill", 0xF06F},                   // backup-restore
    {"arrow.down.circle", 0xF048},                             // arrow-down-bold-circle-outline
    {"arrow.up.left.and.arrow.down.right", 0xF616},            // arrow-expand
    {"battery.0", 0xF08E},                                     // battery-outline
    {"battery.25", 0xF07B},                                    // battery-20
    {"battery.50", 0xF07E},                                    // battery-50
    {"battery.75", 0xF080},                                    // battery-70
    {"battery.100", 0xF079},                                   // battery
    {"bell.fill", 0xF09A},                                     // bell
    {"bicycle", 0xF0A3},                                       // bike
    {"bolt.fill", 0xF241},                                     // flash
    {"book", 0xF0BE},                                          // book-open-variant
    {"book.fill", 0xF0BA},                                     // book
    {"camera.viewfinder", 0xF104},                             // camera-iris
    {"checklist", 0xF5C7},                                     // playlist-check
    {"checkmark", 0xF12C},                                     // check
    {"checkmark.circle", 0xF5E1},                              // check-circle-outline
    {"checkmark.circle.fill", 0xF133},                         // checkbox-marked-circle
    {"checkmark.shield.fill", 0xF565},                         // verified
    {"checkmark.square.fill", 0xF132},                         // checkbox-marked
    {"chevron.down", 0xF140},                                  // chevron-down
    {"chevron.left", 0xF141},                                  // chevron-left
    {"chevron.right", 0xF142},                                 // chevron-right
    {"chevron.up", 0xF143},                                    // chevron-up
    {"circle", 0xF130},                                        // checkbox-blank-circle-outline
    {"circle.lefthalf.filled", 0xF50E},                        // theme-light-dark
    {"clock.arrow.circlepath", 0xF2DA},                        // history
    {"clock.arrow.trianglehead.counterclockwise.rotate.90", 0xF06B}, // av-timer
    {"cpu", 0xF61A},                                           // chip
    {"cup.and.saucer.fill", 0xF176},                           // coffee
    {"doc.on.doc", 0xF18F},                                    // content-copy
    {"doc.text.magnifyingglass", 0xF21E},                      // file-find
    {"dot.radiowaves.left.and.right", 0xF003},                 // access-point-network
    {"drop.fill", 0xF58C},                                     // water
    {"dumbbell.fill", 0xF1E6},                                 // dumbbell
    {"ecg.text.page.fill", 0xF215},                            // file-chart
    {"envelope.fill", 0xF1EE},                                 // email
    {"exclamationmark.triangle.fill", 0xF026},                 // alert
    {"eye.fill", 0xF208},                                      // eye
    {"face.smiling", 0xF1F5},                                  // emoticon-happy
    {"figure.jumprope", 0xF64C},                               // human-handsup
    {"figure.run", 0xF46E},                                    // run
    {"figure.seated.side", 0xF482},                            // seat-recline-normal
    {"figure.walk", 0xF583},                                   // walk
    {"flag.fill", 0xF23B},                                     // flag
    {"fork.knife", 0xF5F2},                                    // food-fork-drink
    {"gear", 0xF493},                                          // settings
    {"gearshape.2.fill", 0xF494},                              // settings-box
    {"hand.draw", 0xF2C7},                                     // hand-pointing-right
    {"hand.thumbsup.fill", 0xF513},                            // thumb-up
    {"hands.clap.fill", 0xF64A},                               // human-greeting
    {"heart.fill", 0xF2D1},                                    // heart
    {"heart.text.square.fill", 0xF2D2},                        // heart-box
    {"house.fill", 0xF2DC},                                    // home
    {"info.circle.fill", 0xF2FC},                              // information
    {"lightbulb.max.fill", 0xF335},                            // lightbulb
    {"line.3.horizontal", 0xF35C},                             // menu
    {"lock", 0xF33E},                                          // lock
    {"lock.shield.fill", 0xF483},                              // security
    {"magnifyingglass", 0xF349},                               // magnify
    {"mic.fill", 0xF36C},                                      // microphone
    {"minus.circle.fill", 0xF376},                             // minus-circle
    {"moon.fill", 0xF594},                                     // weather-night
    {"music.note", 0xF387},                                    // music-note
    {"paperplane.fill", 0xF48A},                               // send
    {"pause.circle.fill", 0xF3E5},                             // pause-circle
    {"pencil", 0xF3EB},                                        // pencil
    {"person.2.fill", 0xF00E},                                 // account-multiple
    {"person.badge.key.fill", 0xF00B},                         // account-key
    {"person.fill", 0xF004},                                   // account
    {"phone.fill", 0xF3F2},                                    // phone
    {"pills.fill", 0xF402},                                    // pill
    {"play.circle.fill", 0xF40C},                              // play-circle
    {"plus", 0xF415},                                          // plus
    {"power", 0xF425},                                         // power
    {"progress.indicator", 0xF06A},                            // autorenew
    {"questionmark.circle", 0xF625},                           // help-circle-outline
    {"record.circle", 0xF43E},                                 // radiobox-marked
    {"rectangle.portrait.and.arrow.right", 0xF343},            // logout
    {"safari", 0xF18B},                                        // compass
    {"scribble.variable", 0xF559},                             // vector-curve
    {"sdcard", 0xF479},                                        // sd
    {"sensor.tag.radiowaves.forward", 0xF437},                 // radar
    // The font has no sidebar: a window whose title bar, turned to the left, is the marked column.
    {"sidebar.left", 0xF614, -90},                             // application
    {"square", 0xF131},                                        // checkbox-blank-outline
    {"star.fill", 0xF4CE},                                     // star
    {"stop.circle.fill", 0xF666},                              // stop-circle
    {"sun.max.fill", 0xF599},                                  // weather-sunny
    {"tag.fill", 0xF4F9},                                      // tag
    {"thermometer", 0xF50F},                                   // thermometer
    {"timer", 0xF51B},                                         // timer
    {"trash.fill", 0xF1C0},                                    // delete
    {"waveform.path.ecg", 0xF430},                             // pulse
    {"waveform.path.ecg.rectangle", 0xF5F6},                   // heart-pulse
    {"xmark", 0xF156},                                         // close
    {"xmark.circle.fill", 0xF159},                             // close-circle
};

// The static local is built on the first call, once, in a thread-safe way, and shared by every
// Symbols instance. If a name appeared twice in Table, insert would keep the later row.
const QHash<QString, Entry> &table()
{
    static const QHash<QString, Entry> t = [] {
        QHash<QString, Entry> h;
        for (const Entry &e : Table)
            h.insert(QString::fromLatin1(e.name), e);
        return h;
    }();
    return t;
}

// A QPointer becomes null when the shared object is deleted, so create then falls back to making a
// new instance instead of returning a dangling pointer.
QPointer<Symbols> g_shared;

// Makes a string of one code point. The table's code points all lie below U+10000, so each becomes
// a single QChar; a larger one would become a surrogate pair of two QChars.
QString textOf(char32_t cp) { return QString::fromUcs4(&cp, 1); }

} // namespace

Symbols::Symbols(const QString &fontFile, QObject *parent) : QObject(parent)
{
    // An explicit file is taken as given, without checking that it exists. A missing file shows up
    // below as a failed load.
    if (!fontFile.isEmpty()) {
        m_fontFile = fontFile;
    } else {
        // The candidates are tried in order and the first existing file wins, so the environment
        // variable overrides the fixed system paths.
        for (const QString &candidate : fontFileCandidates()) {
            if (QFileInfo::exists(candidate)) {
                m_fontFile = candidate;
                break;
            }
        }
    }
    // With no file, m_fontId stays -1 and m_family stays empty, so isFontLoaded() is false and the
    // destructor unloads nothing.
    if (m_fontFile.isEmpty()) {
        qCWarning(lcPlatform, "Symbol font not found (package fonts-materialdesignicons-webfont); symbols will not show");
        return;
    }
    // addApplicationFont returns -1 on failure. value(0) yields an empty family when the font
    // registers no family, so both failure cases end in an empty m_family.
    m_fontId = QFontDatabase::addApplicationFont(m_fontFile);
    m_family = m_fontId < 0 ? QString() : QFontDatabase::applicationFontFamilies(m_fontId).value(0);
    if (m_family.isEmpty())
        qCWarning(lcPlatform, "Symbol font %s could not be loaded; symbols will not show", qUtf8Printable(m_fontFile));
}

Symbols::~Symbols()
{
    // Only a font this instance registered is removed; the id -1 means nothing was loaded.
    if (m_fontId >= 0)
        QFontDatabase::removeApplicationFont(m_fontId);
}

Symbols *Symbols::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    if (g_shared) {
        // CppOwnership keeps the QML engine from deleting the app's shared instance during garbage
        // collection.
        QJSEngine::setObjectOwnership(g_shared, QJSEngine::CppOwnership);
        return g_shared;
    }
    // Tests that build their own engine get one of their own, owned by that engine.
    return new Symbols({}, qmlEngine);
}

void Symbols::setShared(Symbols *symbols) { g_shared = symbols; }

// The environment variable, when set and non-empty, comes first, followed by two fixed install
// paths. The constructor stops at the first one that exists.
QStringList Symbols::fontFileCandidates()
{
    QStringList files;
    const QString fromEnv = qEnvironmentVariable("QORVIEW_SYMBOL_FONT");
    if (!fromEnv.isEmpty())
        files << fromEnv;
    files << QStringLiteral("/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf")
          << QStringLiteral("/usr/share/fonts-materialdesignicons-webfont/fonts/materialdesignicons-webfont.ttf");
    return files;
}

QString Symbols::glyph(const QString &name) const
{
    // An empty name is treated as no symbol at all, so it neither logs nor shows the fallback.
    if (name.isEmpty())
        return {}; // no symbol chosen: nothing to draw
    const char32_t cp = codePoint(name);
    // A code point of 0 means the name is not in the table, since no row maps to 0.
    if (cp)
        return textOf(cp);
    // m_loggedUnknown is mutable so this const method can remember names it has already warned
    // about. Each unknown name is logged once per instance, however often it is drawn; for
    // example, "heart.filled" warns on its first call and afterwards returns the fallback
    // silently.
    if (!m_loggedUnknown.contains(name)) {
        m_loggedUnknown.insert(name);
        qCWarning(lcPlatform, "Unknown symbol \"%s\"; showing the fallback glyph", qUtf8Printable(name));
    }
    return textOf(FallbackCodePoint);
}

// Relies on codePoint returning 0 for names missing from the table.
bool Symbols::contains(const QString &name) const { return codePoint(name) != 0; }

QStringList Symbols::allNames() const
{
    // QHash keys come in no fixed order. Sorting them gives a stable list, case-sensitive, so
    // "arrow.clockwise" comes before "xmark".
    QStringList names = table().keys();
    names.sort();
    return names;
}

// A missing name gets the default Entry, whose codePoint is 0. For example, "sidebar.left" gives
// 0xF614 and "nope" gives 0.
char32_t Symbols::codePoint(const QString &name) { return table().value(name, Entry{nullptr, 0}).codePoint; }

// The default Entry carries rotation 0, so unknown names and rows without a third value draw
// upright. "sidebar.left" gives -90.
int Symbols::rotation(const QString &name) { return table().value(name, Entry{nullptr, 0}).rotation; }

} // namespace qv
