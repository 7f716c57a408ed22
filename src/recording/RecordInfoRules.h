#pragma once

#include "DeviceTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace qv::recordinfo {

// ---- Header of the panel ----------------------------------------------------------------------

// The line under the recorder's name; the transport is asked before the profile.
QString connectionLabelText(DeviceTransport transport, DeviceProfile profile);

// A text with its symbol, drawn as an alarm (bold, red) when `low`.
struct Label
{
    QString text;
    QString symbol;
    bool low = false;
    bool operator==(const Label &) const = default;
};

// Battery in the header: "42%" with a level symbol; anything outside 0..100 is no reading.
Label batteryLabel(int percent, bool isEdaDevice);
// SD card in the header: the free share, "N/A (EDA)" or "--".
Label storageLabel(std::optional<std::int64_t> diskSize, std::optional<std::int64_t> diskFree, bool isEdaDevice);

// diskFree × 100 / diskSize in whole numbers, for a size of at least 1 and a free figure of at
// least 0; none when either is missing or out of range, or the product does not fit in 64 bits.
std::optional<std::int64_t> freePercentFloor(std::optional<std::int64_t> diskSize, std::optional<std::int64_t> diskFree);
// The used share of the card in percent (free above the size counts as 0 used); needs a size of
// at least 1 and a free figure of at least 0.
std::optional<double> usedShare(std::optional<std::int64_t> diskSize, std::optional<std::int64_t> diskFree);

// Below 11 % free (never on an EDA device, never without figures).
bool isStorageLow(std::optional<std::int64_t> diskSize, std::optional<std::int64_t> diskFree, bool isEdaDevice);

enum class ProfileBadge { loading, edaVorn, kalo };
ProfileBadge profileBadge(bool isDeviceIdentified, bool isKaloDevice);
QString profileBadgeText(ProfileBadge badge);

// The key of the metadata fetch: the device (identifier, else name, else "none"), the Kalo answer
// and the recording state; a fetch runs whenever it changes.
QString metadataKey(const std::optional<QString> &identifier, const std::optional<QString> &name, bool isKaloDevice,
                    bool recording);
// Which recorder a delayed action belongs to: the identifier, else the name.
std::optional<QString> deviceKey(const std::optional<QString> &identifier, const std::optional<QString> &name);

// The command that switches the recorder off.
QString powerOffCommand(DeviceTransport transport);

// ---- Device action buttons --------------------------------------------------------------------

struct ActionButtons
{
    bool showLiveData = false;
    bool switchOff = false;
    bool disconnect = true; // always offered
    bool operator==(const ActionButtons &) const = default;
};
ActionButtons actionButtons(bool recording, bool participant, bool phone);

// ---- Start/stop button and its checks ---------------------------------------------------------

// Absent, or blank/"unknown" (any case) once trimmed.
bool isBlankOrUnknown(const std::optional<QString> &value);

struct ParticipantFields
{
    std::optional<QString> ppId, sessionNr, electrodeDistance, studyId;
    std::optional<QString> lastPpId, lastElectrodeDistance, lastStudyId;
    bool isKaloDevice = false;
    bool supportsStudyInfo = false;
    bool studyRequired() const { return isKaloDevice && supportsStudyInfo; }
};

bool hasMissingRequiredFields(const ParticipantFields &fields);
bool hasPreviousRecordingValues(const ParticipantFields &fields);
QString missingFieldsMessage(bool previousValues, bool studyInfo);

// The checks before a start, in order; the first that fails is the one alert of the tap.
enum class StartCheck { pass, missingFields, lowBattery, lowStorage };
StartCheck firstFailedCheck(const ParticipantFields &fields, int batteryPercent, std::optional<std::int64_t> diskSize,
                            std::optional<std::int64_t> diskFree);

struct StartStopLabel
{
    QString text;
    bool busy = false; // the spinning ring instead of the record symbol
    bool operator==(const StartStopLabel &) const = default;
};
StartStopLabel startStopLabel(bool recording, bool stopping, bool starting);

// ---- Recording info fields --------------------------------------------------------------------

// What a field shows: "unknown" (any case, blanks around) as empty, absent as empty, anything
// else unchanged.
QString recordingFieldText(const std::optional<QString> &value);
// What a typed text stores: empty is absent, anything else as typed.
std::optional<QString> fieldFromText(const QString &text);
// The first three ASCII digits of the text; none when the text is "unknown" (left alone).
std::optional<QString> sanitizedSessionNumber(const QString &text);

enum class FieldsContent { detecting, unavailable, fields };
FieldsContent fieldsContent(bool isDeviceIdentified, bool isKaloDevice);

} // namespace qv::recordinfo
