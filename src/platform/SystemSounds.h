#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVector>

#include <mutex>

namespace qv {

// System sounds by number: 1002 (loose electrode), 1258 (heart beat), 1054, 1309, 1331 (timed
// measurement). play() may be called from any thread.
class SystemSounds : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app creates its sound player")
public:
    using QObject::QObject;
    ~SystemSounds() override = default;
    Q_INVOKABLE virtual void play(int soundId) = 0;
};

// Records the numbers it was asked to play (tests, and machines without audio).
class RecordingSystemSounds final : public SystemSounds
{
    Q_OBJECT
public:
    using SystemSounds::SystemSounds;
    void play(int soundId) override
    {
        std::lock_guard lock(m_mutex);
        m_played.push_back(soundId);
    }
    QVector<int> played() const
    {
        std::lock_guard lock(m_mutex);
        return m_played;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_played.clear();
    }

private:
    mutable std::mutex m_mutex;
    QVector<int> m_played;
};

} // namespace qv
