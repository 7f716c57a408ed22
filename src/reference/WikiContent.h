#pragma once

#include "DeviceTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

// Whose guide the wiki shows: the Kalo recorder's or the EDA Vorn recorder's.
enum class WikiProfile { kalo, edaVorn };
// "Kalo", "EDA Vorn"
QString rawValue(WikiProfile profile);

// One card of the built-in runbook.
struct WikiSection
{
    QString id;
    QString title;
    QString icon;
    QList<WikiProfile> audience;
    QStringList items;

    bool operator==(const WikiSection &) const = default;
};

namespace wiki {

// The eight sections, in display order.
const QList<WikiSection> &builtInSections();

// The stored profile as shown: "EDA Vorn" is the EDA Vorn guide, anything else the Kalo guide.
WikiProfile shownProfile(const QString &storedRaw);
// The stored text after the switch button: "Kalo" becomes "EDA Vorn", anything else "Kalo".
QString toggledProfileRaw(const QString &storedRaw);
// "Switch to Eda Vorn" exactly while "Kalo" is stored, else "Switch to Kalo".
QString switchLabel(const QString &storedRaw);

// The connected recorder's guide: none unless connected; EDA Vorn for an EDA Vorn, else Kalo.
std::optional<WikiProfile> activeProfile(ConnectionStatus status, DeviceProfile profile);
// The guide picked each time the reader comes on screen: EDA Vorn for a QOR7 recorder or an EDA
// Vorn, else Kalo (also with nothing connected).
QString profileRawOnAppearance(DeviceTransport transport, DeviceProfile profile);

// "Connected to: Kalo" or "Not connected".
QString connectionText(std::optional<WikiProfile> active);
// The warning when the guide on view is not the connected recorder's; empty when none is due.
QString mismatchText(WikiProfile shown, std::optional<WikiProfile> active);

// The sections of `profile`, narrowed by `query` (trimmed, lowercased, plain substring search):
// a section whose title matches keeps every item, otherwise only its matching items, and a
// section left with none goes.
QList<WikiSection> filteredSections(const QList<WikiSection> &sections, WikiProfile profile, const QString &query);

// The open cards after the query changed: every shown card while searching, else the first two.
QStringList openCardsAfterQuery(const QList<WikiSection> &filtered, const QString &query);
// The first two cards' ids (fewer when fewer are shown).
QStringList firstTwoIds(const QList<WikiSection> &filtered);

} // namespace wiki

} // namespace qv
