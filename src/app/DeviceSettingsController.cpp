/*
 * Sets the recorder's lights and auto start/stop through the device service, spacing each command
 * and its answer with work items on the shared scheduler. loadLightSettings chains two requests,
 * and each answer is read from the service after a wait. saveSettings writes the auto-stop minutes
 * and both LED values straight away, then chains a delayed LED_DIM read-back for the log. The
 * pending steps live in m_steps, so they belong to the controller and not to the page.
 */
#include "DeviceSettingsController.h"

#include "BluetoothService.h"
#include "Logging.h"
#include "SettingsRules.h"

namespace qv {

DeviceSettingsController::DeviceSettingsController(Scheduler &scheduler, BluetoothService &service, QObject *parent)
    : QObject(parent), m_scheduler(scheduler), m_service(service)
{
}

DeviceSettingsController::~DeviceSettingsController() = default;

void DeviceSettingsController::loadLightSettings(LightFields fields)
{
    m_service.sendCommand("LED_DIM");
    // The LED_LOW request is sent only from inside this step, so it goes out after the dim answer
    // has been read; fields is moved in because loadLightSettings returns at once.
    m_steps.schedule(LoadWaitSeconds, [this, fields = std::move(fields)] {
        // When ledFieldText yields nothing, the field keeps what it had.
        const auto seconds = settingsrules::ledFieldText(m_service.ledDim(), settingsrules::MaxLedDimSeconds);
        if (fields.setLedDim && seconds)
            fields.setLedDim(*seconds);
        m_service.sendCommand("LED_LOW");
        // Only the percent setter is captured, because the dim setter has already done its work.
        m_steps.schedule(LoadWaitSeconds, [this, setLedPercent = fields.setLedPercent] {
            const auto percent = settingsrules::ledFieldText(m_service.ledPercent(), settingsrules::MaxLedPercent);
            if (setLedPercent && percent)
                setLedPercent(*percent);
        });
    });
}

DeviceSettingsController::SaveOutcome DeviceSettingsController::saveSettings(const SaveRequest &request)
{
    SaveOutcome outcome;
    // The parsed minutes are stored and then read back from the service, so only a value the
    // service kept is written; with none, outcome.minutes stays empty.
    m_service.setAutoStopTime(settingsrules::parseAutoStopMinutes(request.timeString));
    if (const std::optional<std::uint16_t> minutes = m_service.autoStopTime()) {
        outcome.minutes = m_service.writeDataIfRunningStatesSupported(settingsrules::autoStopBytes(*minutes),
                                                                      m_service.QOR_WritePeripheral,
                                                                      m_service.autostopChar);
    }
    // Each LED value is checked on its own, so a refused dim text still lets a valid percent go
    // out.
    outcome.ledDim = sendLedValue(QStringLiteral("LED_DIM"), request.ledDimString, settingsrules::MaxLedDimSeconds,
                                  &BluetoothService::setLedDim);
    outcome.ledLow = sendLedValue(QStringLiteral("LED_LOW"), request.ledPercent, settingsrules::MaxLedPercent,
                                  &BluetoothService::setLedPercent);

    // The read-back only logs: it changes no setting and reports nothing to the caller.
    m_steps.schedule(ReadBackWaitSeconds, [this] {
        debugLine(QStringLiteral("Reading back LED_DIM to verify..."));
        m_service.sendCommand("LED_DIM");
        m_steps.schedule(ReadBackWaitSeconds, [this] {
            debugLine(QStringLiteral("LED_DIM readback value: '%1'")
                          .arg(m_service.ledDim().value_or(QStringLiteral("nil"))));
        });
    });
    return outcome;
}

// Checks the text, stores it through the given setter, logs it and sends "NAME=text". For example,
// LED_LOW with "40" sends LED_LOW=40 and returns the route result, while a refused text returns
// invalidInput and leaves the service untouched.
CommandRouteResult DeviceSettingsController::sendLedValue(const QString &name, const QString &text,
                                                          std::uint32_t maximum,
                                                          void (BluetoothService::*store)(const std::optional<QString> &))
{
    // The text goes inside the command frame: only a plain number may, or "5;!s" would be two
    // commands on the legacy transport.
    if (!settingsrules::isSendableLedValue(text, maximum)) {
        qCWarning(lcBleCommand).noquote()
            << QStringLiteral("%1 not sent: '%2' is not a whole number from 0 to %3").arg(name, text).arg(maximum);
        return CommandRouteResult::invalidInput;
    }
    (m_service.*store)(text);
    debugLine(QStringLiteral("Saving %1 with value: '%2'").arg(name, text));
    return m_service.sendCommand(name + QLatin1Char('=') + text);
}

void DeviceSettingsController::autoStartStopChanged()
{
    // Each change re-arms the same work item with no delay; the write reads the flags only when it
    // runs, so changes made in one turn lead to one write.
    m_runStateWrite.arm(0.0, [this] { m_service.writeAutoStartStop(); });
}

} // namespace qv
