#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace qv::updates {

// Orders two version texts the way people read them: runs of decimal digits compare by their
// value (any length, leading zeros ignored), every other character by its code; a text that is a
// prefix of the other comes first. Negative, zero or positive like a comparator.
int compareVersionText(const QString &a, const QString &b);
// `a` comes strictly after `b` ("1.10" after "1.9"; equal texts are not after each other).
bool isOrderedAfter(const QString &a, const QString &b);

// The app version an install manifest offers: in an XML property list, items[0].metadata's
// "bundle-version", which must be a string. Nothing for anything else.
std::optional<QString> manifestBundleVersion(const QByteArray &body);

// The two values of the firmware version file; an absent line gives an empty value.
struct FirmwareVersionFile
{
    QString version;
    QString link;
};
// Nothing when the body is not UTF-8.
std::optional<FirmwareVersionFile> parseFirmwareVersionFile(const QByteArray &body);

// The first "<digits>.<digits>" of the latest version comes after the one in the device's
// revision. False when either text has none.
bool isNewerFirmware(const QString &latestVersion, const QString &deviceRevision);

// The over-the-air install link for a manifest address; an invalid URL when none can be made.
QUrl appInstallLink(const QString &manifestAddress);
// A page a desktop can download the app from: items[0].metadata's "download-page" text, when it
// is an https address with a host; nothing otherwise. The install link has no handler on a
// desktop, so this is what the banner offers there.
std::optional<QUrl> manifestDownloadPage(const QByteArray &body);

} // namespace qv::updates
