#pragma once

#include "DeviceTypes.h"
#include "Scheduler.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

Q_MOC_INCLUDE("BluetoothService.h")

namespace qv {

class BluetoothService;

// The recorder's lights and auto start/stop, as the settings page sets them. The app owns it
// beside the device service, so the steps it has started (the LED load after the page appears, the
// read-back after "Save", the run-state write after a change) finish even when the page has
// closed in the meantime. Every wait is a work item of the scheduler.
class DeviceSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app creates its device settings controller")

public:
    static constexpr double LoadWaitSeconds = 0.6;
    static constexpr double ReadBackWaitSeconds = 0.5;

    DeviceSettingsController(Scheduler &scheduler, BluetoothService &service, QObject *parent = nullptr);
    ~DeviceSettingsController() override;

    Scheduler &scheduler() const { return m_scheduler; }
    BluetoothService &service() const { return m_service; }

    // Where the LED load puts what the recorder answered; the page hands callbacks that do nothing
    // once it is gone.
    struct LightFields
    {
        std::function<void(const QString &)> setLedDim;
        std::function<void(const QString &)> setLedPercent;
    };
    // Asks for "LED_DIM", 0.6 s later fills the seconds from the service, asks for "LED_LOW", 0.6 s
    // later fills the percent. Returns at once.
    void loadLightSettings(LightFields fields);

    struct SaveRequest
    {
        QString timeString;
        QString ledDimString;
        QString ledPercent;
    };
    struct SaveOutcome
    {
        std::optional<CommandRouteResult> minutes; // none: nothing to write
        CommandRouteResult ledDim = CommandRouteResult::invalidInput;
        CommandRouteResult ledLow = CommandRouteResult::invalidInput;
    };
    // "Save": stores the minutes and writes them, sends the two LED values that are whole
    // numbers in range (the others are refused and logged under "ble.command"), then reads the
    // dim time back 0.5 s later and prints it 0.5 s after that.
    SaveOutcome saveSettings(const SaveRequest &request);

    // The auto start/stop flags changed (a toggle or a read): the one run-state byte is written at
    // the next turn of the queue, so a read that changes both flags writes once, with both.
    void autoStartStopChanged();

    // Steps of the load and read-back still to run (tests).
    std::size_t pendingSteps() const { return m_steps.pendingCount(); }

private:
    CommandRouteResult sendLedValue(const QString &name, const QString &text, std::uint32_t maximum,
                                    void (BluetoothService::*store)(const std::optional<QString> &));

    Scheduler &m_scheduler;
    BluetoothService &m_service;
    WorkItemSet m_steps{m_scheduler};
    WorkItem m_runStateWrite{m_scheduler};
};

} // namespace qv
