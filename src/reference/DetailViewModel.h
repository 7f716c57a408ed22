#pragma once

#include "BluetoothService.h"
#include "PreferenceWatch.h"
#include "ReaderRules.h"
#include "ServiceSubscription.h"
#include "WebPageState.h"
#include "WikiModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace qv {


// The reader (DetailView.qml): which tab is shown and remembered, the manual's address and the
// page the web view reports, the version log's two cards, the jump to the version log that the
// firmware banner asks for, the short wait before the manual's web view is built, and the wiki.
class DetailViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::BluetoothService *service READ service WRITE setService NOTIFY serviceChanged)
    // The deployment's manual page: the address the manual tab starts from.
    Q_PROPERTY(QString manualAddress READ manualAddressText WRITE setManualAddress NOTIFY manualAddressChanged)
    // Who opened the reader ("SelectDeviceView", "StartRecordingUIView"); nothing depends on it.
    Q_PROPERTY(QString callingView MEMBER m_callingView NOTIFY callingViewChanged)
    Q_PROPERTY(bool openOnVersionLog MEMBER m_openOnVersionLog NOTIFY openOnVersionLogChanged)

    // The tabs in bar order: maps of label and identifier.
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(int selectedTabIndex READ selectedTabIndex NOTIFY selectedTabChanged)
    Q_PROPERTY(QString selectedTabRaw READ selectedTabRaw NOTIFY selectedTabChanged)

    Q_PROPERTY(QUrl manualURL READ manualURL NOTIFY manualURLChanged)
    // False while no usable manual address is configured: the manual tab then stays empty.
    Q_PROPERTY(bool hasManualURL READ hasManualURL NOTIFY manualURLChanged)
    Q_PROPERTY(bool showWebContent READ showWebContent NOTIFY showWebContentChanged)
    // Written by the manual's web view.
    Q_PROPERTY(qv::WebPageState *manualPage READ manualPage CONSTANT)
    Q_PROPERTY(bool versionLogUpdateExpanded READ versionLogUpdateExpanded WRITE setVersionLogUpdateExpanded NOTIFY versionLogUpdateExpandedChanged)
    Q_PROPERTY(bool versionLogHistoryExpanded READ versionLogHistoryExpanded WRITE setVersionLogHistoryExpanded NOTIFY versionLogHistoryExpandedChanged)
    Q_PROPERTY(qv::WikiModel *wiki READ wiki CONSTANT)
    // The service's scheduler, for the web view's request time-out.
    Q_PROPERTY(qv::Scheduler *scheduler READ scheduler NOTIFY serviceChanged)
    // The app's "reduce motion" preference: the waiting screen's wheel stays still.
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)

public:
    // The manual's web view is built this long after its placeholder first shows.
    static constexpr double WebContentDelaySeconds = 0.15;

    explicit DetailViewModel(QObject *parent = nullptr);
    ~DetailViewModel() override;

    BluetoothService *service() const { return m_service; }
    void setService(BluetoothService *service);
    QString manualAddressText() const { return m_manualAddress; }
    void setManualAddress(const QString &address);

    static QVariantList tabs();
    ReaderTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(ReaderTab tab);
    int selectedTabIndex() const { return int(m_selectedTab); }
    QString selectedTabRaw() const { return rawValue(m_selectedTab); }
    // The tab bar: the tab at `index` in bar order; other numbers do nothing.
    Q_INVOKABLE void selectTab(int index);

    QUrl manualURL() const;
    bool hasManualURL() const { return !m_manualURL.isEmpty(); }
    bool showWebContent() const { return m_showWebContent; }
    WebPageState *manualPage() const { return m_manualPage; }
    bool versionLogUpdateExpanded() const { return m_updateExpanded; }
    void setVersionLogUpdateExpanded(bool open);
    bool versionLogHistoryExpanded() const { return m_historyExpanded; }
    void setVersionLogHistoryExpanded(bool open);
    WikiModel *wiki() const { return m_wiki; }
    Scheduler *scheduler() const { return m_service ? &m_service->scheduler() : nullptr; }
    bool reduceMotion() const;

    // The reader came on screen / left it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    bool isShown() const { return m_shown; }

    // The manual tab's placeholder came on screen: the web view follows shortly. Leaving it early
    // ends the wait at once, so the next visit builds the web view without one.
    Q_INVOKABLE void placeholderAppeared();
    Q_INVOKABLE void placeholderDisappeared();
    bool webContentPending() const;

signals:
    void serviceChanged();
    void callingViewChanged();
    void openOnVersionLogChanged();
    void selectedTabChanged();
    void manualAddressChanged();
    void manualURLChanged();
    void showWebContentChanged();
    void versionLogUpdateExpandedChanged();
    void versionLogHistoryExpandedChanged();
    void reduceMotionChanged();

private:
    void showVersionLogRequest();
    void navigateRequestChanged();
    void currentURLChanged();
    void setShowWebContent();
    QUrl manualAddress() const;
    void refreshManualURL();

    QPointer<BluetoothService> m_service;
    QString m_manualAddress;
    ServiceSubscription m_connections;
    PreferenceWatch m_preferences;
    QString m_callingView;
    bool m_openOnVersionLog = false;
    ReaderTab m_selectedTab = ReaderTab::manual;
    bool m_shown = false;
    bool m_showWebContent = false;
    bool m_updateExpanded = false;
    bool m_historyExpanded = false;
    QUrl m_manualURL;
    WebPageState *m_manualPage;
    WikiModel *m_wiki;
    std::unique_ptr<WorkItem> m_webContentWait;
};

} // namespace qv
