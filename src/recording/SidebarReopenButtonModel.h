#pragma once

#include "PreferenceWatch.h"

#include "Preferences.h"
#include "Scheduler.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace qv {

// Where the floating "show sidebar" button sits and how a drag moves it. Positions are the
// button's centre in the covered area; a stored 0 means "never placed".
namespace sidebarreopen {

struct Bounds
{
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// The centre stays a safe margin inside the area, and a little lower at the top so it clears the
// bar. In an area too small for the button the lower bound wins.
Bounds bounds(double width, double height, double buttonSize, double safeMargin);
// The stored centre clamped into the bounds; an unplaced axis sits just inside the top-left.
QPointF centre(double width, double height, double storedX, double storedY, double buttonSize, double safeMargin);
// What a drag that ended with this translation stores.
QPointF dragEnd(double width, double height, double storedX, double storedY, double dx, double dy, double buttonSize,
                double safeMargin);
// Where a button kept for the keyboard alone sits: at the leading end of room (free room the host
// reports, where it covers nothing), centred across it; nothing when room cannot hold it.
std::optional<QPointF> keyboardCentre(const QRectF &room, double buttonSize);
// A drag further than the suppression distance on either axis is a move, not a tap.
bool suppressesTap(double dx, double dy, double tapSuppressionDistance);

// How long a tap stays suppressed after a moving drag ends, in seconds.
inline constexpr double tapSuppressionHoldSeconds = 0.15;

} // namespace sidebarreopen

// Model of the floating button: the QML item reports its area and the drag, and places itself at
// (centreX, centreY). With a preference store and keys the position is kept across launches.
// While it is kept for the keyboard alone (it shows only with the focus, over whatever lies
// there) it sits in the free room its host reports, where there is room for it, and otherwise at
// its stored place.
class SidebarReopenButtonModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double areaWidth READ areaWidth WRITE setAreaWidth NOTIFY geometryChanged)
    Q_PROPERTY(double areaHeight READ areaHeight WRITE setAreaHeight NOTIFY geometryChanged)
    Q_PROPERTY(double buttonSize READ buttonSize WRITE setButtonSize NOTIFY geometryChanged)
    Q_PROPERTY(double safeMargin READ safeMargin WRITE setSafeMargin NOTIFY geometryChanged)
    Q_PROPERTY(double tapSuppressionDistance READ tapSuppressionDistance WRITE setTapSuppressionDistance NOTIFY geometryChanged)
    Q_PROPERTY(qv::Preferences *preferenceStore READ preferenceStore WRITE setPreferenceStore NOTIFY storeChanged)
    Q_PROPERTY(QString keyX READ keyX WRITE setKeyX NOTIFY storeChanged)
    Q_PROPERTY(QString keyY READ keyY WRITE setKeyY NOTIFY storeChanged)
    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler WRITE setScheduler NOTIFY schedulerChanged)
    Q_PROPERTY(double storedX READ storedX WRITE setStoredX NOTIFY geometryChanged)
    Q_PROPERTY(double storedY READ storedY WRITE setStoredY NOTIFY geometryChanged)
    Q_PROPERTY(double centreX READ centreX NOTIFY geometryChanged)
    Q_PROPERTY(double centreY READ centreY NOTIFY geometryChanged)
    Q_PROPERTY(bool suppressTap READ suppressTap NOTIFY suppressTapChanged)
    Q_PROPERTY(bool keyboardOnly READ keyboardOnly WRITE setKeyboardOnly NOTIFY geometryChanged)
    // In the area's coordinates; an empty rect: none.
    Q_PROPERTY(QRectF keyboardRoom READ keyboardRoom WRITE setKeyboardRoom NOTIFY geometryChanged)

public:
    explicit SidebarReopenButtonModel(QObject *parent = nullptr);
    ~SidebarReopenButtonModel() override;

    double areaWidth() const { return m_width; }
    void setAreaWidth(double v);
    double areaHeight() const { return m_height; }
    void setAreaHeight(double v);
    double buttonSize() const { return m_buttonSize; }
    void setButtonSize(double v);
    double safeMargin() const { return m_safeMargin; }
    void setSafeMargin(double v);
    double tapSuppressionDistance() const { return m_tapDistance; }
    void setTapSuppressionDistance(double v);

    Preferences *preferenceStore() const { return m_preferences; }
    void setPreferenceStore(Preferences *preferences);
    QString keyX() const { return m_keyX; }
    void setKeyX(const QString &key);
    QString keyY() const { return m_keyY; }
    void setKeyY(const QString &key);

    // The scheduler that clears the tap suppression; without one the model keeps its own.
    Scheduler *scheduler() const;
    void setScheduler(Scheduler *scheduler);

    double storedX() const { return m_storedX; }
    void setStoredX(double v);
    double storedY() const { return m_storedY; }
    void setStoredY(double v);

    bool keyboardOnly() const { return m_keyboardOnly; }
    void setKeyboardOnly(bool v);
    QRectF keyboardRoom() const { return m_keyboardRoom; }
    void setKeyboardRoom(const QRectF &room);

    double centreX() const { return centre().x(); }
    double centreY() const { return centre().y(); }
    bool suppressTap() const { return m_suppressTap; }

    // The drag moved by (dx, dy) so far.
    Q_INVOKABLE void dragChanged(double dx, double dy);
    // The drag ended with (dx, dy): stores the new centre. True when it stayed within the tap
    // distance on both axes: then it was a click with a slight jitter, and taps work again at once.
    Q_INVOKABLE bool dragEnded(double dx, double dy);
    // A tap: true when the button's action should run.
    Q_INVOKABLE bool tap() const { return !m_suppressTap; }

signals:
    void geometryChanged();
    void storeChanged();
    void schedulerChanged();
    void suppressTapChanged();

private:
    void reloadStored();
    QPointF centre() const;
    void setSuppressTap(bool v);
    void setDouble(double &field, double v);

    double m_width = 0, m_height = 0;
    double m_buttonSize = 44, m_safeMargin = 12, m_tapDistance = 6;
    double m_storedX = 0, m_storedY = 0;
    bool m_suppressTap = false;
    bool m_keyboardOnly = false;
    QRectF m_keyboardRoom;
    PreferenceWatch m_preferences;
    QString m_keyX, m_keyY;
    QPointer<Scheduler> m_scheduler;
    std::unique_ptr<QtScheduler> m_ownScheduler;
    std::unique_ptr<WorkItem> m_clearSuppression;
};

} // namespace qv
