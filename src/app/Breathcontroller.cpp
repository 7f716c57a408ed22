/*
 * Holds the breathing preset list, seeded from presets(), and the chosen index. Both setters emit
 * only when the stored value actually changes.
 */
#include "Breathcontroller.h"

namespace qv {

Breathcontroller::Breathcontroller(QObject *parent) : QObject(parent), m_breaths(presets()) {}

QList<Breaths> Breathcontroller::presets()
{
    return {
        {QStringLiteral("Oefen"), 2.0, 2.4, 0.2, 0.4, 30},
        {QStringLiteral("Slow"), 3.0, 3.6, 0.3, 0.6, 60},
        {QStringLiteral("Normal"), 2.0, 2.4, 0.2, 0.4, 60},
        {QStringLiteral("Fast"), 1.4, 1.4, 0.1, 0.1, 60},
    };
}

void Breathcontroller::setCurrent(int index)
{
    if (m_current == index)
        return;
    m_current = index;
    emit currentChanged();
}

void Breathcontroller::setBreaths(const QList<Breaths> &breaths)
{
    // The defaulted == compares every field of each preset, so a list equal field for field emits
    // nothing.
    const bool same = breaths == m_breaths;
    m_breaths = breaths;
    if (!same)
        emit breathsChanged();
}

} // namespace qv
