/*
 * Pure functions that turn the service's recording, live-data and role flags into sidebar effects,
 * pick what the detail column holds, and build the texts of the live containers' bars. The three
 * change handlers all agree that a participant gets an empty effect, so only a leader's sidebar
 * moves on its own. detailContent, showsProcessedScreen and looseElectrodeMessage chain: the
 * chosen content decides whether the processed screen shows, and that decides the alert text.
 */
#include "RecordingScreenRules.h"

#include "ProcessedDataViewModel.h"

namespace qv::recordingscreen {

SidebarEffect onAppear(bool live)
{
    return SidebarEffect{.show = !live, .animated = false};
}

namespace {

// A leader's sidebar slides away while the charts run and comes back otherwise; a participant's
// stays where the user left it.
SidebarEffect followLiveState(bool live, bool leader, bool closesPhonePanel)
{
    if (!leader)
        return {};
    if (live)
        return SidebarEffect{.show = false, .animated = true};
    return SidebarEffect{.show = true, .animated = true, .resetChartViewReady = true,
                         .closePhoneLiveData = closesPhonePanel};
}

} // namespace

SidebarEffect onRecordingChanged(bool recording, bool livedata, bool leader)
{
    // Only a recording change closes the phone's live panel when the stream stops; a live-data
    // change leaves it open. Example: a leader stops recording with live data on, so live is false
    // and the sidebar slides back, the chart view is reset and the phone panel closes.
    return followLiveState(recording && livedata, leader, true);
}

SidebarEffect onLivedataChanged(bool livedata, bool recording, bool leader)
{
    return followLiveState(livedata && recording, leader, false);
}

SidebarEffect onLeaderChanged(bool leader, bool livedata, bool recording)
{
    if (!leader)
        return {};
    // Unlike followLiveState, a role change neither resets the chart view nor closes the phone
    // panel; it only moves the sidebar.
    return SidebarEffect{.show = !(livedata && recording), .animated = true};
}

DetailContent detailContent(bool live, bool chartViewReady, bool phone)
{
    // The phone is checked first, so its detail column shows the spinner even while live with the
    // chart view ready.
    if (phone)
        return DetailContent::spinner;
    if (!live)
        return DetailContent::reader;
    return chartViewReady ? DetailContent::livePane : DetailContent::spinner;
}

QString detailContentName(DetailContent content)
{
    switch (content) {
    case DetailContent::livePane:
        return QStringLiteral("livePane");
    case DetailContent::spinner:
        return QStringLiteral("spinner");
    case DetailContent::reader:
        break;
    }
    // Reader is the fall-through, so any value the switch does not return for also yields
    // "reader".
    return QStringLiteral("reader");
}

QString headerName(const std::optional<QString> &selectedDeviceName)
{
    // Trimming first means a name of only blanks, like "   ", also becomes "Unknown Device".
    const QString name = selectedDeviceName ? selectedDeviceName->trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("Unknown Device") : name;
}

namespace {

QString orDash(const std::optional<QString> &value)
{
    // Absent and empty both give "-", but a value of blanks is kept as it is, since nothing is
    // trimmed.
    return value && !value->isEmpty() ? *value : QStringLiteral("-");
}

} // namespace

QString headerLine(bool isKaloDevice, const std::optional<QString> &studyId, const std::optional<QString> &ppId,
                   const std::optional<QString> &sessionNr)
{
    if (!isKaloDevice)
        return QStringLiteral("EDA Vorn mode");
    // Example: studyId "12", ppId absent, sessionNr "3" gives "Study 12 • PP - • Session 3".
    return QStringLiteral("Study ") + orDash(studyId) + QStringLiteral(" \u2022 PP ") + orDash(ppId)
           + QStringLiteral(" \u2022 Session ") + orDash(sessionNr);
}

bool showsProcessedScreen(DetailContent detail, bool phoneLiveDataShown, bool phone, bool viewProcessedActive)
{
    if (!viewProcessedActive)
        return false;
    // A phone needs its full-screen panel open; a tablet needs the detail column to hold the live
    // pane, not the spinner or reader.
    return phone ? phoneLiveDataShown : detail == DetailContent::livePane;
}

QString looseElectrodeMessage(bool processedScreenShown)
{
    return processedScreenShown ? processedLooseElectrodeMessage() : QString();
}

QString viewSwitchText(bool viewProcessedActive)
{
    return viewProcessedActive ? QStringLiteral("To Raw") : QStringLiteral("To Processed");
}

QString signalBadgeText(double rssi)
{
    // Example: an rssi of -67 gives " -67".
    return QLatin1Char(' ') + QString::number(rssi);
}

} // namespace qv::recordingscreen
