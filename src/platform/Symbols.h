#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace qv {

// System symbol names ("waveform.path.ecg", "heart.fill") drawn as glyphs of the Material Design
// Icons font. The table is also the catalogue the marker editor offers. An unknown name shows a
// visible fallback glyph (and is logged once), so a typo never leaves an empty space.
class Symbols : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(bool fontLoaded READ isFontLoaded CONSTANT)
public:
    // Loads the font from `fontFile` (default: the installed Debian font).
    explicit Symbols(const QString &fontFile = {}, QObject *parent = nullptr);
    ~Symbols() override;

    // The instance QML uses: the app's own (setShared), else one made for that engine.
    static Symbols *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    static void setShared(Symbols *symbols);

    // Where the font is looked for, in order.
    static QStringList fontFileCandidates();
    QString fontFile() const { return m_fontFile; }
    QString fontFamily() const { return m_family; }
    bool isFontLoaded() const { return !m_family.isEmpty(); }

    // The text that draws `name` in fontFamily(); the fallback glyph for an unknown name; empty
    // for an empty name.
    Q_INVOKABLE QString glyph(const QString &name) const;
    Q_INVOKABLE bool contains(const QString &name) const;
    // Every symbol name of the table, sorted.
    Q_INVOKABLE QStringList allNames() const;

    static char32_t codePoint(const QString &name); // 0 when unknown
    // Degrees the glyph of `name` is drawn turned by (0 for most; unknown names too).
    Q_INVOKABLE static int rotation(const QString &name);
    static constexpr char32_t FallbackCodePoint = 0xF2D7; // help-circle: a question mark in a disc

private:
    QString m_fontFile;
    QString m_family;
    int m_fontId = -1;
    mutable QSet<QString> m_loggedUnknown;
};

} // namespace qv
