#pragma once

#include "BluetoothService.h"
#include "LineWidthSettings.h"
#include "PreferenceWatch.h"
#include "RecordingScreenRules.h"
#include "Scheduler.h"
#include "ServiceSubscription.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qv {

// The recording screen's state and rules: whether the sidebar shows (by recording, live data and
// role; swipe and reopen button), what the detail column holds, the phone's full-screen live panel
// and reader, the bottom bar's pop-ups and the timed-measurement cover, and the texts of the live
// containers' bars. Both layouts run the same
// rules; the phone only draws them differently.
class RecordingScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    // The saved line thickness goes here.
    Q_PROPERTY(qv::LineWidthSettings *lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(bool phoneLayout READ phoneLayout WRITE setPhoneLayout NOTIFY phoneLayoutChanged)

    Q_PROPERTY(bool isLeader READ isLeader NOTIFY stateChanged)
    Q_PROPERTY(bool live READ live NOTIFY stateChanged)
    Q_PROPERTY(bool sidebarVisible READ sidebarVisible NOTIFY sidebarVisibleChanged)
    // Whether the last move of the sidebar slides (0.2 s) or jumps. Announced before the move.
    Q_PROPERTY(bool sidebarAnimated READ sidebarAnimated NOTIFY sidebarAnimatedChanged)
    Q_PROPERTY(bool reopenButtonVisible READ reopenButtonVisible NOTIFY stateChanged)
    // The reopen button as a Tab stop only, shown while it has the keyboard focus.
    Q_PROPERTY(bool reopenButtonKeyboardOnly READ reopenButtonKeyboardOnly NOTIFY stateChanged)
    Q_PROPERTY(bool chartViewReady READ chartViewReady NOTIFY stateChanged)
    // "livePane", "spinner" or "reader".
    Q_PROPERTY(QString detailContent READ detailContent NOTIFY stateChanged)
    Q_PROPERTY(bool showDocumentation READ showDocumentation WRITE setShowDocumentation NOTIFY showDocumentationChanged)
    Q_PROPERTY(bool showPhoneLiveData READ showPhoneLiveData NOTIFY showPhoneLiveDataChanged)
    // The phone's live-data button works once the recorder reports a recording.
    Q_PROPERTY(bool phoneLiveDataEnabled READ phoneLiveDataEnabled NOTIFY stateChanged)
    Q_PROPERTY(bool showLineThicknessPopup READ showLineThicknessPopup WRITE setShowLineThicknessPopup NOTIFY popupsChanged)
    Q_PROPERTY(bool showSignalSelector READ showSignalSelector WRITE setShowSignalSelector NOTIFY popupsChanged)
    // The pop-up overlay takes input only while one of its pop-ups is open.
    Q_PROPERTY(bool popupOverlayActive READ popupOverlayActive NOTIFY popupsChanged)
    Q_PROPERTY(bool showTimerView READ showTimerView NOTIFY showTimerViewChanged)
    Q_PROPERTY(bool showMarkersInBottomBar READ showMarkersInBottomBar NOTIFY showMarkersInBottomBarChanged)

    Q_PROPERTY(QString headerName READ headerName NOTIFY textsChanged)
    Q_PROPERTY(QString headerLine READ headerLine NOTIFY textsChanged)
    Q_PROPERTY(QString viewSwitchText READ viewSwitchText NOTIFY textsChanged)
    Q_PROPERTY(bool showsEdaCard READ showsEdaCard NOTIFY textsChanged)
    Q_PROPERTY(QString signalBadgeText READ signalBadgeText NOTIFY textsChanged)
    // The loose-electrode alert's message: the processed screen's while it shows.
    Q_PROPERTY(QString looseElectrodeMessage READ looseElectrodeMessage NOTIFY looseElectrodeMessageChanged)

public:
    explicit RecordingScreenModel(QObject *parent = nullptr);
    ~RecordingScreenModel() override;

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    LineWidthSettings *lineWidth() const { return m_lineWidth; }
    void setLineWidth(LineWidthSettings *lineWidth);
    bool phoneLayout() const { return m_phone; }
    void setPhoneLayout(bool phone);

    bool isLeader() const;
    bool live() const;
    bool sidebarVisible() const { return m_sidebarVisible; }
    bool sidebarAnimated() const { return m_sidebarAnimated; }
    bool reopenButtonVisible() const;
    bool reopenButtonKeyboardOnly() const;
    bool chartViewReady() const { return m_chartViewReady; }
    recordingscreen::DetailContent detailContentKind() const;
    QString detailContent() const;
    bool showDocumentation() const { return m_showDocumentation; }
    void setShowDocumentation(bool show);
    bool showPhoneLiveData() const { return m_showPhoneLiveData; }
    bool phoneLiveDataEnabled() const;
    bool showLineThicknessPopup() const { return m_showLineThicknessPopup; }
    void setShowLineThicknessPopup(bool show);
    bool showSignalSelector() const { return m_showSignalSelector; }
    void setShowSignalSelector(bool show);
    bool popupOverlayActive() const { return m_showLineThicknessPopup || m_showSignalSelector; }
    bool showTimerView() const { return m_showTimerView; }
    bool showMarkersInBottomBar() const;

    QString headerName() const;
    QString headerLine() const;
    QString viewSwitchText() const;
    bool showsEdaCard() const;
    QString signalBadgeText() const;
    bool showsProcessedScreen() const;
    QString looseElectrodeMessage() const;

    // The screen came on: the sidebar takes its place without sliding.
    Q_INVOKABLE void appear();
    // The spinner is on screen: the live pane may be built one turn of the main queue later.
    Q_INVOKABLE void spinnerShown();

    // A drag over the detail column ended: it started at `startX` and moved (dx, dy).
    Q_INVOKABLE void endSwipe(double startX, double dx, double dy);
    Q_INVOKABLE void showSidebar();
    Q_INVOKABLE void hideSidebar();

    // The phone's full-screen live panel, and the close button of either live container.
    Q_INVOKABLE void openPhoneLiveData();
    Q_INVOKABLE void closePhoneLiveData();
    // A live container went away: its pop-ups close with it.
    Q_INVOKABLE void dismissOverlays();

    // The bottom bar and its pop-up overlay.
    Q_INVOKABLE void toggleMarkerView();
    Q_INVOKABLE void toggleLineThicknessPopup() { setShowLineThicknessPopup(!m_showLineThicknessPopup); }
    Q_INVOKABLE void toggleSignalSelector() { setShowSignalSelector(!m_showSignalSelector); }
    // A tap outside the pop-ups closes both.
    Q_INVOKABLE void dismissPopups();
    // Escape in the live pane: closes the pop-up opened last of those open.
    Q_INVOKABLE void dismissLatestPopup();
    Q_INVOKABLE void saveLineThickness(double thickness);
    Q_INVOKABLE void cancelLineThickness() { setShowLineThicknessPopup(false); }
    Q_INVOKABLE double stripMaxWidth(double barWidth) const;
    // The split layout's sidebar width for a window this wide: the whole width when the two
    // columns do not fit side by side (one column at a time).
    Q_INVOKABLE double sidebarWidth(double layoutWidth) const { return recordingscreen::sidebarWidth(layoutWidth); }
    Q_INVOKABLE void toggleViewProcessed();

    // The timed measurement: one cover, whichever timer button opened it.
    Q_INVOKABLE void openTimer();
    Q_INVOKABLE void closeTimer();

signals:
    void serviceChanged();
    void lineWidthChanged();
    void phoneLayoutChanged();
    void stateChanged();
    void sidebarVisibleChanged();
    void sidebarAnimatedChanged();
    void showDocumentationChanged();
    void showPhoneLiveDataChanged();
    void popupsChanged();
    void showTimerViewChanged();
    void showMarkersInBottomBarChanged();
    void textsChanged();
    void looseElectrodeMessageChanged();

private:
    void apply(const recordingscreen::SidebarEffect &effect);
    void setSidebar(bool visible, bool animated);
    void setChartViewReady(bool ready);
    void setShowPhoneLiveData(bool show);
    void recordingChanged();
    void livedataChanged();
    void roleMayHaveChanged();
    void versionLogRequestChanged();
    void releaseTimer();
    void announceLooseElectrodeMessage();

    QPointer<BluetoothService> m_service;
    QPointer<LineWidthSettings> m_lineWidth;
    ServiceSubscription m_connections;
    PreferenceWatch m_preferences;
    std::unique_ptr<WorkItem> m_readyItem;
    bool m_phone = false;
    bool m_leader = true;
    bool m_sidebarVisible = true;
    bool m_sidebarAnimated = false;
    bool m_chartViewReady = false;
    bool m_showDocumentation = false;
    bool m_showPhoneLiveData = false;
    bool m_showLineThicknessPopup = false;
    bool m_showSignalSelector = false;
    // Which of the two opened last (true: the signal selector).
    bool m_signalSelectorOpenedLast = false;
    bool m_showTimerView = false;
    QString m_lastLooseElectrodeMessage;
};

} // namespace qv
