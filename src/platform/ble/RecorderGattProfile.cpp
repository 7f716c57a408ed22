/*
 * Describes the GATT layout each simulated recorder model serves, built from small service
 * builders that each return a fresh spec. gattProfile strings those builders together in the order
 * a device declares them, and the Hybrid list is the Kalo list followed by the QOR7 service.
 * defaultAdvertisedServices gives the smaller set of service UUIDs a model puts in its
 * advertisement.
 */
#include "RecorderGattProfile.h"

namespace qv::ble::sim {

namespace {

// Short property masks for the specs below; they are the interface's own flag values, combined
// with |.
constexpr unsigned R = PropRead;
constexpr unsigned W = PropWrite;
constexpr unsigned N = PropNotify;
constexpr unsigned WNR = PropWriteWithoutResponse;

// Each of these standard services holds one characteristic that can be read and notifies.
SimServiceSpec batteryService() { return {uuid::batteryService, {{uuid::batteryLevel, R | N}}}; }
SimServiceSpec currentTimeService() { return {uuid::currentTimeService, {{uuid::currentTime, R | N}}}; }
SimServiceSpec txPowerService() { return {uuid::txPowerService, {{uuid::txPowerLevel, R | N}}}; }

SimServiceSpec deviceInfoService()
{
    return {uuid::deviceInfoService,
            {{uuid::manufacturerName, R}, {uuid::modelNumber, R}, {uuid::firmwareRevision, R}}};
}

SimServiceSpec legacyReadService()
{
    // The stream characteristics only notify: a read of them is refused, as on the device.
    return {uuid::legacyReadService,
            {{uuid::running, R | N},
             {uuid::legacyData, N},
             {uuid::looseElectrode, R | N},
             {uuid::memory, R | N},
             {uuid::respirationPhase, R | W},
             {uuid::participantId, R | W},
             {uuid::electrodeDistance, R | W},
             {uuid::studyId, R | W},
             {uuid::sessionNumber, R | W},
             {uuid::remark, R | W},
             {uuid::qor7Vitals, N},
             {uuid::qor7Beat, N}}};
}

// command is the only characteristic of this service that also notifies; the unknown one can only
// be read.
SimServiceSpec legacyWriteService()
{
    return {uuid::legacyWriteService,
            {{uuid::command, R | W | N},
             {uuid::blockSelection, R | W},
             {uuid::runningStates, R | W},
             {uuid::autoStop, R | W},
             {uuid::unknownWriteServiceChar, R}}};
}

// command, running, participantId, studyId, sessionNumber and remark reuse the legacy UUIDs, so on
// a Hybrid device the same characteristic UUID appears in two services. qor7Control is the only
// characteristic in these specs writable without response.
SimServiceSpec qor7Service()
{
    return {uuid::qor7Service,
            {{uuid::qor7Raw, N},
             {uuid::qor7Metrics, N},
             {uuid::qor7Control, R | W | WNR},
             {uuid::command, R | W | N},
             {uuid::running, R | N},
             {uuid::participantId, R | W},
             {uuid::studyId, R | W},
             {uuid::sessionNumber, R | W},
             {uuid::remark, R | W}}};
}

} // namespace

QString toString(RecorderModel model)
{
    switch (model) {
    case RecorderModel::Kalo: return QStringLiteral("kalo");
    case RecorderModel::EdaVorn: return QStringLiteral("edaVorn");
    case RecorderModel::Hybrid: return QStringLiteral("hybrid");
    case RecorderModel::Unknown: return QStringLiteral("unknown");
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("unknown");
}

QList<SimServiceSpec> gattProfile(RecorderModel model)
{
    switch (model) {
    case RecorderModel::Kalo:
        return {batteryService(), currentTimeService(), txPowerService(), deviceInfoService(),
                legacyReadService(), legacyWriteService()};
    case RecorderModel::EdaVorn:
        return {deviceInfoService(), qor7Service()};
    case RecorderModel::Hybrid:
        // Same services in the same order as Kalo, with the QOR7 service appended last.
        return {batteryService(), currentTimeService(), txPowerService(), deviceInfoService(),
                legacyReadService(), legacyWriteService(), qor7Service()};
    case RecorderModel::Unknown:
        // The vendor service is built inline, as no other model serves it.
        return {batteryService(), deviceInfoService(), {uuid::vendorService, {{uuid::vendorChar, R | N}}}};
    }
    return {};
}

// The advertised UUIDs are a subset of the profile: a scan filtered to qor7Service finds EdaVorn
// and Hybrid devices, and one filtered to legacyReadService finds Kalo and Hybrid.
QList<BleUuid> defaultAdvertisedServices(RecorderModel model)
{
    switch (model) {
    case RecorderModel::Kalo: return {uuid::legacyReadService};
    case RecorderModel::EdaVorn: return {uuid::qor7Service};
    case RecorderModel::Hybrid: return {uuid::legacyReadService, uuid::qor7Service};
    case RecorderModel::Unknown: return {uuid::batteryService};
    }
    return {};
}

} // namespace qv::ble::sim
