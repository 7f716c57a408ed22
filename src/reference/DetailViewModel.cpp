/*
 * Drives the reader view: the selected tab, the manual page's address, the version-log sections
 * and when web content may show. A service brings the preferences followed here, the request to
 * jump to the version log, and the scheduler for the web-content delay; without a service, web
 * content shows at once. appear either restores the last tab from preferences or jumps to the
 * version log. The manual page's current URL is written back to preferences, so a later open can
 * resume there.
 */
#include "DetailViewModel.h"

#include "BluetoothService.h"
#include "PreferenceKeys.h"
#include "Scheduler.h"
#include "WebPageState.h"
#include "WikiModel.h"

namespace qv {

DetailViewModel::DetailViewModel(QObject *parent)
    : QObject(parent), m_manualPage(new WebPageState(this)), m_wiki(new WikiModel(this))
{
    // Every navigation in the manual page reaches currentURLChanged, which may store the new
    // address.
    connect(m_manualPage, &WebPageState::currentURLChanged, this, &DetailViewModel::currentURLChanged);
}

DetailViewModel::~DetailViewModel() = default;

void DetailViewModel::setService(BluetoothService *service)
{
    // Setting the same service again changes nothing.
    if (m_service == service)
        return;
    m_connections.clear();
    // The pending delay runs on the old service's scheduler, so it is dropped before the switch; a
    // new service gets a fresh WorkItem.
    m_webContentWait.reset();
    m_service = service;
    m_wiki->setService(service);
    if (service) {
        m_connections.onAny(service, {&BluetoothService::navigateToVersionLogChanged}, this,
                            &DetailViewModel::navigateRequestChanged);
        // Only two keys matter: a new stored instruction URL recomputes the manual URL, and a
        // reduceMotion change is forwarded; other keys are ignored.
        m_preferences.follow(this, &service->preferences(), [this](const QString &key) {
            if (prefkeys::lastInstructionURL.is(key))
                refreshManualURL();
            else if (prefkeys::reduceMotion.is(key))
                emit reduceMotionChanged();
        });
        m_webContentWait = std::make_unique<WorkItem>(service->scheduler());
    } else {
        // Follows no store, so the old service's preference changes no longer reach this model.
        m_preferences.follow(this, nullptr, {});
    }
    emit serviceChanged();
    // These fire even for a null service, because reduceMotion and the stored URL both depend on
    // the store.
    emit reduceMotionChanged();
    refreshManualURL();
}

void DetailViewModel::setManualAddress(const QString &address)
{
    if (m_manualAddress == address)
        return;
    m_manualAddress = address;
    emit manualAddressChanged();
    refreshManualURL();
}

QVariantList DetailViewModel::tabs()
{
    QVariantList list;
    // One entry per tab in AllReaderTabs order, the same order selectTab indexes into.
    for (ReaderTab tab : AllReaderTabs) {
        list << QVariantMap{{QStringLiteral("label"), rawValue(tab)},
                            {QStringLiteral("identifier"), readerTabIdentifier(tab)}};
    }
    return list;
}

void DetailViewModel::setSelectedTab(ReaderTab tab)
{
    if (m_selectedTab == tab)
        return;
    m_selectedTab = tab;
    // The version log is reached from the firmware banner; reopening the reader shows the tab
    // chosen before it.
    if (tab != ReaderTab::versionLog && m_preferences)
        m_preferences->set(prefkeys::lastReaderTab, rawValue(tab));
    emit selectedTabChanged();
}

void DetailViewModel::selectTab(int index)
{
    // Out-of-range indexes are ignored; with four tabs, for example, 4 or -1 changes nothing.
    if (index < 0 || index >= int(std::size(AllReaderTabs)))
        return;
    setSelectedTab(AllReaderTabs[index]);
}

QUrl DetailViewModel::manualAddress() const
{
    // An address that does not parse leaves the manual tab empty.
    const QUrl url(m_manualAddress, QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QUrl DetailViewModel::manualURL() const
{
    return m_manualURL;
}

void DetailViewModel::refreshManualURL()
{
    // The stored last instruction URL and the configured address together decide the URL;
    // manualURLChanged fires only when the result differs.
    const QString stored = m_preferences ? m_preferences->get(prefkeys::lastInstructionURL) : QString();
    const QUrl url = reader::manualURL(stored, manualAddress());
    if (url == m_manualURL)
        return;
    m_manualURL = url;
    emit manualURLChanged();
}

void DetailViewModel::currentURLChanged()
{
    const QUrl &current = m_manualPage->currentURL();
    // Only addresses that storesManualAddress accepts for the configured manual address are
    // written back, fully encoded.
    if (m_preferences && reader::storesManualAddress(current, manualAddress()))
        m_preferences->set(prefkeys::lastInstructionURL, current.toString(QUrl::FullyEncoded));
}

void DetailViewModel::setVersionLogUpdateExpanded(bool open)
{
    if (m_updateExpanded == open)
        return;
    m_updateExpanded = open;
    emit versionLogUpdateExpandedChanged();
}

void DetailViewModel::setVersionLogHistoryExpanded(bool open)
{
    if (m_historyExpanded == open)
        return;
    m_historyExpanded = open;
    emit versionLogHistoryExpandedChanged();
}

bool DetailViewModel::reduceMotion() const
{
    // With no store, reduced motion reads as off.
    return m_preferences && m_preferences->get(prefkeys::reduceMotion);
}

void DetailViewModel::showVersionLogRequest()
{
    setSelectedTab(ReaderTab::versionLog);
    setVersionLogUpdateExpanded(true);
    // Clearing the service's flag consumes the request, so it does not trigger a second jump.
    if (m_service)
        m_service->setNavigateToVersionLog(false);
}

void DetailViewModel::appear()
{
    m_shown = true;
    // A pending version-log request, or m_openOnVersionLog, wins over restoring the saved tab.
    if (m_openOnVersionLog || (m_service && m_service->navigateToVersionLog())) {
        showVersionLogRequest();
    } else if (m_preferences) {
        if (const auto tab = readerTabFromRawValue(m_preferences->get(prefkeys::lastReaderTab)))
            setSelectedTab(*tab);
    }
    // The wiki profile is taken from the device on each appearance.
    m_wiki->setProfileFromDevice();
}

void DetailViewModel::disappear()
{
    m_shown = false;
}

void DetailViewModel::navigateRequestChanged()
{
    // A request that arrives while the view is hidden waits until appear picks it up.
    if (m_shown && m_service && m_service->navigateToVersionLog())
        showVersionLogRequest();
}

void DetailViewModel::placeholderAppeared()
{
    if (m_showWebContent)
        return;
    // Without a service there is no scheduler to wait on, so the content shows at once.
    if (!m_webContentWait) {
        setShowWebContent();
        return;
    }
    // A wait already armed is not restarted, so repeated appearances do not push the
    // WebContentDelaySeconds deadline back.
    if (!m_webContentWait->isArmed())
        m_webContentWait->arm(WebContentDelaySeconds, [this] { setShowWebContent(); });
}

void DetailViewModel::placeholderDisappeared()
{
    // If the placeholder leaves before the delay runs out, the wait is cancelled and the content
    // shows at once.
    if (!webContentPending())
        return;
    m_webContentWait->cancel();
    setShowWebContent();
}

bool DetailViewModel::webContentPending() const
{
    return m_webContentWait && m_webContentWait->isArmed();
}

void DetailViewModel::setShowWebContent()
{
    // Once shown, web content stays shown; nothing in this model sets it back to false.
    if (m_showWebContent)
        return;
    m_showWebContent = true;
    emit showWebContentChanged();
}

} // namespace qv
