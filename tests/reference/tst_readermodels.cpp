/*
 * Checks the reader's view models without QML. It covers DetailViewModel with its tabs, stored
 * preferences, version-log requests and manual address, the WikiModel it holds, and
 * WebViewController writing page state. Each case builds a Reader whose ServiceRig holds the
 * preferences and a manual scheduler. rebuild swaps in a new model over the same rig, so a case
 * can store something, reopen the reader and see what is restored. Timed rules run on the manual
 * clock, so advance decides when delayed work fires. The appear and disappear calls decide when
 * service requests are taken.
 */
#include "DetailViewModel.h"
#include "PreferenceKeys.h"
#include "ServiceRig.h"
#include "WebPageState.h"
#include "WebViewController.h"
#include "WikiModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using qv::test::ServiceRig;

namespace {
const QString Manual = QStringLiteral("https://docs.example.org/viewer/web/viewer.html?file=kalo.pdf");

// A reader on a device service with the manual clock, as a screen builds it.
struct Reader
{
    ServiceRig rig;
    // Declared after the rig, so it is destroyed first, while the service it reads still exists.
    std::unique_ptr<DetailViewModel> model;

    Reader() { rebuild(); }
    // A new reader (the screen opened it again); the stored preferences stay.
    DetailViewModel &rebuild()
    {
        // The new model is built before the assignment releases the old one; both read the same
        // rig and its preferences.
        model = std::make_unique<DetailViewModel>();
        model->setManualAddress(Manual);
        model->setService(rig.service.get());
        return *model;
    }
    Preferences &prefs() { return rig.preferences; }
    BluetoothService &service() { return *rig.service; }
};
} // namespace

class TestReaderModels : public QObject
{
    Q_OBJECT
private slots:
    void firstLaunchShowsTheManualAfterTheWait()
    {
        Reader r;
        // With no stored tab, the first appearance selects the manual at its fixed address.
        r.model->appear();
        QCOMPARE(r.model->selectedTab(), ReaderTab::manual);
        QCOMPARE(r.model->manualURL(), QUrl(Manual));
        QVERIFY(!r.model->showWebContent());
        r.model->placeholderAppeared();
        // The web content shows once the placeholder has been up for more than 0.149 s and at most
        // 0.151 s: still hidden at 0.149 s, shown at 0.151 s.
        r.rig.scheduler.advance(0.149);
        QVERIFY(!r.model->showWebContent());
        r.rig.scheduler.advance(0.002);
        QVERIFY(r.model->showWebContent());
        // It stays: the placeholder never comes back.
        r.model->placeholderDisappeared();
        r.model->placeholderAppeared();
        QVERIFY(r.model->showWebContent());
        QVERIFY(!r.model->webContentPending());
    }

    void leavingTheManualEarlyStillShowsTheWebView()
    {
        Reader r;
        r.model->appear();
        QSignalSpy shown(r.model.get(), &DetailViewModel::showWebContentChanged);
        r.model->placeholderAppeared();
        r.rig.scheduler.advance(0.05);
        // Leaving the manual at 0.05 s ends the wait early, and the web view shows at once.
        r.model->selectTab(1);
        r.model->placeholderDisappeared();
        QVERIFY(r.model->showWebContent());
        QCOMPARE(shown.size(), 1);
        r.rig.scheduler.advance(1.0);
        // The wait's timer is due inside the following second but emits no second change.
        QCOMPARE(shown.size(), 1);
    }

    void storedTabIsRestored_data()
    {
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("reopened");
        // Tab indices are 0 manual, 1 wiki, 2 version log and 3 stress roulette. Choosing the
        // version log never changes the stored text, so "wiki then version log" keeps "Wiki" and
        // the reopened reader shows the wiki.
        QTest::newRow("wiki") << QList<int>{1} << "Wiki" << int(ReaderTab::wiki);
        QTest::newRow("wiki then version log") << QList<int>{1, 2} << "Wiki" << int(ReaderTab::wiki);
        QTest::newRow("stress roulette") << QList<int>{3} << "Stress roulette" << int(ReaderTab::waiting);
        QTest::newRow("only the version log") << QList<int>{2} << "Manual" << int(ReaderTab::manual);
        QTest::newRow("back to the manual") << QList<int>{3, 0} << "Manual" << int(ReaderTab::manual);
    }
    void storedTabIsRestored()
    {
        QFETCH(QList<int>, chosen);
        QFETCH(QString, stored);
        QFETCH(int, reopened);
        Reader r;
        r.model->appear();
        for (int index : chosen)
            r.model->selectTab(index);
        QCOMPARE(r.prefs().get(prefkeys::lastReaderTab), stored);
        // The old model disappears before the rebuild, as a closing screen would, and the rebuilt
        // one reads the stored text when it appears.
        r.model->disappear();
        r.rebuild().appear();
        QCOMPARE(r.model->selectedTab(), ReaderTab(reopened));
    }

    void storedTabTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("tab");
        // Stored texts must match a tab name exactly, case included. "wiki", "Version log" and
        // unrecognised text all fall back to the manual.
        QTest::newRow("exact") << "Stress roulette" << int(ReaderTab::waiting);
        QTest::newRow("other case") << "wiki" << int(ReaderTab::manual);
        QTest::newRow("version log is never restored from text either") << "Version log" << int(ReaderTab::manual);
        QTest::newRow("garbage") << "\u00e9\u00e9" << int(ReaderTab::manual);
    }
    void storedTabTexts()
    {
        QFETCH(QString, stored);
        QFETCH(int, tab);
        Reader r;
        r.prefs().set(prefkeys::lastReaderTab, stored);
        r.model->appear();
        QCOMPARE(r.model->selectedTab(), ReaderTab(tab));
        // Reading a tab stores nothing new.
        QCOMPARE(r.prefs().get(prefkeys::lastReaderTab), stored);
    }

    void selectTabIgnoresOtherNumbers()
    {
        Reader r;
        QSignalSpy changed(r.model.get(), &DetailViewModel::selectedTabChanged);
        // Only indices 0 to 3 select a tab; out-of-range indices and the tab already shown emit no
        // change.
        r.model->selectTab(4);
        r.model->selectTab(-1);
        r.model->selectTab(0); // the one already shown
        QCOMPARE(changed.size(), 0);
        QCOMPARE(r.model->tabs().size(), 4);
        // A tab identifier is "detail-tab-" followed by the tab's name, space included.
        QCOMPARE(r.model->tabs()[2].toMap().value("identifier").toString(), QStringLiteral("detail-tab-version log"));
    }

    void versionLogRequestOnAppearance_data()
    {
        QTest::addColumn<bool>("openOnVersionLog");
        QTest::addColumn<bool>("request");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("instructionsOpen");
        // The version log opens when the service asks or when openOnVersionLog is set. It then
        // opens with the update card expanded and the history closed; otherwise the stored wiki
        // tab is used.
        QTest::newRow("no request") << false << false << int(ReaderTab::wiki) << false;
        QTest::newRow("service asks") << false << true << int(ReaderTab::versionLog) << true;
        QTest::newRow("opened on it") << true << false << int(ReaderTab::versionLog) << true;
    }
    void versionLogRequestOnAppearance()
    {
        QFETCH(bool, openOnVersionLog);
        QFETCH(bool, request);
        QFETCH(int, tab);
        QFETCH(bool, instructionsOpen);
        Reader r;
        r.prefs().set(prefkeys::lastReaderTab, QStringLiteral("Wiki"));
        r.model->setProperty("openOnVersionLog", openOnVersionLog);
        r.service().setNavigateToVersionLog(request);
        r.model->appear();
        QCOMPARE(r.model->selectedTab(), ReaderTab(tab));
        QCOMPARE(r.model->versionLogUpdateExpanded(), instructionsOpen);
        QVERIFY(!r.model->versionLogHistoryExpanded());
        // The request flag is consumed on appearance, and the stored tab stays "Wiki" because the
        // version log is never stored.
        QVERIFY(!r.service().navigateToVersionLog());
        QCOMPARE(r.prefs().get(prefkeys::lastReaderTab), QStringLiteral("Wiki"));
    }

    void versionLogRequestWhileShown()
    {
        Reader r;
        r.model->appear();
        r.model->selectTab(1);
        // An expanded history survives the request; only the update card is forced open.
        r.model->setVersionLogHistoryExpanded(true);
        r.service().setNavigateToVersionLog(true);
        QCOMPARE(r.model->selectedTab(), ReaderTab::versionLog);
        QVERIFY(r.model->versionLogUpdateExpanded());
        QVERIFY(r.model->versionLogHistoryExpanded());
        QVERIFY(!r.service().navigateToVersionLog());
        QCOMPARE(r.prefs().get(prefkeys::lastReaderTab), QStringLiteral("Wiki"));
        // The user closes the card; a second request opens it again.
        r.model->setVersionLogUpdateExpanded(false);
        r.model->selectTab(3);
        r.service().setNavigateToVersionLog(true);
        QCOMPARE(r.model->selectedTab(), ReaderTab::versionLog);
        QVERIFY(r.model->versionLogUpdateExpanded());
    }

    void versionLogRequestWaitsWhileNotShown()
    {
        Reader r;
        r.model->appear();
        r.model->disappear();
        // A reader off screen leaves the flag set, and the request is taken at the next appear.
        r.service().setNavigateToVersionLog(true);
        QCOMPARE(r.model->selectedTab(), ReaderTab::manual);
        QVERIFY(r.service().navigateToVersionLog());
        r.model->appear();
        QCOMPARE(r.model->selectedTab(), ReaderTab::versionLog);
        QVERIFY(!r.service().navigateToVersionLog());
    }

    void manualAddressIsStoredOnTheManualsHostOnly_data()
    {
        QTest::addColumn<QString>("visited");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reopened");
        const QString other = QStringLiteral("https://docs.example.org/viewer/web/viewer.html?file=vorn.pdf#page=3");
        // Any address on the manual's host is stored, but only one on the manual's viewer page is
        // reopened, such as another document with a page anchor. An address on another host stores
        // nothing.
        QTest::newRow("same viewer, other document") << other << other << other;
        QTest::newRow("same host, other path: stored, not reopened")
            << "https://docs.example.org/help.html" << "https://docs.example.org/help.html" << Manual;
        QTest::newRow("other host: not stored") << "https://www.example.com/viewer/web/viewer.html" << "" << Manual;
    }
    void manualAddressIsStoredOnTheManualsHostOnly()
    {
        QFETCH(QString, visited);
        QFETCH(QString, stored);
        QFETCH(QString, reopened);
        Reader r;
        r.model->appear();
        r.model->manualPage()->setCurrentURL(QUrl(visited));
        QCOMPARE(r.prefs().get(prefkeys::lastInstructionURL), stored);
        QCOMPARE(r.model->manualURL(), QUrl(reopened));
        // A rebuilt reader reads the same stored address, so the rule holds across reopening.
        QCOMPARE(r.rebuild().manualURL(), QUrl(reopened));
    }

    void manualURLFollowsTheStoredAddress()
    {
        Reader r;
        const QString other = Manual + QStringLiteral("#page=9");
        QSignalSpy changed(r.model.get(), &DetailViewModel::manualURLChanged);
        r.model->manualPage()->setCurrentURL(QUrl(other));
        // Each new stored address emits one change, and the manual URL reads that address.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(r.model->manualURL(), QUrl(other));
        // A page without an address stores nothing.
        r.model->manualPage()->setCurrentURL(QUrl());
        QCOMPARE(r.prefs().get(prefkeys::lastInstructionURL), other);
    }

    void unusableManualAddress()
    {
        Reader r;
        // An address that cannot form a valid URL, or an empty one, gives an empty manualURL.
        r.model->setManualAddress(QStringLiteral("https://docs example org/%%"));
        QVERIFY(r.model->manualURL().isEmpty());
        r.model->setManualAddress(QString());
        QVERIFY(r.model->manualURL().isEmpty());
    }

    void reduceMotionFollowsThePreference()
    {
        Reader r;
        QVERIFY(!r.model->reduceMotion());
        QSignalSpy changed(r.model.get(), &DetailViewModel::reduceMotionChanged);
        // The model follows later writes to the preference, not only the value it saw at
        // construction.
        r.prefs().set(prefkeys::reduceMotion, true);
        QVERIFY(r.model->reduceMotion());
        QCOMPARE(changed.size(), 1);
    }

    // The guide follows the recorder each time the reader comes on screen, connected or not.
    void wikiProfileOnAppearance_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("storedBefore");
        QTest::addColumn<QString>("after");
        // On appearance the guide follows the recorder, not the stored text, and overwrites it. No
        // recorder or a legacy Kalo gives "Kalo"; an EDA Vorn profile or the QOR7 stream transport
        // gives "EDA Vorn".
        QTest::newRow("no recorder, EDA Vorn guide stored")
            << int(DeviceTransport::unknown) << int(DeviceProfile::unknown) << "EDA Vorn" << "Kalo";
        QTest::newRow("EDA Vorn") << int(DeviceTransport::legacyQor) << int(DeviceProfile::edaVorn) << "Kalo"
                                  << "EDA Vorn";
        QTest::newRow("QOR7 Kalo") << int(DeviceTransport::qor7Stream) << int(DeviceProfile::kalo) << "Kalo"
                                   << "EDA Vorn";
        QTest::newRow("stored garbage") << int(DeviceTransport::legacyQor) << int(DeviceProfile::kalo) << "vorn"
                                        << "Kalo";
    }
    void wikiProfileOnAppearance()
    {
        QFETCH(int, transport);
        QFETCH(int, profile);
        QFETCH(QString, storedBefore);
        QFETCH(QString, after);
        Reader r;
        r.prefs().set(prefkeys::wikiProfile, storedBefore);
        r.service().setDeviceTransport(DeviceTransport(transport));
        r.service().setDeviceProfile(DeviceProfile(profile));
        // Transport and profile are set before the rebuilt reader appears, because the guide is
        // chosen at appearance.
        r.rebuild().appear();
        QCOMPARE(r.prefs().get(prefkeys::wikiProfile), after);
        QCOMPARE(r.model->wiki()->wikiProfileRaw(), after);
    }

    void wikiMismatchForAQor7Kalo()
    {
        Reader r;
        r.service().setDeviceTransport(DeviceTransport::qor7Stream);
        r.service().setDeviceProfile(DeviceProfile::kalo);
        r.service().setPeripheralStatus(ConnectionStatus::connected);
        // With a QOR7 Kalo connected, the guide follows the transport ("EDA Vorn") while the
        // connection text names the profile. That difference is what brings up the mismatch notice
        // and the switch button.
        r.model->appear();
        WikiModel &wiki = *r.model->wiki();
        QCOMPARE(wiki.wikiProfileRaw(), QStringLiteral("EDA Vorn"));
        QCOMPARE(wiki.connectionText(), QStringLiteral("Connected to: Kalo"));
        QVERIFY(wiki.showsMismatch());
        QCOMPARE(wiki.mismatchText(), QStringLiteral("Viewing EDA Vorn guide while Kalo device is active"));
        QCOMPARE(wiki.switchLabel(), QStringLiteral("Switch to Kalo"));
        // The texts follow the link.
        QSignalSpy texts(&wiki, &WikiModel::deviceTextsChanged);
        // Disconnecting emits deviceTextsChanged and removes the mismatch notice, which needs a
        // live connection.
        r.service().setPeripheralStatus(ConnectionStatus::disconnected);
        QVERIFY(!texts.isEmpty());
        QCOMPARE(wiki.connectionText(), QStringLiteral("Not connected"));
        QVERIFY(!wiki.showsMismatch());
    }

    void wikiOpenCards()
    {
        Reader r;
        WikiModel &wiki = *r.model->wiki();
        // A fresh wiki opens the first two cards; later manual opening and closing change only the
        // cards named.
        QCOMPARE(wiki.expandedSections(), QStringList({"preflight", "start-flow"}));
        wiki.setSectionExpanded(QStringLiteral("recovery"), true);
        wiki.setSectionExpanded(QStringLiteral("preflight"), false);
        QCOMPARE(wiki.expandedSections(), QStringList({"start-flow", "recovery"}));
        wiki.setWikiSearchQuery(QStringLiteral("profile"));
        // While a query is set, the open cards are those the query selects. "profile" opens three
        // cards, and "eda" matches nothing and opens none.
        QCOMPARE(wiki.expandedSections(), QStringList({"preflight", "start-flow", "recovery"}));
        wiki.setWikiSearchQuery(QStringLiteral("eda"));
        QVERIFY(!wiki.hasMatches());
        QVERIFY(wiki.expandedSections().isEmpty());
        // Clearing the query opens exactly the first two cards again.
        wiki.setWikiSearchQuery(QStringLiteral(" \n"));
        QCOMPARE(wiki.expandedSections(), QStringList({"preflight", "start-flow"}));
        // The Kalo guide has seven sections.
        QCOMPARE(wiki.sections().size(), 7);
    }

    void wikiSwitchReopensTheFirstTwoCards()
    {
        Reader r;
        WikiModel &wiki = *r.model->wiki();
        // Under the Kalo guide, "Use" opens three cards.
        wiki.setWikiSearchQuery(QStringLiteral("Use"));
        QCOMPARE(wiki.expandedSections(), QStringList({"during-recording", "kalo-ops", "operator-tips"}));
        // Toggling stores the other guide and recomputes the open cards under the same query:
        // kalo-ops and operator-tips close and eda-ops opens.
        wiki.toggleWikiProfile();
        QCOMPARE(r.prefs().get(prefkeys::wikiProfile), QStringLiteral("EDA Vorn"));
        QCOMPARE(wiki.expandedSections(), QStringList({"during-recording", "eda-ops"}));
        // Writing the same guide again is no change: the cards stay.
        wiki.setSectionExpanded(QStringLiteral("operator-tips"), true);
        wiki.setWikiProfileRaw(QStringLiteral("EDA Vorn"));
        QCOMPARE(wiki.expandedSections(), QStringList({"during-recording", "eda-ops", "operator-tips"}));
        // A stored text that names no guide reads as Kalo and switches to Kalo.
        r.prefs().set(prefkeys::wikiProfile, QStringLiteral("Vorn"));
        QCOMPARE(wiki.switchLabel(), QStringLiteral("Switch to Kalo"));
        // The card list follows the guide as read: section 1 is the Kalo operations card.
        QCOMPARE(wiki.sections()[1].toMap().value("id").toString(), QStringLiteral("kalo-ops"));
        // The toggle writes a recognised guide name in place of the unrecognised stored text.
        wiki.toggleWikiProfile();
        QCOMPARE(r.prefs().get(prefkeys::wikiProfile), QStringLiteral("Kalo"));
    }

    void webViewEventsWriteInOrder()
    {
        ManualScheduler scheduler;
        WebPageState page;
        WebViewController controller;
        controller.setScheduler(&scheduler);
        controller.setPageState(&page);
        QStringList writes;
        // Each page-state signal appends its new value, so the list shows which fields were
        // written and in what order.
        connect(&page, &WebPageState::isLoadingChanged, [&] { writes << QStringLiteral("loading=%1").arg(page.isLoading()); });
        connect(&page, &WebPageState::canGoBackChanged, [&] { writes << QStringLiteral("back=%1").arg(page.canGoBack()); });
        connect(&page, &WebPageState::canGoForwardChanged, [&] { writes << QStringLiteral("forward=%1").arg(page.canGoForward()); });
        connect(&page, &WebPageState::currentURLChanged, [&] { writes << "url=" + page.currentURL().toString(); });

        const QUrl first(QStringLiteral("https://a.example/1"));
        // The first call writes loading, back, forward and URL in that order, the same order as
        // its arguments.
        controller.loadingChanged(true, true, true, first);
        QCOMPARE(writes, QStringList({"loading=1", "back=1", "forward=1", "url=https://a.example/1"}));
        writes.clear();
        // committed updates only the history flags. Loading stays on, and the URL is not written
        // again because it has not changed.
        controller.committed(false, false, first);
        QVERIFY(page.isLoading());
        QCOMPARE(writes, QStringList({"back=0", "forward=0"}));
        writes.clear();
        // Only changed values are written: forward stays false and is skipped, and an empty URL is
        // written as "url=". Loading off also disarms the time-out.
        controller.loadingChanged(false, true, false, QUrl());
        QCOMPARE(writes, QStringList({"loading=0", "back=1", "url="}));
        QVERIFY(!controller.timeoutArmed());
    }

    void webViewStopsALoadAfterSixtySeconds()
    {
        ManualScheduler scheduler;
        WebPageState page;
        WebViewController controller;
        controller.setScheduler(&scheduler);
        controller.setPageState(&page);
        QSignalSpy stop(&controller, &WebViewController::stopRequested);
        // Starting a load arms a 60 s time-out on the manual clock.
        controller.loadingChanged(true, false, false, QUrl());
        scheduler.advance(59.9);
        QCOMPARE(stop.size(), 0);
        // A new navigation starts the time-out again.
        controller.loadingChanged(true, false, false, QUrl());
        scheduler.advance(59.9);
        QCOMPARE(stop.size(), 0);
        // At 59.9 + 0.2 = 60.1 s after the second start, the stop request fires once and the
        // time-out disarms.
        scheduler.advance(0.2);
        QCOMPARE(stop.size(), 1);
        QVERIFY(!controller.timeoutArmed());
        // A finished load leaves nothing behind.
        controller.loadingChanged(true, false, false, QUrl());
        // A load that ends before the time-out cancels it, so 120 s later there is still only the
        // one earlier stop.
        controller.loadingChanged(false, false, false, QUrl());
        scheduler.advance(120);
        QCOMPARE(stop.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReaderModels)
#include "tst_readermodels.moc"
