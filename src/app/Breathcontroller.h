#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// A paced-breathing preset: its name, the in and out times with the pause after each, and how
// long it runs. (The spellings are the preset table's own.)
struct Breaths
{
    Q_GADGET
    QML_VALUE_TYPE(breaths)
    Q_PROPERTY(QString discription MEMBER discription)
    Q_PROPERTY(double t_in MEMBER t_in)
    Q_PROPERTY(double t_uit MEMBER t_uit)
    Q_PROPERTY(double t_inPause MEMBER t_inPause)
    Q_PROPERTY(double t_uitPause MEMBER t_uitPause)
    Q_PROPERTY(uint duration MEMBER duration)

public:
    QString discription;
    double t_in = 0;
    double t_uit = 0;
    double t_inPause = 0;
    double t_uitPause = 0;
    uint duration = 0;

    friend bool operator==(const Breaths &, const Breaths &) = default;
};

// The breathing presets, one for the app's life: the four built-in presets and the chosen one.
// Observers hear of a write only when it changes something.
class Breathcontroller : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app entry owns the breathing presets")
    Q_PROPERTY(int current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(QList<qv::Breaths> breaths READ breaths WRITE setBreaths NOTIFY breathsChanged)

public:
    explicit Breathcontroller(QObject *parent = nullptr);

    // "Oefen", "Slow", "Normal", "Fast".
    static QList<Breaths> presets();

    double br = 0;

    int current() const { return m_current; }
    void setCurrent(int index);
    QList<Breaths> breaths() const { return m_breaths; }
    void setBreaths(const QList<Breaths> &breaths);

signals:
    void currentChanged();
    void breathsChanged();

private:
    int m_current = 0;
    QList<Breaths> m_breaths;
};

} // namespace qv
