#pragma once

#include "DeviceTypes.h"
#include "SplitColumns.h"

#include <QString>

#include <optional>

namespace qv::recordingscreen {

// ---- The sidebar -------------------------------------------------------------------------------

// What one rule does to the screen. `show` empty: the sidebar stays where it is.
struct SidebarEffect
{
    std::optional<bool> show;
    bool animated = false;
    // The live pane is built again from its spinner next time.
    bool resetChartViewReady = false;
    bool closePhoneLiveData = false;
    bool operator==(const SidebarEffect &) const = default;
};

// Live: a leader records with live data on.
inline bool isLive(bool livedata, bool recording, bool leader) { return livedata && recording && leader; }

// The screen comes on: hidden during a live recording, else shown; never animated.
SidebarEffect onAppear(bool live);
// `recording` changed to `recording`; `livedata` is the service's value at that moment.
SidebarEffect onRecordingChanged(bool recording, bool livedata, bool leader);
// `livedata` changed to `livedata`.
SidebarEffect onLivedataChanged(bool livedata, bool recording, bool leader);
// The role changed; `leader` is the new one.
SidebarEffect onLeaderChanged(bool leader, bool livedata, bool recording);

// The floating reopen button: only while the sidebar is hidden, and never over a running live
// stream (whatever the role).
inline bool reopenButtonVisible(bool sidebarVisible, bool livedata, bool recording)
{
    return !sidebarVisible && !(livedata && recording);
}
// Where that button is hidden under a hidden sidebar (live data and recording both on), the edge
// swipe is the pointer's way back; the keyboard's is the same button kept as a Tab stop that shows
// only while it has the focus.
inline bool reopenButtonKeyboardOnly(bool sidebarVisible, bool livedata, bool recording)
{
    return !sidebarVisible && livedata && recording;
}

// The split layout's sidebar: 340 wide beside the detail column while both fit, else one column
// at a time (splitcolumns).
inline constexpr double SidebarWidth = 340;
inline bool singleColumn(double layoutWidth) { return splitcolumns::singleColumn(layoutWidth, SidebarWidth); }
inline double sidebarWidth(double layoutWidth) { return splitcolumns::sidebarWidth(layoutWidth, SidebarWidth); }

// ---- The detail column -------------------------------------------------------------------------

enum class DetailContent {
    livePane, // the charts with their bars
    spinner,  // the progress placeholder; showing it readies the live pane one turn later
    reader,   // the documentation reader
};
// A phone shows one column (the panel) and its own full-screen live panel: its detail column never
// builds the charts.
DetailContent detailContent(bool live, bool chartViewReady, bool phone);
QString detailContentName(DetailContent content);

// The processed screen is on screen: in the tablet's detail column or the phone's full-screen
// panel, while the service shows processed data.
bool showsProcessedScreen(DetailContent detail, bool phoneLiveDataShown, bool phone, bool viewProcessedActive);
// The message of the screen's one "Loose Back Electrode" alert: the processed screen's words while
// that screen shows, none over the panel or the raw screen.
QString looseElectrodeMessage(bool processedScreenShown);

// A version-log request pushes the reader only on a phone (a tablet shows it beside the panel).
inline bool versionLogOpensReader(bool requested, bool phone) { return requested && phone; }

// ---- The live containers' bars -----------------------------------------------------------------

// The recorder's name for the header: trimmed, "Unknown Device" when absent or empty.
QString headerName(const std::optional<QString> &selectedDeviceName);
// The line under it: the participant fields of a Kalo (untrimmed, "-" for absent or empty), else
// "EDA Vorn mode".
QString headerLine(bool isKaloDevice, const std::optional<QString> &studyId, const std::optional<QString> &ppId,
                   const std::optional<QString> &sessionNr);
QString viewSwitchText(bool viewProcessedActive);
// The phone panel's signal-strength badge: a blank, then the strength as a plain number.
QString signalBadgeText(double rssi);

} // namespace qv::recordingscreen
