/*
 * Holds the wiki's fixed runbook cards and the pure rules that turn stored profile text,
 * connection state and a search query into what the reader shows. Stored text is matched exactly
 * against the two texts of rawValue, and any other text falls back to the Kalo guide.
 * filteredSections narrows the cards first by audience, then by query, and openCardsAfterQuery and
 * firstTwoIds pick which of the narrowed cards are open. The only state is the section list, built
 * once on first use.
 */
#include "WikiContent.h"

namespace qv {

QString rawValue(WikiProfile profile)
{
    // Every value but edaVorn gives "Kalo"; these two texts are what the stored preference is
    // compared with below, so a changed text would no longer match text already stored.
    return profile == WikiProfile::edaVorn ? QStringLiteral("EDA Vorn") : QStringLiteral("Kalo");
}

namespace wiki {

namespace {
// Shared audience lists for the table below; filteredSections keeps a card only when its list
// contains the profile on view.
const QList<WikiProfile> Both{WikiProfile::kalo, WikiProfile::edaVorn};
const QList<WikiProfile> KaloOnly{WikiProfile::kalo};
const QList<WikiProfile> EdaVornOnly{WikiProfile::edaVorn};

QString normalisedQuery(const QString &query)
{
    // Trimming makes a query of spaces alone count as empty: every card of the profile shows, and
    // openCardsAfterQuery treats it as no search.
    return query.trimmed().toLower();
}
} // namespace

const QList<WikiSection> &builtInSections()
{
    // A function-local static: it is built once on the first call, and the returned reference
    // stays valid for the life of the program.
    static const QList<WikiSection> sections{
        {QStringLiteral("preflight"), QStringLiteral("Preflight Checks"), QStringLiteral("checkmark.shield.fill"), Both,
         {QStringLiteral("Verify battery, storage, and connection quality before session start."),
          QStringLiteral("Confirm the detected profile matches intended device type before recording."),
          QStringLiteral("Check electrode fit and cable placement before pressing Start.")}},
        {QStringLiteral("start-flow"), QStringLiteral("Start Flow"), QStringLiteral("play.circle.fill"), Both,
         {QStringLiteral("Press Start recording only after required fields are valid for active profile."),
          QStringLiteral("Confirm status transitions to active recording before continuing protocol."),
          QStringLiteral("For Kalo profile, verify participant/session metadata before first marker.")}},
        {QStringLiteral("during-recording"), QStringLiteral("During Recording"), QStringLiteral("waveform.path.ecg"),
         Both,
         {QStringLiteral("Use markers at protocol events with consistent naming."),
          QStringLiteral("Switch Raw/Processed based on whether you need diagnostics or trend interpretation."),
          QStringLiteral("Adjust chart window from compact controls when signal dynamics change.")}},
        {QStringLiteral("kalo-ops"), QStringLiteral("Kalo Operation Notes"), QStringLiteral("heart.text.square.fill"),
         KaloOnly,
         {QStringLiteral("Use Kalo processed trend panels for ECG/IBI/Breathing review."),
          QStringLiteral("Enable SCL trend only when capability is present and needed."),
          QStringLiteral("After reconnect, verify metadata/session values before restarting.")}},
        {QStringLiteral("eda-ops"), QStringLiteral("EDA Vorn Operation Notes"),
         QStringLiteral("sensor.tag.radiowaves.forward"), EdaVornOnly,
         {QStringLiteral("Use EDA tab as default and switch presets (Essential/Advanced/All) per task."),
          QStringLiteral("Toggle legend chips to hide/show individual EDA series; long-press to solo."),
          QStringLiteral("Open Analysis mode to compare two charts with synchronized time window."),
          QStringLiteral("Use top EDA pill to monitor SCL, Quality, and Gamma2 freshness.")}},
        {QStringLiteral("stop-flow"), QStringLiteral("Stop Flow"), QStringLiteral("stop.circle.fill"), Both,
         {QStringLiteral("Stop recording from run controls and wait for state confirmation."),
          QStringLiteral("Verify session increment/state reset before next run.")}},
        {QStringLiteral("recovery"), QStringLiteral("Recovery"), QStringLiteral("arrow.clockwise.circle.fill"), Both,
         {QStringLiteral("If discovery stalls, wait for scan watchdog auto-retry before manual restart."),
          QStringLiteral("If charts are empty, confirm stream connected and first metrics/blocks received."),
          QStringLiteral("After profile switch, verify active profile chip before continuing.")}},
        {QStringLiteral("operator-tips"), QStringLiteral("Operator Tips"), QStringLiteral("lightbulb.max.fill"), Both,
         {QStringLiteral("Collapse sidebar during live monitoring to maximize chart/viewer space."),
          QStringLiteral("Use Manual for protocol text and Wiki for app-operation runbook guidance.")}},
    };
    return sections;
}

WikiProfile shownProfile(const QString &storedRaw)
{
    // Exact, case-sensitive match: "eda vorn" or an empty text shows the Kalo guide.
    return storedRaw == rawValue(WikiProfile::edaVorn) ? WikiProfile::edaVorn : WikiProfile::kalo;
}

QString toggledProfileRaw(const QString &storedRaw)
{
    // An unknown stored text toggles to "Kalo", which shownProfile already showed for it, so the
    // first press then changes the stored text but not the guide on view.
    return storedRaw == rawValue(WikiProfile::kalo) ? rawValue(WikiProfile::edaVorn) : rawValue(WikiProfile::kalo);
}

QString switchLabel(const QString &storedRaw)
{
    // Keyed on "Kalo" like toggledProfileRaw, so the label always names the guide the next toggle
    // stores, though it spells it "Eda Vorn".
    return storedRaw == rawValue(WikiProfile::kalo) ? QStringLiteral("Switch to Eda Vorn")
                                                    : QStringLiteral("Switch to Kalo");
}

std::optional<WikiProfile> activeProfile(ConnectionStatus status, DeviceProfile profile)
{
    // Any status but connected gives no active guide, so connectionText reads "Not connected" and
    // mismatchText stays empty.
    if (status != ConnectionStatus::connected)
        return std::nullopt;
    return profile == DeviceProfile::edaVorn ? WikiProfile::edaVorn : WikiProfile::kalo;
}

QString profileRawOnAppearance(DeviceTransport transport, DeviceProfile profile)
{
    // The transport alone is enough: a qor7Stream connection picks EDA Vorn even when the device
    // profile is not edaVorn.
    if (transport == DeviceTransport::qor7Stream || profile == DeviceProfile::edaVorn)
        return rawValue(WikiProfile::edaVorn);
    return rawValue(WikiProfile::kalo);
}

QString connectionText(std::optional<WikiProfile> active)
{
    return active ? QStringLiteral("Connected to: ") + rawValue(*active) : QStringLiteral("Not connected");
}

QString mismatchText(WikiProfile shown, std::optional<WikiProfile> active)
{
    // Empty when nothing is connected or the guides agree; WikiModel::showsMismatch rests on this
    // emptiness. Shown kalo with active edaVorn gives "Viewing Kalo guide while EDA Vorn device is
    // active".
    if (!active || *active == shown)
        return {};
    return QStringLiteral("Viewing ") + rawValue(shown) + QStringLiteral(" guide while ") + rawValue(*active)
        + QStringLiteral(" device is active");
}

QList<WikiSection> filteredSections(const QList<WikiSection> &sections, WikiProfile profile, const QString &query)
{
    QList<WikiSection> kept;
    const QString needle = normalisedQuery(query);
    for (const WikiSection &section : sections) {
        // Audience is checked before the query, so a matching card of the other guide never shows.
        if (!section.audience.contains(profile))
            continue;
        // A title hit keeps the card whole: " Flow " becomes "flow" and keeps Start Flow and Stop
        // Flow with all their items.
        if (needle.isEmpty() || section.title.toLower().contains(needle)) {
            kept << section;
            continue;
        }
        // The copy keeps id, title and icon; only items are narrowed. For "marker" under Kalo,
        // During Recording keeps only its first item and Start Flow only its third.
        WikiSection narrowed = section;
        narrowed.items.clear();
        for (const QString &item : section.items) {
            if (item.toLower().contains(needle))
                narrowed.items << item;
        }
        // A card with no hit in title or items is dropped, so a query matching nothing yields an
        // empty list.
        if (!narrowed.items.isEmpty())
            kept << narrowed;
    }
    return kept;
}

QStringList firstTwoIds(const QList<WikiSection> &filtered)
{
    QStringList ids;
    // Bounded by both the size and two, so zero or one card gives as many ids.
    for (qsizetype i = 0; i < filtered.size() && i < 2; ++i)
        ids << filtered[i].id;
    return ids;
}

QStringList openCardsAfterQuery(const QList<WikiSection> &filtered, const QString &query)
{
    // Without a search the first two cards open, preflight and start-flow for either guide, the
    // same pair WikiModel starts with.
    if (normalisedQuery(query).isEmpty())
        return firstTwoIds(filtered);
    QStringList ids;
    // While searching every surviving card opens, so no match sits in a closed card.
    for (const WikiSection &section : filtered)
        ids << section.id;
    return ids;
}

} // namespace wiki

} // namespace qv
