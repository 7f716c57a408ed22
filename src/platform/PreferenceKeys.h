#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <type_traits>

namespace qv {

// One stored preference: its name in the store, its type and the value it reads as while nothing
// (or nothing readable) is stored. Texts keep their default as a literal so keys stay constexpr.
template<typename T>
struct PreferenceKey
{
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, double>
                      || std::is_same_v<T, const char *>,
                  "a stored preference is a bool, an int, a double or a text");
    // What a read hands back: QString for texts.
    using Value = std::conditional_t<std::is_same_v<T, const char *>, QString, T>;

    const char *name;
    T defaultValue;
    // A text read only when it is one of these ("a|b|c"; null: any text), or, with `httpsLink`,
    // when it is empty or an https address. Anything else reads as the default.
    const char *choices = nullptr;
    bool httpsLink = false;

    QString key() const { return QString::fromLatin1(name); }
    // True for the key that Preferences::changed names.
    bool is(const QString &changedKey) const { return changedKey == QLatin1String(name); }
};

// Preferences stored once per recorder or per place: the name is the prefix followed by the member
// (a device identifier, a place name).
template<typename T>
struct PreferenceKeyFamily
{
    using Value = typename PreferenceKey<T>::Value;

    const char *prefix;
    T defaultValue;

    QString key(QStringView member) const
    {
        QString name = QString::fromLatin1(prefix);
        name.append(member);
        return name;
    }
    bool is(const QString &changedKey) const { return changedKey.startsWith(QLatin1String(prefix)); }
};

// Every preference the app stores, each declared once: name exactly as stored, type, default.
// Read and write them through Preferences::get and Preferences::set with these keys; a screen that
// stores something new adds its key here.
namespace prefkeys {

// Discovery lists every advertising device, not only the recorders.
inline constexpr PreferenceKey<bool> showAllDiscoveredDevices{"showAllDiscoveredDevices", false};
// The connection asks for the fastest link the recorder offers.
inline constexpr PreferenceKey<bool> bleFullSpeedMode{"bleFullSpeedMode", true};
// A recorder once seen with skin-conductance hardware keeps it: "hwScl_<identifier>".
inline constexpr PreferenceKeyFamily<bool> hardwareScl{"hwScl_", false};

// The remembered recorder; "none" and "" mean nothing is remembered.
inline constexpr PreferenceKey<const char *> selectedDeviceName{"SelectedDeviceName", "none"};
inline constexpr PreferenceKey<const char *> selectedDeviceIdentifier{"SelectedDeviceIdentifier", ""};

// The colour theme: "system", "light" or "dark".
inline constexpr PreferenceKey<const char *> appAppearance{"appAppearance", "system", "system|light|dark"};
// The layout, "phone" or "tablet"; empty lets the app choose.
inline constexpr PreferenceKey<const char *> deviceIdiom{"deviceIdiom", "", "|phone|tablet"};

// Who uses the app, "participant" or "leader"; read it only through UserRole (src/platform/UserRole.h).
inline constexpr PreferenceKey<const char *> userRole{"userRole", "leader", "|participant|leader"};
// The study the user takes part in (empty: none given).
inline constexpr PreferenceKey<const char *> userStudy{"userStudy", ""};
// False brings the onboarding back (the settings page's "Log Out" writes it); never written reads
// as done, so an installation that never had the onboarding goes straight to the content.
inline constexpr PreferenceKey<bool> onboardingCompleted{"onboardingCompleted", true};

// Which markers the recorder announces audibly: the timed measurement's start and end, the
// questionnaire's answers; every other marker's key, markerSoundOther, is with the marker pop-up's.
inline constexpr PreferenceKey<bool> markerSoundTimer{"markerSoundTimer", false};
inline constexpr PreferenceKey<bool> markerSoundQuestionnaire{"markerSoundQuestionnaire", false};

// The record-info panel's collapsible sections: the recording fields and the device status.
inline constexpr PreferenceKey<bool> recordingInfoSectionExpanded{"RecordingInfoSection.isExpanded", true};
inline constexpr PreferenceKey<bool> deviceStatusViewExpanded{"DeviceStatusView.isExpanded", true};

// Where a floating "show sidebar" button was left, per place and axis:
// "SidebarReopen.<place>.x" and "SidebarReopen.<place>.y"; 0 is "never placed".
inline constexpr PreferenceKeyFamily<double> sidebarReopenPosition{"SidebarReopen.", 0.0};

// The recording screen's bottom bar shows the marker strip. The default is every layout's but the
// phone's, whose bar has little room: there the reader falls back to false.
inline constexpr PreferenceKey<bool> showMarkersInBottomBar{"showMarkersInBottomBar", true};
// One-off markers from the marker pop-up are sent in their audible form.
inline constexpr PreferenceKey<bool> markerSoundOther{"markerSoundOther", false};

// The EDA charts screen: the view preset, the analysis sheet's two charts, each preset's chart
// order ("eda.layout.order.<essential|advanced|all>"), the readability pack with its five tuned
// values, and each preset's visible series per chart ("eda.series.visibility.<preset>.<chart>",
// absent: every series).
inline constexpr PreferenceKey<const char *> edaChartPreset{"eda.chartPreset.profile.edaVorn", "Advanced"};
inline constexpr PreferenceKey<const char *> edaPrimaryChart{"eda.analysis.primaryChart.profile.edaVorn", "scl"};
inline constexpr PreferenceKey<const char *> edaSecondaryChart{"eda.analysis.secondaryChart.profile.edaVorn",
                                                               "conductance"};
inline constexpr PreferenceKeyFamily<const char *> edaLayoutOrder{"eda.layout.order.", ""};
inline constexpr PreferenceKey<const char *> edaReadabilityPack{"eda.readability.pack", "balanced"};
inline constexpr PreferenceKey<double> edaLineWidthMultiplier{"eda.readability.custom.lineWidthMultiplier", 1.0};
inline constexpr PreferenceKey<double> edaGridOpacity{"eda.readability.custom.gridOpacity", 0.85};
inline constexpr PreferenceKey<double> edaAxisLabelOpacity{"eda.readability.custom.axisLabelOpacity", 0.9};
inline constexpr PreferenceKey<bool> edaShowYAxisLabels{"eda.readability.custom.showYAxisLabels", true};
inline constexpr PreferenceKey<double> edaCardScale{"eda.readability.custom.cardScale", 1.0};
inline constexpr PreferenceKeyFamily<const char *> edaSeriesVisibility{"eda.series.visibility.", ""};

// The reader: the last tab chosen ("Manual", "Wiki" or "Stress roulette"; the version log is never
// stored), the last manual page shown on the manual's host, and the wiki guide on view.
inline constexpr PreferenceKey<const char *> lastReaderTab{"DetailView.lastReaderTab", "Manual"};
inline constexpr PreferenceKey<const char *> lastInstructionURL{"DetailView.lastInstructionURL", "", nullptr, true};
inline constexpr PreferenceKey<const char *> wikiProfile{"DetailView.wikiProfile", "Kalo"};

// Animations that only decorate (the waiting screen's wheel) stay still.
inline constexpr PreferenceKey<bool> reduceMotion{"reduceMotion", false};

// Calls f(key) for every single key above (not the families), for the start-up check of the store.
template<class F>
void forEachKey(F &&f)
{
    f(showAllDiscoveredDevices);
    f(bleFullSpeedMode);
    f(selectedDeviceName);
    f(selectedDeviceIdentifier);
    f(appAppearance);
    f(deviceIdiom);
    f(userRole);
    f(userStudy);
    f(onboardingCompleted);
    f(markerSoundTimer);
    f(markerSoundQuestionnaire);
    f(recordingInfoSectionExpanded);
    f(deviceStatusViewExpanded);
    f(showMarkersInBottomBar);
    f(markerSoundOther);
    f(edaChartPreset);
    f(edaPrimaryChart);
    f(edaSecondaryChart);
    f(edaReadabilityPack);
    f(edaLineWidthMultiplier);
    f(edaGridOpacity);
    f(edaAxisLabelOpacity);
    f(edaShowYAxisLabels);
    f(edaCardScale);
    f(lastReaderTab);
    f(lastInstructionURL);
    f(wikiProfile);
    f(reduceMotion);
}

} // namespace prefkeys

} // namespace qv
