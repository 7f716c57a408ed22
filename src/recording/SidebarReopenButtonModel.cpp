/*
 * Places the floating sidebar reopen button and decides when a drag should swallow its tap. The
 * sidebarreopen functions clamp a stored centre into the area less half a button and the safe
 * margin, and the model feeds them its geometry fields. The stored position lives in the
 * Preferences store under keyX/keyY when a store and key are set, otherwise in the model's own
 * fields, and store changes flow back through reloadStored. A drag past the tap distance
 * suppresses taps, and a work item on the given or a lazily made scheduler clears that after a
 * hold.
 */
#include "SidebarReopenButtonModel.h"

#include "Preferences.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace sidebarreopen {

namespace {
double clampInto(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }
} // namespace

Bounds bounds(double width, double height, double buttonSize, double safeMargin)
{
    const double half = buttonSize / 2.0;
    Bounds b;
    // Example: buttonSize 40, safeMargin 10 in a 300 by 200 area gives x from 30 to 260 and y from
    // 38 to 170.
    b.minX = half + safeMargin;
    // The max keeps each range non-empty in a tiny area: width 50 gives 20, raised to 30, so the
    // button is pinned at minX.
    b.maxX = std::max(b.minX, width - half - safeMargin);
    b.minY = b.minX + 8.0;
    b.maxY = std::max(b.minY, height - half - safeMargin);
    return b;
}

QPointF centre(double width, double height, double storedX, double storedY, double buttonSize, double safeMargin)
{
    const Bounds b = bounds(width, height, buttonSize, safeMargin);
    // A stored 0 counts as unset and puts the button just inside the top-left corner, e.g. x 34
    // with minX 30; a real position at exactly 0 is treated the same way.
    const double x = storedX == 0.0 ? b.minX + 4.0 : storedX;
    const double y = storedY == 0.0 ? b.minY + 4.0 : storedY;
    return {clampInto(x, b.minX, b.maxX), clampInto(y, b.minY, b.maxY)};
}

QPointF dragEnd(double width, double height, double storedX, double storedY, double dx, double dy, double buttonSize,
                double safeMargin)
{
    const Bounds b = bounds(width, height, buttonSize, safeMargin);
    // The drag starts from the clamped centre, where the button was actually drawn, not from a raw
    // stored value that may lie outside the area.
    const QPointF c = centre(width, height, storedX, storedY, buttonSize, safeMargin);
    return {clampInto(c.x() + dx, b.minX, b.maxX), clampInto(c.y() + dy, b.minY, b.maxY)};
}

std::optional<QPointF> keyboardCentre(const QRectF &room, double buttonSize)
{
    // Too little room returns nothing, and centre() falls back to the free position.
    if (room.width() < buttonSize || room.height() < buttonSize)
        return std::nullopt;
    return QPointF(room.left() + buttonSize / 2.0, room.center().y());
}

bool suppressesTap(double dx, double dy, double tapSuppressionDistance)
{
    // Either axis alone is enough; a move of exactly the distance still counts as a tap.
    return std::abs(dx) > tapSuppressionDistance || std::abs(dy) > tapSuppressionDistance;
}

} // namespace sidebarreopen

SidebarReopenButtonModel::SidebarReopenButtonModel(QObject *parent) : QObject(parent) {}

SidebarReopenButtonModel::~SidebarReopenButtonModel()
{
    // The work item refers to the scheduler: cancel it while both still exist.
    m_clearSuppression.reset();
}

void SidebarReopenButtonModel::setDouble(double &field, double v)
{
    if (field == v)
        return;
    field = v;
    emit geometryChanged();
}

void SidebarReopenButtonModel::setAreaWidth(double v) { setDouble(m_width, v); }
void SidebarReopenButtonModel::setAreaHeight(double v) { setDouble(m_height, v); }
void SidebarReopenButtonModel::setButtonSize(double v) { setDouble(m_buttonSize, v); }
void SidebarReopenButtonModel::setSafeMargin(double v) { setDouble(m_safeMargin, v); }
void SidebarReopenButtonModel::setTapSuppressionDistance(double v) { setDouble(m_tapDistance, v); }

void SidebarReopenButtonModel::setStoredX(double v)
{
    // With no store or an empty key, the value lives only in the model's field.
    if (m_preferences && !m_keyX.isEmpty())
        m_preferences->setValue(m_keyX, v); // reloadStored() follows the change
    else
        setDouble(m_storedX, v);
}

void SidebarReopenButtonModel::setStoredY(double v)
{
    if (m_preferences && !m_keyY.isEmpty())
        m_preferences->setValue(m_keyY, v);
    else
        setDouble(m_storedY, v);
}


void SidebarReopenButtonModel::setPreferenceStore(Preferences *preferences)
{
    // follow reports whether the store changed; the callback reloads only for this model's two
    // keys, ignoring other preferences.
    const bool changed = m_preferences.follow(this, preferences, [this](const QString &key) {
        if (key == m_keyX || key == m_keyY)
            reloadStored();
    });
    if (!changed)
        return;
    emit storeChanged();
    // Reloading after a store switch makes the fields match the new store's values.
    reloadStored();
}

void SidebarReopenButtonModel::setKeyX(const QString &key)
{
    if (m_keyX == key)
        return;
    m_keyX = key;
    emit storeChanged();
    reloadStored();
}

void SidebarReopenButtonModel::setKeyY(const QString &key)
{
    if (m_keyY == key)
        return;
    m_keyY = key;
    emit storeChanged();
    reloadStored();
}

void SidebarReopenButtonModel::reloadStored()
{
    if (!m_preferences)
        return;
    // An empty key keeps that axis's current field value, so one axis can be stored and the other
    // not.
    const double x = m_keyX.isEmpty() ? m_storedX : m_preferences->doubleValue(m_keyX, prefkeys::sidebarReopenPosition.defaultValue);
    const double y = m_keyY.isEmpty() ? m_storedY : m_preferences->doubleValue(m_keyY, prefkeys::sidebarReopenPosition.defaultValue);
    // Both axes are compared together, so one geometryChanged covers a change in either.
    if (x == m_storedX && y == m_storedY)
        return;
    m_storedX = x;
    m_storedY = y;
    emit geometryChanged();
}

// The given scheduler wins; the own one exists only after a suppressing drag found none given, so
// this can return null before that.
Scheduler *SidebarReopenButtonModel::scheduler() const { return m_scheduler ? m_scheduler.data() : m_ownScheduler.get(); }

void SidebarReopenButtonModel::setScheduler(Scheduler *scheduler)
{
    if (m_scheduler == scheduler)
        return;
    // The pending clear belongs to the old scheduler, so it is dropped before switching.
    m_clearSuppression.reset();
    m_scheduler = scheduler;
    if (scheduler) {
        // A work item must not outlive its scheduler: drop ours (without cancelling into a dead
        // scheduler) if the scheduler goes first.
        connect(scheduler, &QObject::destroyed, this, [this] { (void)m_clearSuppression.release(); });
    }
    emit schedulerChanged();
}


void SidebarReopenButtonModel::setKeyboardOnly(bool v)
{
    if (m_keyboardOnly == v)
        return;
    m_keyboardOnly = v;
    emit geometryChanged();
}

void SidebarReopenButtonModel::setKeyboardRoom(const QRectF &room)
{
    if (m_keyboardRoom == room)
        return;
    m_keyboardRoom = room;
    emit geometryChanged();
}

QPointF SidebarReopenButtonModel::centre() const
{
    // Keyboard-only placement applies only when its room fits the button; otherwise the dragged
    // position is used.
    if (m_keyboardOnly)
        if (const auto spot = sidebarreopen::keyboardCentre(m_keyboardRoom, m_buttonSize))
            return *spot;
    return sidebarreopen::centre(m_width, m_height, m_storedX, m_storedY, m_buttonSize, m_safeMargin);
}

void SidebarReopenButtonModel::setSuppressTap(bool v)
{
    if (m_suppressTap == v)
        return;
    m_suppressTap = v;
    emit suppressTapChanged();
}

void SidebarReopenButtonModel::dragChanged(double dx, double dy)
{
    // This only ever turns suppression on; dragEnded is the one place that clears it.
    if (sidebarreopen::suppressesTap(dx, dy, m_tapDistance))
        setSuppressTap(true);
}

bool SidebarReopenButtonModel::dragEnded(double dx, double dy)
{
    // The end position is stored even for a tap-sized move, clamped into the area.
    const QPointF end = sidebarreopen::dragEnd(m_width, m_height, m_storedX, m_storedY, dx, dy, m_buttonSize, m_safeMargin);
    setStoredX(end.x());
    setStoredY(end.y());
    if (!sidebarreopen::suppressesTap(dx, dy, m_tapDistance)) {
        // A drag that went out and came back would otherwise leave taps suppressed for good.
        if (m_clearSuppression)
            m_clearSuppression->cancel();
        setSuppressTap(false);
        // True tells the caller the gesture stayed within tap distance.
        return true;
    }
    setSuppressTap(true);
    if (!m_scheduler && !m_ownScheduler)
        m_ownScheduler = std::make_unique<QtScheduler>();
    if (!m_clearSuppression)
        m_clearSuppression = std::make_unique<WorkItem>(*scheduler());
    // After the hold, the work item clears suppression, so only taps that come right after a real
    // drag are swallowed.
    m_clearSuppression->arm(sidebarreopen::tapSuppressionHoldSeconds, [this] { setSuppressTap(false); });
    return false;
}

} // namespace qv
