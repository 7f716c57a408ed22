/*
 * Screen-level state for the recording view over a BluetoothService: the sidebar, chart readiness,
 * the phone live-data cover, the documentation reader, the bottom-bar popups and the timer cover.
 * Decisions come from rule functions that return a SidebarEffect, and apply() carries it out in a
 * fixed order: chart reset, then phone cover, then sidebar. The leader flag is cached from the
 * role preference and refreshed only through roleMayHaveChanged. The timer cover drives the
 * service's timer-view flag, and releaseTimer clears it on a service change, on close and on
 * destruction.
 */
#include "RecordingScreenModel.h"

#include "BottomBarRules.h"
#include "EdaRules.h"
#include "MarkerPopUpModel.h"
#include "PreferenceKeys.h"
#include "SelectDeviceRules.h"
#include "UserRole.h"

namespace qv {

using namespace recordingscreen;

RecordingScreenModel::RecordingScreenModel(QObject *parent) : QObject(parent)
{
    // The message follows what the screen shows: any of these can change it.
    for (auto change : {&RecordingScreenModel::stateChanged, &RecordingScreenModel::showPhoneLiveDataChanged,
                        &RecordingScreenModel::textsChanged, &RecordingScreenModel::phoneLayoutChanged})
        connect(this, change, this, &RecordingScreenModel::announceLooseElectrodeMessage);
}

RecordingScreenModel::~RecordingScreenModel()
{
    // The service's timer-view flag is cleared so it does not stay set after this model is gone;
    // the QPointer is null if the service was destroyed first.
    releaseTimer();
}

void RecordingScreenModel::setService(BluetoothService *service)
{
    if (m_service == service)
        return;
    // The flag is read before releaseTimer clears it, so showTimerViewChanged fires at the end
    // only if the cover was open.
    const bool hadTimer = m_showTimerView;
    releaseTimer();
    m_connections.clear();
    // The work item built on the old service's scheduler is dropped before the pointer changes; a
    // new one is made from the new service's scheduler.
    m_readyItem.reset();
    m_service = service;
    if (service) {
        m_readyItem = std::make_unique<WorkItem>(service->scheduler());
        // The role is read once per service here; later changes arrive through the preference
        // watch below.
        m_leader = currentUserRole(service->preferences()) == UserRole::leader;
        m_connections.onAny(service, {&BluetoothService::recordingChanged}, this, &RecordingScreenModel::recordingChanged);
        m_connections.onAny(service, {&BluetoothService::livedataChanged}, this, &RecordingScreenModel::livedataChanged);
        m_connections.onAny(service, {&BluetoothService::navigateToVersionLogChanged}, this,
                            &RecordingScreenModel::versionLogRequestChanged);
        m_connections.onAny(service,
                            {&BluetoothService::selectedDeviceNameChanged, &BluetoothService::identityAnswersChanged,
                             &BluetoothService::Study_IDChanged, &BluetoothService::PP_IDChanged,
                             &BluetoothService::SessionNrChanged, &BluetoothService::viewProcessedActiveChanged,
                             &BluetoothService::deviceTransportChanged, &BluetoothService::deviceProfileChanged,
                             &BluetoothService::rssiChanged},
                            this, &RecordingScreenModel::textsChanged);
    }
    // This runs for both branches: a null store releases the watch.
    m_preferences.follow(this, service ? &service->preferences() : nullptr, [this](const QString &key) {
        if (prefkeys::userRole.is(key))
            roleMayHaveChanged();
        else if (prefkeys::showMarkersInBottomBar.is(key))
            emit showMarkersInBottomBarChanged();
    });
    emit serviceChanged();
    emit stateChanged();
    emit textsChanged();
    emit showMarkersInBottomBarChanged();
    if (hadTimer)
        emit showTimerViewChanged();
}

void RecordingScreenModel::setLineWidth(LineWidthSettings *lineWidth)
{
    if (m_lineWidth == lineWidth)
        return;
    m_lineWidth = lineWidth;
    emit lineWidthChanged();
}

void RecordingScreenModel::setPhoneLayout(bool phone)
{
    if (m_phone == phone)
        return;
    m_phone = phone;
    emit phoneLayoutChanged();
    emit stateChanged();
    emit showMarkersInBottomBarChanged();
}

bool RecordingScreenModel::isLeader() const { return m_leader; }

bool RecordingScreenModel::live() const
{
    // Without a service the screen is never live.
    return m_service && isLive(m_service->livedata(), m_service->recording(), m_leader);
}

bool RecordingScreenModel::reopenButtonVisible() const
{
    return m_service && recordingscreen::reopenButtonVisible(m_sidebarVisible, m_service->livedata(), m_service->recording());
}

bool RecordingScreenModel::reopenButtonKeyboardOnly() const
{
    return m_service
           && recordingscreen::reopenButtonKeyboardOnly(m_sidebarVisible, m_service->livedata(), m_service->recording());
}

DetailContent RecordingScreenModel::detailContentKind() const
{
    return recordingscreen::detailContent(live(), m_chartViewReady, m_phone);
}

QString RecordingScreenModel::detailContent() const { return detailContentName(detailContentKind()); }

bool RecordingScreenModel::phoneLiveDataEnabled() const { return m_service && m_service->recording(); }

bool RecordingScreenModel::showMarkersInBottomBar() const
{
    // The rule is shared with the marker pop-up and depends on the stored preference and the
    // layout.
    return MarkerPopUpModel::markersInBottomBar(m_preferences, m_phone);
}

QString RecordingScreenModel::headerName() const
{
    return recordingscreen::headerName(m_service ? m_service->selectedDeviceName() : std::nullopt);
}

QString RecordingScreenModel::headerLine() const
{
    if (!m_service)
        return recordingscreen::headerLine(false, std::nullopt, std::nullopt, std::nullopt);
    return recordingscreen::headerLine(m_service->isKaloDevice(), m_service->Study_ID(), m_service->PP_ID(),
                                       m_service->SessionNr());
}

QString RecordingScreenModel::viewSwitchText() const
{
    return recordingscreen::viewSwitchText(m_service && m_service->viewProcessedActive());
}

bool RecordingScreenModel::showsEdaCard() const
{
    return m_service && streamsEdaMetrics(m_service->deviceTransport(), m_service->deviceProfile());
}

QString RecordingScreenModel::signalBadgeText() const
{
    return recordingscreen::signalBadgeText(m_service ? m_service->rssi() : 100.0);
}

bool RecordingScreenModel::showsProcessedScreen() const
{
    return recordingscreen::showsProcessedScreen(detailContentKind(), m_showPhoneLiveData, m_phone,
                                                 m_service && m_service->viewProcessedActive());
}

QString RecordingScreenModel::looseElectrodeMessage() const
{
    return recordingscreen::looseElectrodeMessage(showsProcessedScreen());
}

void RecordingScreenModel::announceLooseElectrodeMessage()
{
    const QString message = looseElectrodeMessage();
    // Four signals lead here from the constructor; the signal fires only when the resulting text
    // actually differs from the last one sent.
    if (message == m_lastLooseElectrodeMessage)
        return;
    m_lastLooseElectrodeMessage = message;
    emit looseElectrodeMessageChanged();
}

// ---- The sidebar -------------------------------------------------------------------------------

void RecordingScreenModel::setSidebar(bool visible, bool animated)
{
    // The animation flag goes first, so the view knows how to move before it moves.
    if (m_sidebarAnimated != animated) {
        m_sidebarAnimated = animated;
        emit sidebarAnimatedChanged();
    }
    if (m_sidebarVisible == visible)
        return;
    m_sidebarVisible = visible;
    emit sidebarVisibleChanged();
    // stateChanged also fires because the reopen-button rules depend on whether the sidebar is
    // visible.
    emit stateChanged();
}

void RecordingScreenModel::setChartViewReady(bool ready)
{
    if (m_chartViewReady == ready)
        return;
    m_chartViewReady = ready;
    emit stateChanged();
}

void RecordingScreenModel::setShowPhoneLiveData(bool show)
{
    if (m_showPhoneLiveData == show)
        return;
    m_showPhoneLiveData = show;
    emit showPhoneLiveDataChanged();
}

void RecordingScreenModel::apply(const SidebarEffect &effect)
{
    // Effects apply in this order: chart readiness, then the phone cover, then the sidebar. The
    // sidebar moves only when the effect names a target.
    if (effect.resetChartViewReady)
        setChartViewReady(false);
    if (effect.closePhoneLiveData)
        setShowPhoneLiveData(false);
    if (effect.show)
        setSidebar(*effect.show, effect.animated);
}

void RecordingScreenModel::appear()
{
    apply(onAppear(live()));
}

void RecordingScreenModel::spinnerShown()
{
    // Before any service is set there is no work item, and the call does nothing.
    if (!m_readyItem)
        return;
    // Armed once: a spinner shown again before the turn comes keeps the one pending action.
    if (m_readyItem->isArmed())
        return;
    // A zero delay runs the action on a later scheduler turn rather than inside this call.
    m_readyItem->arm(0.0, [this] { setChartViewReady(true); });
}

void RecordingScreenModel::recordingChanged()
{
    emit stateChanged();
    // This is reached only through the service's own signal, so m_service is set here.
    apply(onRecordingChanged(m_service->recording(), m_service->livedata(), m_leader));
}

void RecordingScreenModel::livedataChanged()
{
    emit stateChanged();
    apply(onLivedataChanged(m_service->livedata(), m_service->recording(), m_leader));
}

void RecordingScreenModel::roleMayHaveChanged()
{
    if (!m_service)
        return;
    // Nothing happens unless the role really crossed the leader line; switching between two
    // non-leader roles is ignored.
    const bool leader = currentUserRole(m_service->preferences()) == UserRole::leader;
    if (leader == m_leader)
        return;
    m_leader = leader;
    emit stateChanged();
    apply(onLeaderChanged(leader, m_service->livedata(), m_service->recording()));
}

void RecordingScreenModel::versionLogRequestChanged()
{
    // The reader opens only when the rule accepts the request for this layout; it is never closed
    // from here.
    if (m_service && versionLogOpensReader(m_service->navigateToVersionLog(), m_phone))
        setShowDocumentation(true);
}

void RecordingScreenModel::setShowDocumentation(bool show)
{
    if (m_showDocumentation == show)
        return;
    m_showDocumentation = show;
    emit showDocumentationChanged();
}

void RecordingScreenModel::endSwipe(double startX, double dx, double dy)
{
    // The rule is told whether the sidebar is hidden, so the same swipe can either show or hide
    // it.
    switch (selectdevice::edgeSwipe(!m_sidebarVisible, startX, dx, dy)) {
    case selectdevice::EdgeSwipe::ShowSidebar:
        setSidebar(true, true);
        break;
    case selectdevice::EdgeSwipe::HideSidebar:
        setSidebar(false, true);
        break;
    case selectdevice::EdgeSwipe::None:
        break;
    }
}

void RecordingScreenModel::showSidebar() { setSidebar(true, true); }
void RecordingScreenModel::hideSidebar() { setSidebar(false, true); }

// ---- The live containers -----------------------------------------------------------------------

void RecordingScreenModel::openPhoneLiveData()
{
    if (!m_service)
        return;
    // The stream is started and live data switched on before the cover opens; the sidebar leaves
    // without animation.
    m_service->startDataStream();
    m_service->setLivedata(true);
    setSidebar(false, false);
    setShowPhoneLiveData(true);
}

void RecordingScreenModel::closePhoneLiveData()
{
    if (!m_service)
        return;
    m_service->setLivedata(false);
    // A running recording keeps its stream; only the charts go.
    if (!m_service->recording())
        m_service->stopDataStream();
    setShowPhoneLiveData(false);
    // When the cover closes, the sidebar returns animated.
    setSidebar(true, true);
}

void RecordingScreenModel::dismissOverlays()
{
    if (m_service)
        m_service->setMarkerViewActive(false);
    setShowLineThicknessPopup(false);
    setShowSignalSelector(false);
}

// ---- The bottom bar ----------------------------------------------------------------------------

void RecordingScreenModel::toggleMarkerView()
{
    if (m_service)
        m_service->setMarkerViewActive(!m_service->MarkerViewActive());
}

void RecordingScreenModel::setShowLineThicknessPopup(bool show)
{
    if (m_showLineThicknessPopup == show)
        return;
    m_showLineThicknessPopup = show;
    // The flag records which of the two popups opened later; only an opening changes it, a closing
    // never does.
    if (show)
        m_signalSelectorOpenedLast = false;
    emit popupsChanged();
}

void RecordingScreenModel::setShowSignalSelector(bool show)
{
    if (m_showSignalSelector == show)
        return;
    m_showSignalSelector = show;
    if (show)
        m_signalSelectorOpenedLast = true;
    emit popupsChanged();
}

void RecordingScreenModel::dismissPopups()
{
    setShowLineThicknessPopup(false);
    setShowSignalSelector(false);
}

void RecordingScreenModel::dismissLatestPopup()
{
    // Example: with both open and the selector opened last, the selector closes; with both open
    // and the thickness popup last, that popup closes; with only the selector open, the selector
    // closes. With neither open the call changes nothing.
    const bool closeSelector = m_showSignalSelector && (m_signalSelectorOpenedLast || !m_showLineThicknessPopup);
    if (closeSelector)
        setShowSignalSelector(false);
    else
        setShowLineThicknessPopup(false);
}

void RecordingScreenModel::saveLineThickness(double thickness)
{
    // The shared settings notify the charts only when the value differs.
    if (m_lineWidth)
        m_lineWidth->setSelectedInterval(thickness);
    // The popup closes even when no line-width settings are set.
    setShowLineThicknessPopup(false);
}

double RecordingScreenModel::stripMaxWidth(double barWidth) const { return bottombar::stripMaxWidth(barWidth); }

void RecordingScreenModel::toggleViewProcessed()
{
    if (m_service)
        m_service->setViewProcessedActive(!m_service->viewProcessedActive());
}

// ---- The timed-measurement cover ------------------------------------------------------------

void RecordingScreenModel::openTimer()
{
    // A second open is ignored, and without a service the cover never opens.
    if (!m_service || m_showTimerView)
        return;
    m_showTimerView = true;
    m_service->setTimerViewActive(true);
    emit showTimerViewChanged();
}

void RecordingScreenModel::closeTimer()
{
    if (!m_showTimerView)
        return;
    releaseTimer();
    emit showTimerViewChanged();
}

void RecordingScreenModel::releaseTimer()
{
    // Closing twice is harmless. No signal fires here; closeTimer and setService emit
    // showTimerViewChanged themselves.
    if (!m_showTimerView)
        return;
    m_showTimerView = false;
    if (m_service)
        m_service->setTimerViewActive(false);
}

} // namespace qv
