/*
 * Keeps the wiki reader's state in step with a BluetoothService and its preference store: the
 * profile text, search query and open card ids live here, and every derived property is recomputed
 * through the wiki functions on each read. With a service, setWikiProfileRaw only writes to the
 * store, and the watch set up in setService calls storedProfileChanged for that key to update the
 * text and signals. Without a service the text is held here alone. A change of guide or of query
 * resets the open cards.
 */
#include "WikiModel.h"

#include "BluetoothService.h"
#include "PreferenceKeys.h"

namespace qv {

// The open pair matches what firstTwoIds picks for either guide with no query.
WikiModel::WikiModel(QObject *parent)
    : QObject(parent), m_profileRaw(QString::fromLatin1(prefkeys::wikiProfile.defaultValue)),
      m_expanded{QStringLiteral("preflight"), QStringLiteral("start-flow")}
{
}

void WikiModel::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    // The old service's connections go first, so its status changes stop reaching this model.
    m_connections.clear();
    m_service = service;
    if (service) {
        // Device changes only re-announce the header and warning texts; the guide follows the
        // device only through setProfileFromDevice.
        m_connections.onAny(service, {&BluetoothService::peripheralStatusChanged, &BluetoothService::deviceProfileChanged},
                            this, [this] { emit deviceTextsChanged(); });
        m_preferences.follow(this, &service->preferences(), [this](const QString &key) {
            if (prefkeys::wikiProfile.is(key))
                storedProfileChanged();
        });
        // The stored guide is where the wiki starts, not a change of guide.
        m_profileRaw = m_preferences->get(prefkeys::wikiProfile);
        // Emitted even when the stored text equals the current one; the open cards are left as
        // they are.
        emit wikiProfileRawChanged();
        emit sectionsChanged();
    } else {
        // m_profileRaw keeps the last text, now held here alone.
        m_preferences.follow(this, nullptr, {});
    }
    // Emitted in both branches, since activeWikiProfile depends on m_service.
    emit deviceTextsChanged();
}

void WikiModel::setWikiProfileRaw(const QString &raw)
{
    if (m_preferences) {
        m_preferences->set(prefkeys::wikiProfile, raw);
        return; // storedProfileChanged follows the write
    }
    if (m_profileRaw == raw)
        return;
    m_profileRaw = raw;
    emit wikiProfileRawChanged();
    emit sectionsChanged();
    emit deviceTextsChanged();
    // With a query, the first two matches open, not all as after a query change.
    setExpanded(wiki::firstTwoIds(filteredWikiSections()));
}

// Every write to the store lands here; only a different text is a change of guide (and so
// closes the cards but the first two).
void WikiModel::storedProfileChanged()
{
    // The store's value wins over what was written.
    const QString raw = m_preferences ? m_preferences->get(prefkeys::wikiProfile) : m_profileRaw;
    // Writes of other keys, or of the same text, stop here and leave the cards open.
    if (raw == m_profileRaw)
        return;
    m_profileRaw = raw;
    emit wikiProfileRawChanged();
    emit sectionsChanged();
    emit deviceTextsChanged();
    setExpanded(wiki::firstTwoIds(filteredWikiSections()));
}

void WikiModel::setWikiSearchQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit wikiSearchQueryChanged();
    emit sectionsChanged();
    // Every match opens, or the first two once the query is empty.
    setExpanded(wiki::openCardsAfterQuery(filteredWikiSections(), m_query));
}

std::optional<WikiProfile> WikiModel::activeWikiProfile() const
{
    if (!m_service)
        return std::nullopt;
    return wiki::activeProfile(m_service->peripheralStatus(), m_service->deviceProfile());
}

QList<WikiSection> WikiModel::filteredWikiSections() const
{
    return wiki::filteredSections(wiki::builtInSections(), shownProfile(), m_query);
}

QVariantList WikiModel::sections() const
{
    QVariantList list;
    for (const WikiSection &section : filteredWikiSections()) {
        list << QVariantMap{{QStringLiteral("id"), section.id},
                            {QStringLiteral("title"), section.title},
                            {QStringLiteral("icon"), section.icon},
                            {QStringLiteral("items"), section.items}};
    }
    return list;
}

void WikiModel::setSectionExpanded(const QString &id, bool open)
{
    // Opening an open card or closing a closed one does nothing, so ids never repeat.
    if (open == m_expanded.contains(id))
        return;
    QStringList ids = m_expanded;
    if (open)
        ids << id;
    else
        ids.removeAll(id);
    setExpanded(ids);
}

void WikiModel::setExpanded(const QStringList &ids)
{
    // The comparison is order-sensitive: the same ids in another order still signal.
    if (m_expanded == ids)
        return;
    m_expanded = ids;
    emit expandedSectionsChanged();
}

void WikiModel::toggleWikiProfile()
{
    setWikiProfileRaw(wiki::toggledProfileRaw(m_profileRaw));
}

void WikiModel::setProfileFromDevice()
{
    if (!m_service)
        return;
    // Goes through setWikiProfileRaw, so with a service the choice is stored, and a different
    // guide resets the open cards.
    setWikiProfileRaw(wiki::profileRawOnAppearance(m_service->deviceTransport(), m_service->deviceProfile()));
}

} // namespace qv
