#pragma once

#include "SplitColumns.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qv {

// The texts and decisions of the device-selection screen, as plain functions of the values the
// device service publishes.
namespace selectdevice {

enum class EdgeSwipe { None, ShowSidebar, HideSidebar };

// What a horizontal drag over the detail column does to the sidebar: from the left edge (start
// x <= 28) rightwards by more than 70 it shows a hidden sidebar; from within the sidebar's reach
// (start x <= 320) leftwards by more than 70 it hides a shown one. A drag at least as vertical as
// it is horizontal does nothing.
EdgeSwipe edgeSwipe(bool sidebarHidden, double startX, double dx, double dy);

// The split layout's device column: 320 wide beside the reader while both fit, else the whole
// width, one column at a time (splitcolumns).
inline constexpr double SidebarWidth = 320;
inline bool singleColumn(double layoutWidth) { return splitcolumns::singleColumn(layoutWidth, SidebarWidth); }
inline double sidebarWidth(double layoutWidth) { return splitcolumns::sidebarWidth(layoutWidth, SidebarWidth); }

// The watchdog's reason as shown: every "-" becomes a blank, ends trimmed; "n/a" when absent.
QString recoveryReasonText(const std::optional<QString> &reason);

// The line under the empty list while scanning: "Auto-retry: <n> • <reason>" once the watchdog has
// acted, else "Still scanning…". Nothing when not scanning.
std::optional<QString> discoveryStatusLine(bool scanning, int scanRecoveryCount, const std::optional<QString> &reason);

// "Default Device: " and the remembered device's name, or "none" when there is none.
QString defaultDeviceLine(const std::optional<QString> &selectedDeviceName);

// An advertised signal strength as plain number text ("-67").
QString signalStrengthText(const QVariant &signalStrength);

// QML hands optional texts over as undefined, null or a string.
std::optional<QString> optionalText(const QVariant &value);

} // namespace selectdevice

// The same rules for QML: SelectDeviceRules.statusLine(deviceService.peripheralStatus, ...).
class SelectDeviceRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum EdgeSwipeAction { NoSwipe, ShowSidebar, HideSidebar };
    Q_ENUM(EdgeSwipeAction)

    explicit SelectDeviceRules(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static bool isScanning(const QString &peripheralStatus);
    // Empty when no status line is shown.
    Q_INVOKABLE static QString statusLine(const QString &peripheralStatus, int scanRecoveryCount, const QVariant &lastScanRecoveryReason);
    Q_INVOKABLE static QString defaultDeviceLine(const QVariant &selectedDeviceName);
    Q_INVOKABLE static QString signalStrengthText(const QVariant &signalStrength);
    // Empty for an absent message.
    Q_INVOKABLE static QString optionalText(const QVariant &value);
    Q_INVOKABLE static int edgeSwipe(bool sidebarHidden, double startX, double dx, double dy);
    // The device column's width in a layout this wide: the whole width when the two columns do
    // not fit side by side.
    Q_INVOKABLE static double sidebarWidth(double layoutWidth) { return selectdevice::sidebarWidth(layoutWidth); }
};

} // namespace qv
