#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QSet>
#include <QString>

#include <memory>

namespace qv {

// Keeps the screen awake while any named holder is on ("liveData", "timedMeasurement"), so one
// holder cannot release another's hold.
class KeepAwake : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app creates its keep-awake holder")
    Q_PROPERTY(bool awake READ isAwake NOTIFY awakeChanged)
public:
    using QObject::QObject;
    ~KeepAwake() override = default;

    Q_INVOKABLE void setHeld(const QString &holder, bool held);
    Q_INVOKABLE bool isHeld(const QString &holder) const { return m_holders.contains(holder); }
    bool isAwake() const { return !m_holders.isEmpty(); }

signals:
    void awakeChanged(bool awake);

protected:
    // Backends switch the platform's inhibit here; called only when the overall state flips.
    virtual void applyAwake(bool /*awake*/) {}

private:
    QSet<QString> m_holders;
};

// The freedesktop screen-saver inhibit (org.freedesktop.ScreenSaver Inhibit / UnInhibit) over the
// session bus. Without a bus it does nothing but keep the holders.
class DBusKeepAwake final : public KeepAwake
{
    Q_OBJECT
public:
    explicit DBusKeepAwake(QObject *parent = nullptr);
    ~DBusKeepAwake() override;

protected:
    void applyAwake(bool awake) override;

private:
    void uninhibit();

    bool m_busAvailable = false;
    bool m_waitingForCookie = false; // an Inhibit call is on its way
    bool m_wanted = false;           // what the holders want now
    uint m_cookie = 0;
    bool m_haveCookie = false;
};

std::unique_ptr<KeepAwake> createKeepAwake(QObject *parent = nullptr);

} // namespace qv
