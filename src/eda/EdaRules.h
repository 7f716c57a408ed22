#pragma once

#include "DeviceTypes.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace qv {

// A recorder streams the EDA metrics over the QOR7 transport or as an EDA Vorn: only then do the
// EDA cards wait for metrics, and only then does the recording screen carry the metrics card.
bool streamsEdaMetrics(DeviceTransport transport, DeviceProfile profile);

// The same for QML, on the service's text forms: EdaRules.streamsEdaMetrics(service.deviceTransport,
// service.deviceProfile).
class EdaRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit EdaRules(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE static bool streamsEdaMetrics(const QString &transport, const QString &profile);
};

} // namespace qv
