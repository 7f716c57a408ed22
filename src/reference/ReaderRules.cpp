/*
 * Maps reader tabs to and from their stored labels and builds tab identifiers from those labels.
 * Decides which manual address to show and which to remember by comparing the hosts and paths of
 * URLs.
 */
#include "ReaderRules.h"

namespace qv {

QString rawValue(ReaderTab tab)
{
    switch (tab) {
    case ReaderTab::manual:
        return QStringLiteral("Manual");
    case ReaderTab::wiki:
        return QStringLiteral("Wiki");
    case ReaderTab::versionLog:
        return QStringLiteral("Version Log");
    case ReaderTab::waiting:
        return QStringLiteral("Stress roulette");
    }
    // Reached only for a value outside the four enumerators, which yields an empty string.
    return {};
}

std::optional<ReaderTab> readerTabFromRawValue(const QString &text)
{
    // Searches the tabs in tab-bar order against rawValue, so lookup always agrees with the stored
    // labels: "Version Log" gives versionLog.
    for (ReaderTab tab : AllReaderTabs) {
        if (rawValue(tab) == text)
            return tab;
    }
    return std::nullopt;
}

QString readerTabIdentifier(ReaderTab tab)
{
    return QStringLiteral("detail-tab-") + rawValue(tab).toLower();
}

namespace reader {

bool sameHost(const QUrl &a, const QUrl &b)
{
    // QUrl gives an empty host for none; hosts come back lowercased.
    return a.host(QUrl::FullyEncoded) == b.host(QUrl::FullyEncoded);
}

QUrl manualURL(const QString &storedText, const QUrl &manualAddress)
{
    if (storedText.isEmpty())
        return manualAddress;
    // Strict parsing marks malformed text invalid, so it falls back to the manual address instead
    // of being tolerantly repaired.
    const QUrl stored(storedText, QUrl::StrictMode);
    if (!stored.isValid())
        return manualAddress;
    if (!sameHost(stored, manualAddress))
        return manualAddress;
    // Query and fragment are not compared, so a stored address differing only in them passes.
    if (stored.path(QUrl::FullyEncoded) != manualAddress.path(QUrl::FullyEncoded))
        return manualAddress;
    return stored;
}

bool storesManualAddress(const QUrl &current, const QUrl &manualAddress)
{
    return !current.isEmpty() && sameHost(current, manualAddress);
}

} // namespace reader

} // namespace qv
