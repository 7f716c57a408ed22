// The members whose writes do more than store: their setters run an observer after every
// write, also of an unchanged value.
#include "BluetoothService.h"

#include "IBI.h"
#include "KeepAwake.h"
#include "Logging.h"

namespace qv {

// ---- recording ---------------------------------------------------------------------------------

void BluetoothService::setRecording(bool value)
{
    writeRecording(value, RecordingWriter::app);
}

void BluetoothService::writeRecording(bool value, RecordingWriter writer)
{
    const bool old = m_recording;
    m_recording = value;
    // The bookkeeping runs before anyone is told. The record-info panel reads the recorder's
    // fields back on this change: asked before the raised session number was written, the
    // recorder answers with the old one, which then replaces the new one here.
    recordingWritten(old, writer);
    if (old != value)
        emit recordingChanged();
}

namespace {

// The session number after a recording: one more when it reads as a whole decimal number
// (optional sign, digits only, 64-bit range), else "1".
QString nextSessionNumber(const std::optional<QString> &current)
{
    if (!current || current->isEmpty())
        return QStringLiteral("1");
    QString digits = *current;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return QStringLiteral("1");
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("1");
    }
    bool ok = false;
    const qlonglong number = current->toLongLong(&ok);
    if (!ok)
        return QStringLiteral("1");
    // The maximum has no successor in range; start over rather than overflow.
    if (number == std::numeric_limits<qlonglong>::max())
        return QStringLiteral("1");
    return QString::number(number + 1);
}

void copyIfPresent(const std::optional<QString> &from, const std::function<void(const std::optional<QString> &)> &to)
{
    if (from && !from->isEmpty())
        to(from);
}

} // namespace

QString BluetoothService::recordingEndText(RecordingWriter writer, bool wasStopping) const
{
    switch (writer) {
    case RecordingWriter::recorderReport:
        if (wasStopping)
            return QStringLiteral("stop confirmed by the recorder");
        // The recorder does not say why; the card and the auto-stop flag are the likely reasons.
        if (m_diskFree && *m_diskFree <= 0)
            return QStringLiteral("the recorder stopped on its own (card full)");
        if (m_autoStop)
            return QStringLiteral("the recorder stopped on its own (auto-stop)");
        return QStringLiteral("the recorder stopped on its own");
    case RecordingWriter::stopUnconfirmed:
        return QStringLiteral("the recorder did not confirm the stop, stopped by the app");
    case RecordingWriter::sessionReset:
        return QStringLiteral("session reset");
    case RecordingWriter::newConnection:
        return QStringLiteral("new connection");
    case RecordingWriter::app:
        break;
    }
    return QStringLiteral("stopped by the app");
}

void BluetoothService::recordingWritten(bool oldValue, RecordingWriter writer)
{
    if (oldValue == m_recording)
        return;
    if (m_recording) {
        // The recorder, back after a link loss, reports that it still records: the recording that
        // the new connection ended here was never over, and keeps its number.
        if (writer == RecordingWriter::recorderReport && !m_isStartingRecording && m_unwrittenSession
            && m_unwrittenSession->endUnconfirmed && connectedToPeripheral
            && connectedToPeripheral->identifier() == m_unwrittenSession->identifier) {
            qCInfo(lcBleCommand).noquote()
                << QStringLiteral("Recording goes on after the new connection; session number stays %1")
                       .arg(m_unwrittenSession->previous);
        }
        setIsStartingRecording(false);
        setIsStoppingRecording(false);
        clearStreamData();
        m_recordingStartToken += 1;
        m_recordingRecorder = connectedToPeripheral ? connectedToPeripheral->identifier() : QString();
        m_unwrittenSession.reset();
        emit recordingStartTokenChanged();
        setLivedata(true);
        startDataStream();
        updateLegacyBlockRequests();
        evaluateDeviceAlarms(false);
        return;
    }
    const QString how = recordingEndText(writer, m_isStoppingRecording);
    setIsStoppingRecording(false);
    stopDataStream();
    copyIfPresent(m_PP_ID, [this](const auto &v) { setLastPP_ID(v); });
    copyIfPresent(m_ElectrodeDistance, [this](const auto &v) { setLastElectrodeDistance(v); });
    copyIfPresent(m_Study_ID, [this](const auto &v) { setLastStudy_ID(v); });
    const QString previous = m_SessionNr.value_or(QString());
    setSessionNr(nextSessionNumber(m_SessionNr));
    // As stored: the session field, when shown, keeps it to three digits as it changes.
    const QString session = m_SessionNr.value_or(QString());
    const bool toRecorder = QOR_ReadPeripheral && SessionNrChar && m_centralManager;
    m_unwrittenSession.reset();
    if (toRecorder)
        m_centralManager->writeValue(QOR_ReadPeripheral, SessionNrChar, session.toUtf8());
    else if (!m_recordingRecorder.isEmpty())
        m_unwrittenSession = UnwrittenSession{m_recordingRecorder, previous, session, writer == RecordingWriter::newConnection};
    // The recorder decides: it goes on (said when it reports so), or it ended while out of reach
    // (said when the raised number is written to it).
    if (m_unwrittenSession && m_unwrittenSession->endUnconfirmed)
        return;
    qCInfo(lcBleCommand).noquote() << QStringLiteral("Recording ended: %1; session number now %2%3")
                                          .arg(how, session,
                                               toRecorder ? QString()
                                                          : QStringLiteral(" (not written to the recorder)"));
}

bool BluetoothService::handOverUnwrittenSession(const std::optional<QString> &reported)
{
    if (!m_unwrittenSession)
        return false;
    const UnwrittenSession unwritten = *m_unwrittenSession;
    const bool sameRecorder = connectedToPeripheral && connectedToPeripheral->identifier() == unwritten.identifier;
    // Another recorder, a recording that went on, or the number has arrived: nothing to hand over.
    if (!sameRecorder || m_recording || (reported && *reported == unwritten.raised)) {
        m_unwrittenSession.reset();
        return false;
    }
    if (!reported || !m_runningReported)
        return false; // wait for both answers
    if (*reported != unwritten.previous) {
        m_unwrittenSession.reset(); // changed elsewhere in the meantime
        return false;
    }
    if (!QOR_ReadPeripheral || !SessionNrChar || !m_centralManager)
        return false;
    // Kept until the recorder reports the new number: an answer to a read sent before this
    // write still brings the old one and is answered the same way.
    setSessionNr(unwritten.raised);
    m_centralManager->writeValue(QOR_ReadPeripheral, SessionNrChar, unwritten.raised.toUtf8());
    qCInfo(lcBleCommand).noquote() << QStringLiteral("Session number %1 written to the recorder: its recording ended while it was out of reach")
                                          .arg(unwritten.raised);
    return true;
}

// ---- viewProcessedActive -----------------------------------------------------------------------

void BluetoothService::setViewProcessedActive(bool value)
{
    const bool old = m_viewProcessedActive;
    if (old != value) {
        m_viewProcessedActive = value;
        emit viewProcessedActiveChanged();
    }
    viewProcessedActiveWritten(old);
}

// ---- livedata ----------------------------------------------------------------------------------

void BluetoothService::setLivedata(bool value)
{
    if (m_livedata != value) {
        m_livedata = value;
        emit livedataChanged();
    }
    livedataWritten();
}

void BluetoothService::livedataWritten()
{
    // Live data keeps the screen awake under its own holder, so the timed measurement's hold
    // and this one cannot release each other.
    m_keepAwake.setHeld(liveDataAwakeHolder(), m_livedata);
    if (m_livedata && appIsActive) {
        if (renderTimerSuspended && renderTimer) {
            renderTimer->resume();
            renderTimerSuspended = false;
        }
    } else if (!renderTimerSuspended && renderTimer) {
        renderTimer->suspend();
        renderTimerSuspended = true;
        // No frame will come to carry the beat figures.
        sharedIbi().setHoldForFrames(false);
    }
}

// ---- respirationPhase --------------------------------------------------------------------------

void BluetoothService::setRespirationPhase(std::uint8_t value)
{
    const std::uint8_t old = m_respirationPhase;
    if (old != value) {
        m_respirationPhase = value;
        emit respirationPhaseChanged();
    }
    respirationPhaseWritten(old);
}

void BluetoothService::respirationPhaseWritten(std::uint8_t oldValue)
{
    if (m_respirationPhase == oldValue)
        return;
    // The writer refuses (and logs) without the capability, peripheral or characteristic; the
    // new value stays stored either way.
    writeDataIfRespPhaseWriteSupported(QByteArray::number(m_respirationPhase), QOR_ReadPeripheral, PP_Phase);
}

// ---- signal tables -----------------------------------------------------------------------------

void BluetoothService::setPlotSelectionSlow(SignalTable value)
{
    m_plotSelectionSlow = std::move(value);
    emit plotSelectionSlowChanged();
}

void BluetoothService::setPlotSelection(SignalTable value)
{
    m_plotSelection = std::move(value);
    emit plotSelectionChanged();
    plotSelectionWritten();
}

void BluetoothService::plotSelectionWritten()
{
    // Bulk edits of the tables raise dontTriggerobserver so the device is asked once, after.
    if (!m_dontTriggerobserver)
        updateLegacyBlockRequests();
}

void BluetoothService::setSignalVisible(bool fastTable, const QString &key, bool visible)
{
    auto edit = [&](SignalTable &table) {
        if (Signal *signal = table.find(key))
            signal->visible = visible;
    };
    if (fastTable)
        editPlotSelection(edit);
    else
        editPlotSelectionSlow(edit);
}

} // namespace qv
