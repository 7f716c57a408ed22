#pragma once

#include "BleCentral.h"
#include "BleUuid.h"

#include <QList>
#include <QString>

namespace qv::ble::sim {

// The recorders' GATT profile as the simulated devices serve it. These constants belong to the
// device side; the app keeps its own.
namespace uuid {
inline const BleUuid batteryService = BleUuid::from16(0x180F);
inline const BleUuid currentTimeService = BleUuid::from16(0x1805);
inline const BleUuid txPowerService = BleUuid::from16(0x1804);
inline const BleUuid deviceInfoService = BleUuid::from16(0x180A);
inline const BleUuid heartRateService = BleUuid::from16(0x180D);
inline const BleUuid legacyReadService = BleUuid::of("59462F12-9543-9999-12C8-58B459A2712D");
inline const BleUuid legacyWriteService = BleUuid::of("60462F12-9543-9999-12C8-58B459A2712D");
inline const BleUuid qor7Service = BleUuid::of("316B4A0E-9B21-0A9E-B649-C3646A7B894F");

inline const BleUuid batteryLevel = BleUuid::from16(0x2A19);
inline const BleUuid currentTime = BleUuid::from16(0x2A2B);
inline const BleUuid txPowerLevel = BleUuid::from16(0x2A07);
inline const BleUuid firmwareRevision = BleUuid::from16(0x2A26);
inline const BleUuid manufacturerName = BleUuid::from16(0x2A29);
inline const BleUuid modelNumber = BleUuid::from16(0x2A24);

inline const BleUuid command = BleUuid::of("5C3A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid running = BleUuid::of("5D3A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid legacyData = BleUuid::of("5F3A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid looseElectrode = BleUuid::of("6A3A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid memory = BleUuid::of("6B3A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid respirationPhase = BleUuid::of("6C3A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid participantId = BleUuid::of("6D3A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid electrodeDistance = BleUuid::of("6E3A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid studyId = BleUuid::of("6F3A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid sessionNumber = BleUuid::of("703A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid remark = BleUuid::of("713A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid blockSelection = BleUuid::of("763A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid runningStates = BleUuid::of("773A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid autoStop = BleUuid::of("783A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid qor7Vitals = BleUuid::of("793A659E-897E-45E1-B016-007107C96DF7");
inline const BleUuid qor7Beat = BleUuid::of("7A3A659E-897E-45E1-B016-007107C96DF7");
// A characteristic of the write service that this app does not know (a later firmware's).
inline const BleUuid unknownWriteServiceChar = BleUuid::of("7F3A659E-897E-45E1-B016-007107C96DF7");

inline const BleUuid qor7Raw = BleUuid::of("326B4A0E-9B21-0A9E-B649-C3646A7B894F");
inline const BleUuid qor7Metrics = BleUuid::of("336B4A0E-9B21-0A9E-B649-C3646A7B894F");
inline const BleUuid qor7Control = BleUuid::of("346B4A0E-9B21-0A9E-B649-C3646A7B894F");

// The vendor service of the unrelated device.
inline const BleUuid vendorService = BleUuid::from16(0xFFF0);
inline const BleUuid vendorChar = BleUuid::from16(0xFFF1);
} // namespace uuid

enum class RecorderModel {
    Kalo,     // legacy block stream, text commands
    EdaVorn,  // QOR7 frames
    Hybrid,   // legacy services and the QOR7 service on one device
    Unknown,  // not a recorder: standard services and a vendor service
};

QString toString(RecorderModel model);

struct SimCharacteristicSpec
{
    BleUuid uuid;
    unsigned properties = 0;
};

struct SimServiceSpec
{
    BleUuid uuid;
    QList<SimCharacteristicSpec> characteristics;
};

// The services and characteristics a device of this model declares, in its own order, with
// the properties a real one declares.
QList<SimServiceSpec> gattProfile(RecorderModel model);

// What the model advertises by default.
QList<BleUuid> defaultAdvertisedServices(RecorderModel model);

} // namespace qv::ble::sim
