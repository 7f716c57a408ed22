#pragma once

#include "PreferenceKeys.h"

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace qv {

struct SettingsLines;

// Stored preferences (the user's defaults): typed access to QSettings keys. The app's keys, with
// their types and defaults, are declared in PreferenceKeys.h and read with get(key). Every write
// notifies `changed(key)` and is written to the file at the next turn of the event loop, where a
// failed write is noticed (writeProblem).
class Preferences : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app creates its preference store")
    // Why the store cannot be written (empty while it can). What the run stores is then kept in
    // memory until the app quits. Said once in the log when it starts, and once when it ends.
    Q_PROPERTY(QString writeProblem READ writeProblem NOTIFY writeProblemChanged)
public:
    // The app's own store: organisation and application "QorView", checked as it opens
    // (openChecked()).
    explicit Preferences(QObject *parent = nullptr);
    // A store in an INI file of its own (tests), unchecked.
    explicit Preferences(const QString &iniPath, QObject *parent = nullptr);
    // A store in an INI file of its own, checked as the app's own store is: a file larger than
    // MaxFileBytes is moved aside as "<file>.toolarge" before anything reads it (the store then
    // starts on the defaults), then checkStore() runs. Their log lines are startupLines().
    static std::unique_ptr<Preferences> openChecked(const QString &iniPath);
    ~Preferences() override;

    Q_INVOKABLE bool contains(const QString &key) const;
    Q_INVOKABLE QVariant value(const QString &key, const QVariant &defaultValue = {}) const;
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    Q_INVOKABLE void remove(const QString &key);

    Q_INVOKABLE bool boolValue(const QString &key, bool defaultValue) const;
    Q_INVOKABLE int intValue(const QString &key, int defaultValue) const;
    Q_INVOKABLE double doubleValue(const QString &key, double defaultValue) const;
    Q_INVOKABLE QString stringValue(const QString &key, const QString &defaultValue) const;

    // Lists persist as comma-joined raw values; reading drops blanks and trims each entry.
    Q_INVOKABLE QStringList stringList(const QString &key, const QStringList &defaultValue = {}) const;
    Q_INVOKABLE void setStringList(const QString &key, const QStringList &values);

    // Writes what is pending now and notes whether the file took it (writeProblem).
    void sync();

    // The start-up check of the app's own store, before anything is written to it. A file that
    // cannot be read as settings in full (a format error, binary data, not UTF-8 text, lines the
    // INI reader would pass over) is moved aside whole as "<file>.unreadable" and named in the
    // log; only its lines that parse on their own are used (salvageSettingsLines()), and written
    // back, and each line refused is named in the log. A file holding a value of a type this app
    // does not know (a rewrite would lose it) is first copied there. Every declared key whose
    // stored value the app refuses is named in the log with the default it keeps, and the file is
    // first kept as "<file>.refused" (the app's own writes rewrite the whole file). Returns the
    // lines logged.
    QStringList checkStore();
    // What the checks logged as the store opened (openChecked(), the app's store).
    QStringList startupLines() const { return m_startupLines; }
    // Where the store is kept.
    QString fileName() const;

    QString writeProblem() const { return m_writeProblem; }

    // The settings file this run found unusable and moved aside as it started (empty when none):
    // the path it is kept at, and what the run started on instead.
    enum class StartedOn { defaults, linesThatParse };
    struct SetAside
    {
        QString keptAs;
        bool tooLarge = false;
        StartedOn startedOn = StartedOn::defaults;
    };
    const SetAside &setAside() const { return m_setAside; }

    // A settings file larger than this is not read. A real one holds a few KiB; the one entry
    // that grows, a flag per recorder ever connected, stays far below this for thousands of
    // recorders. Reading a file of hundreds of MiB whole cost ten times its size in memory and
    // minutes before the app started.
    static constexpr qint64 MaxFileBytes = 256 * 1024;
    // Refused lines named one by one in the log; the rest are counted.
    static constexpr int MaxNamedLines = 10;

    // Stored numbers beyond this size (and non-finite ones) are refused: no setting comes near it.
    static constexpr double MaxStoredMagnitude = 1e9;

    // The declared keys (PreferenceKeys.h), read with their default and written with their type.
    template<typename T>
    typename PreferenceKey<T>::Value get(const PreferenceKey<T> &key) const
    {
        return read(key);
    }
    template<typename T>
    void set(const PreferenceKey<T> &key, const typename PreferenceKey<T>::Value &value)
    {
        setValue(key.key(), value);
    }
    template<typename T>
    typename PreferenceKeyFamily<T>::Value get(const PreferenceKeyFamily<T> &family, QStringView member) const
    {
        return read(family.key(member), family.defaultValue);
    }
    template<typename T>
    void set(const PreferenceKeyFamily<T> &family, QStringView member, const typename PreferenceKeyFamily<T>::Value &value)
    {
        setValue(family.key(member), value);
    }

signals:
    void changed(const QString &key);
    void writeProblemChanged();

private:
    using Opener = std::function<std::unique_ptr<QSettings>()>;
    // A checked store: the file is measured before `open` reads it.
    Preferences(const QString &file, Opener open, QObject *parent);
    void log(QStringList &lines, const QString &line);
    // Moves a file too large to read aside; false when it stays (nothing then reads it).
    bool setAsideIfTooLarge(const QString &file);
    // Replaces the contents read from an unreadable file by its lines that parse on their own.
    void useLinesThatParse(const QString &file, const SettingsLines &salvage, const QString &why,
                           const QString &copy, QStringList &lines);
    void writeSoon();
    void noteWrite(bool written);

    bool read(const QString &key, bool defaultValue) const { return boolValue(key, defaultValue); }
    int read(const QString &key, int defaultValue) const { return intValue(key, defaultValue); }
    double read(const QString &key, double defaultValue) const { return doubleValue(key, defaultValue); }
    QString read(const QString &key, const char *defaultValue) const
    {
        return stringValue(key, QString::fromLatin1(defaultValue));
    }
    QString read(const PreferenceKey<const char *> &key) const;
    template<typename T>
    typename PreferenceKey<T>::Value read(const PreferenceKey<T> &key) const
    {
        return read(key.key(), key.defaultValue);
    }
    // Why a declared key's stored value is refused (empty: it is read).
    template<typename T>
    QString refusal(const PreferenceKey<T> &key) const;

    Opener m_open;
    std::unique_ptr<QSettings> m_settings;
    // Nothing is written: the file could be neither read nor moved aside.
    bool m_memoryOnly = false;
    bool m_writePending = false;
    QString m_writeProblem;
    SetAside m_setAside;
    QStringList m_startupLines;
};

// Why a settings file cannot be read as one (a format error, binary data, not UTF-8 text, it
// cannot be opened), given the status QSettings reported for it; empty when it can.
QString settingsFileProblem(const QString &path, QSettings::Status status);

// The lines of a settings file that parse on their own, as an INI text of them alone, and the
// lines refused with why: text that is not UTF-8, control characters, a line with no key=value
// (or with an open quote or escape, which would swallow the next line), an unclosed section name
// and the lines under it (their section is not known). Blank lines and comments are dropped.
struct SettingsLines
{
    struct Refused
    {
        int number; // from 1
        QString text;
        QString why;
    };
    QByteArray parsing;
    QList<Refused> refused;
};
SettingsLines salvageSettingsLines(QByteArrayView bytes);

} // namespace qv
