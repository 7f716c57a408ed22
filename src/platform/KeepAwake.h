#pragma once

#include <QObject>
#include <QSet>
#include <QString>

namespace qv {

// Keeps the screen awake while any named holder is on ("liveData", "timedMeasurement"), so one
// holder cannot release another's hold.
class KeepAwake : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool awake READ isAwake NOTIFY awakeChanged)
public:
    using QObject::QObject;
    ~KeepAwake() override = default;

    void setHeld(const QString &holder, bool held);
    bool isHeld(const QString &holder) const { return m_holders.contains(holder); }
    bool isAwake() const { return !m_holders.isEmpty(); }

signals:
    void awakeChanged(bool awake);

protected:
    // Backends switch the platform's inhibit here.
    virtual void applyAwake(bool /*awake*/) {}

private:
    QSet<QString> m_holders;
};

} // namespace qv
