/*
 * Pure functions that turn recorder state into the texts, symbols and flags of the record-info
 * panel and into the checks before a recording starts. They cover the battery and SD-card labels,
 * the profile badge, the metadata key, the power-off command, the action buttons, the
 * missing-field checks and the session-number filter. None keeps state: each result depends only
 * on its arguments, so callers recompute on every change. Storage figures go two ways:
 * freePercentFloor works in overflow-checked integers for the low-storage alarm and the start
 * check, while the shown share comes from usedShare in doubles.
 */
#include "RecordInfoRules.h"

#include <algorithm>
#include <cmath>

namespace qv::recordinfo {

QString connectionLabelText(DeviceTransport transport, DeviceProfile profile)
{
    // The transport is asked first, so a legacyQor transport reporting an edaVorn profile still
    // gets the Kalo line.
    if (transport == DeviceTransport::legacyQor || profile == DeviceProfile::kalo)
        return QStringLiteral("Connected to a Kalo device...");
    if (transport == DeviceTransport::qor7Stream || profile == DeviceProfile::edaVorn)
        return QStringLiteral("Connected to an EDA Vorn device...");
    return QStringLiteral("Detecting profile...");
}

Label batteryLabel(int percent, bool isEdaDevice)
{
    Label label;
    // An out-of-range reading such as -1 shows the full symbol and no alarm, because `low` keeps
    // its default false; only the text depends on the EDA flag.
    if (percent < 0 || percent > 100) {
        label.symbol = QStringLiteral("battery.100");
        label.text = isEdaDevice ? QStringLiteral("N/A (EDA)") : QStringLiteral("--");
        return label;
    }
    // Each bound is inclusive: 15 gives battery.0, 16 gives battery.25, 60 gives battery.50 and 81
    // gives battery.100.
    if (percent <= 15)
        label.symbol = QStringLiteral("battery.0");
    else if (percent <= 40)
        label.symbol = QStringLiteral("battery.25");
    else if (percent <= 60)
        label.symbol = QStringLiteral("battery.50");
    else if (percent <= 80)
        label.symbol = QStringLiteral("battery.75");
    else
        label.symbol = QStringLiteral("battery.100");
    label.text = QString::number(percent) + QLatin1Char('%');
    // The alarm starts at 10 or below, so 11 to 15 shows the empty symbol without the red alarm.
    label.low = percent <= 10;
    return label;
}

std::optional<std::int64_t> freePercentFloor(std::optional<std::int64_t> diskSize, std::optional<std::int64_t> diskFree)
{
    // These guards come before the division: a size of 0 would divide by zero, and a negative free
    // figure would give a meaningless share.
    if (!diskSize || *diskSize < 1 || !diskFree || *diskFree < 0)
        return std::nullopt;
    std::int64_t product = 0;
    // This GCC/Clang builtin reports overflow instead of wrapping. A free figure above INT64_MAX /
    // 100 therefore yields no percentage, and then no low-storage alarm. For example, size 1000
    // and free 105 give 10500 / 1000 = 10.
    if (__builtin_mul_overflow(*diskFree, std::int64_t(100), &product))
        return std::nullopt;
    return product / *diskSize;
}

std::optional<double> usedShare(std::optional<std::int64_t> diskSize, std::optional<std::int64_t> diskFree)
{
    if (!diskSize || *diskSize < 1 || !diskFree || *diskFree < 0)
        return std::nullopt;
    // A free figure larger than the size is clamped to 0 used. For example, size 100 and free 150
    // give 0 % used, shown as 100 %.
    const double used = std::max(double(*diskSize) - double(*diskFree), 0.0);
    return used / double(*diskSize) * 100.0;
}

Label storageLabel(std::optional<std::int64_t> diskSize, std::optional<std::int64_t> diskFree, bool isEdaDevice)
{
    // The alarm flag comes from the integer rule in isStorageLow and not from the shown text, so
    // the two can disagree.
    Label label{QString(), QStringLiteral("sdcard"), isStorageLow(diskSize, diskFree, isEdaDevice)};
    if (isEdaDevice) {
        label.text = QStringLiteral("N/A (EDA)");
        return label;
    }
    const auto used = usedShare(diskSize, diskFree);
    if (!used) {
        label.text = QStringLiteral("--");
        return label;
    }
    // The used share is cut to a whole number first: 105 free of 1000 is 89.5 % used, shown 11 %.
    const auto shown = 100 - std::min<std::int64_t>(std::int64_t(*used), 100);
    label.text = QString::number(shown) + QLatin1Char('%');
    return label;
}

bool isStorageLow(std::optional<std::int64_t> diskSize, std::optional<std::int64_t> diskFree, bool isEdaDevice)
{
    if (isEdaDevice)
        return false;
    const auto percent = freePercentFloor(diskSize, diskFree);
    // Below 11 means 10 or less after flooring. With 105 free of 1000 the floor is 10, so the card
    // is flagged low while storageLabel shows 11 %.
    return percent && *percent < 11;
}

ProfileBadge profileBadge(bool isDeviceIdentified, bool isKaloDevice)
{
    if (!isDeviceIdentified)
        return ProfileBadge::loading;
    return isKaloDevice ? ProfileBadge::kalo : ProfileBadge::edaVorn;
}

QString profileBadgeText(ProfileBadge badge)
{
    switch (badge) {
    case ProfileBadge::loading:
        return QStringLiteral("Loading profile...");
    case ProfileBadge::edaVorn:
        return QStringLiteral("EDA Vorn");
    case ProfileBadge::kalo:
        // kalo falls through to the return after the switch, so every enumerator yields a text and
        // any other value also gives "Kalo".
        break;
    }
    return QStringLiteral("Kalo");
}

std::optional<QString> deviceKey(const std::optional<QString> &identifier, const std::optional<QString> &name)
{
    // A present identifier wins even when its text is empty; the name is used only when the
    // identifier is absent.
    if (identifier)
        return identifier;
    return name;
}

QString metadataKey(const std::optional<QString> &identifier, const std::optional<QString> &name, bool isKaloDevice,
                    bool recording)
{
    const auto bool_ = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // Example: identifier absent, name "R1", Kalo, not recording gives "R1-true-false"; with both
    // absent it gives "none-true-false".
    return deviceKey(identifier, name).value_or(QStringLiteral("none")) + QLatin1Char('-') + bool_(isKaloDevice)
        + QLatin1Char('-') + bool_(recording);
}

QString powerOffCommand(DeviceTransport transport)
{
    // Only qor7Stream gets "s"; every other transport gets "Q".
    return transport == DeviceTransport::qor7Stream ? QStringLiteral("s") : QStringLiteral("Q");
}

ActionButtons actionButtons(bool recording, bool participant, bool phone)
{
    ActionButtons buttons;
    // Disconnect keeps its default true. Live data needs a recording, a non-participant and a
    // non-phone layout. Switch-off is offered only while not recording.
    buttons.showLiveData = recording && !participant && !phone;
    buttons.switchOff = !recording;
    return buttons;
}

bool isBlankOrUnknown(const std::optional<QString> &value)
{
    if (!value)
        return true;
    const QString trimmed = value->trimmed();
    // The comparison ignores case after trimming, so " Unknown " counts as blank.
    return trimmed.isEmpty() || trimmed.compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0;
}

bool hasMissingRequiredFields(const ParticipantFields &f)
{
    // A non-Kalo device never has missing fields, so firstFailedCheck goes straight on to the
    // battery.
    if (!f.isKaloDevice)
        return false;
    // Participant, electrode distance and session number are always required on a Kalo; the study
    // ID is required only when studyRequired() holds.
    if (isBlankOrUnknown(f.ppId) || isBlankOrUnknown(f.electrodeDistance) || isBlankOrUnknown(f.sessionNr))
        return true;
    return f.studyRequired() && isBlankOrUnknown(f.studyId);
}

bool hasPreviousRecordingValues(const ParticipantFields &f)
{
    if (!f.isKaloDevice)
        return false;
    // A previous session number is not counted, and a previous study ID counts only when the study
    // is required.
    if (f.lastPpId || f.lastElectrodeDistance)
        return true;
    return f.studyRequired() && f.lastStudyId.has_value();
}

QString missingFieldsMessage(bool previousValues, bool studyInfo)
{
    if (previousValues && studyInfo)
        return QStringLiteral("Participant ID, Session Number, Electrode Distance, and Study ID are required. You can use "
                              "values from your previous recording or fill them in manually.");
    if (previousValues)
        return QStringLiteral("Participant ID, Session Number, and Electrode Distance are required. You can use values "
                              "from your previous recording or fill them in manually.");
    if (studyInfo)
        return QStringLiteral("Please fill in Participant ID, Session Number, Electrode Distance, and Study ID before "
                              "starting the recording.");
    return QStringLiteral("Please fill in Participant ID, Session Number, and Electrode Distance before starting the "
                          "recording.");
}

StartCheck firstFailedCheck(const ParticipantFields &fields, int batteryPercent, std::optional<std::int64_t> diskSize,
                            std::optional<std::int64_t> diskFree)
{
    // Only the first failure is reported. A battery reading of -1 (no reading) is also ≤ 10 and
    // fails here, although batteryLabel shows no alarm for it.
    if (hasMissingRequiredFields(fields))
        return StartCheck::missingFields;
    if (batteryPercent <= 10)
        return StartCheck::lowBattery;
    // Unknown figures, a size of 0 or a product too large for 64 bits pass.
    const auto percent = freePercentFloor(diskSize, diskFree);
    if (percent && *percent < 11)
        return StartCheck::lowStorage;
    return StartCheck::pass;
}

StartStopLabel startStopLabel(bool recording, bool stopping, bool starting)
{
    // Stopping matters only while recording, and starting only while not. Both stop labels are
    // busy, so the ring shows on "Stop recording" too.
    if (recording && stopping)
        return {QStringLiteral("Stopping the recording..."), true};
    if (recording)
        return {QStringLiteral("Stop recording"), true};
    if (starting)
        return {QStringLiteral("Starting the recording..."), true};
    return {QStringLiteral("Start recording"), false};
}

QString recordingFieldText(const std::optional<QString> &value)
{
    if (!value)
        return QString();
    // The trim is only for the comparison; any other value comes back untrimmed, with its blanks.
    if (value->trimmed().compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0)
        return QString();
    return *value;
}

std::optional<QString> fieldFromText(const QString &text)
{
    // Only an empty text is absent; a text of blanks alone is stored as typed.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> sanitizedSessionNumber(const QString &text)
{
    // "unknown" returns none so the caller leaves it alone. Any other text returns a present
    // value, which is empty when the text has no digits.
    if (text.trimmed().compare(QLatin1String("unknown"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    QString digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
            // Scanning stops at the third digit and skips non-digits, so "a1b22c3" becomes "122".
            if (digits.size() == 3)
                break;
        }
    }
    return digits;
}

FieldsContent fieldsContent(bool isDeviceIdentified, bool isKaloDevice)
{
    if (!isDeviceIdentified)
        return FieldsContent::detecting;
    // A device that is identified but is not a Kalo gets the "unavailable" content.
    return isKaloDevice ? FieldsContent::fields : FieldsContent::unavailable;
}

} // namespace qv::recordinfo
