#pragma once

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace qv {

// Stored preferences (the user's defaults): typed access to QSettings keys. Defaults are given by
// the caller where a key is used. Every write notifies `changed(key)`.
class Preferences : public QObject
{
    Q_OBJECT
public:
    // The app's own store: organisation and application "QorView".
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

signals:
    void changed(const QString &key);

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace qv
