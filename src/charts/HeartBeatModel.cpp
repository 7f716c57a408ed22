/*
 * Turns the IBI object's heart-rate variability into the displayed RMSSD text, refreshed on each
 * variability-change signal. It forwards the beat pulse and the on-screen flag to an embedded
 * viewer.
 */
#include "HeartBeatModel.h"

namespace qv {

QString rmssdText(std::optional<double> rmssd)
{
    // NaN fails the comparison and so shows as unavailable.
    if (rmssd && *rmssd < 100.0)
        return QString::number(*rmssd, 'f', 1) + QStringLiteral("ms");
    return QStringLiteral("N/A");
}

void HeartBeatModel::setIbi(IBI *ibi)
{
    if (m_ibi == ibi)
        return;
    // The old connection is dropped first, so a replaced IBI can no longer refresh this model.
    disconnect(m_ibiConnection);
    m_ibi = ibi;
    if (ibi)
        m_ibiConnection = connect(ibi, &IBI::heartRateVariabilityChanged, this, &HeartBeatModel::refresh);
    refresh();
    emit ibiChanged();
}

void HeartBeatModel::setPulse(BeatPulse *pulse)
{
    if (m_pulse == pulse)
        return;
    m_pulse = pulse;
    m_viewer.setPulse(pulse);
    emit pulseChanged();
}

void HeartBeatModel::setShown(bool shown)
{
    if (m_viewer.shown() == shown)
        return;
    m_viewer.setShown(shown);
    emit shownChanged();
}

void HeartBeatModel::refresh()
{
    const QString text = qv::rmssdText(m_ibi ? m_ibi->heartRateVariability() : std::nullopt);
    // Notifies only when the text differs: 42.34 and 42.31 both read "42.3ms".
    if (text == m_rmssdText)
        return;
    m_rmssdText = text;
    emit rmssdTextChanged();
}

} // namespace qv
