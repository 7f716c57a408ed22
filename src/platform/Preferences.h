#pragma once

#include "PreferenceKeys.h"

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qv {

// Stored preferences (the user's defaults): typed access to QSettings keys. The app's keys, with
// their types and defaults, are declared in PreferenceKeys.h and read with get(key). Every write
// notifies `changed(key)`.
class Preferences : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app creates its preference store")
public:
    // The app's own store: organisation and application "QorView", checked (checkStore()).
    explicit Preferences(QObject *parent = nullptr);
    // A store in an INI file of its own (tests).
    explicit Preferences(const QString &iniPath, QObject *parent = nullptr);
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

    void sync();

    // The start-up check of the app's own store, before anything is written to it. A file that
    // cannot be read as settings (a format error, not UTF-8 text) or that holds a value of a type
    // this app does not know (a rewrite would lose it) is first kept beside it as
    // "<file>.unreadable" and named in the log; an unreadable file then starts on the defaults.
    // Every declared key whose stored value the app refuses is named in the log with the default
    // it keeps, and the file is first kept as "<file>.refused" (the app's own writes rewrite the
    // whole file). Returns the lines logged.
    QStringList checkStore();
    // Where the store is kept.
    QString fileName() const;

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

private:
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

    std::unique_ptr<QSettings> m_settings;
};

// Why a settings file cannot be read as one (a format error, binary data, not UTF-8 text, it
// cannot be opened), given the status QSettings reported for it; empty when it can.
QString settingsFileProblem(const QString &path, QSettings::Status status);

} // namespace qv
