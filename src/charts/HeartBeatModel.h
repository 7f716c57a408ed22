#pragma once

#include "BeatPulse.h"
#include "IBI.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace qv {

// The RMSSD as the heart views show it: one decimal and "ms" (a decimal point in every locale),
// or "N/A" when absent, not a number, or 100 or more.
QString rmssdText(std::optional<double> rmssd);

// The heart-beat indicator of the phone layout: the RMSSD text of the beat model, and the view's
// presence for the beat pulse.
class HeartBeatModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::IBI *ibi READ ibi WRITE setIbi NOTIFY ibiChanged)
    Q_PROPERTY(qv::BeatPulse *pulse READ pulse WRITE setPulse NOTIFY pulseChanged)
    // The view is on screen.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QString rmssdText READ rmssdText NOTIFY rmssdTextChanged)

public:
    explicit HeartBeatModel(QObject *parent = nullptr) : QObject(parent) {}

    IBI *ibi() const { return m_ibi; }
    void setIbi(IBI *ibi);
    BeatPulse *pulse() const { return m_pulse; }
    void setPulse(BeatPulse *pulse);
    bool shown() const { return m_viewer.shown(); }
    void setShown(bool shown);
    QString rmssdText() const { return m_rmssdText; }

signals:
    void ibiChanged();
    void pulseChanged();
    void shownChanged();
    void rmssdTextChanged();

private:
    void refresh();

    QPointer<IBI> m_ibi;
    QPointer<BeatPulse> m_pulse;
    QMetaObject::Connection m_ibiConnection;
    BeatPulseViewer m_viewer;
    QString m_rmssdText = QStringLiteral("N/A");
};

} // namespace qv
