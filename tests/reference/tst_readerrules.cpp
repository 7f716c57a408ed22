/*
 * Table-driven Qt tests pin down the reader's rules. They cover how reader tabs map to stored text
 * and view identifiers, which stored manual address survives, and when the web view reloads,
 * returns to the manual or may navigate. They also cover how the built-in wiki guide is filtered,
 * picked per profile and labelled for a connected device. Each _data slot builds rows that Qt Test
 * feeds one at a time to the slot of the same name, which fetches the columns and compares them
 * with the rule's answer. Only the return test keeps state, replaying a list of navigations into
 * one WebViewController before asking; every other test calls a rule once with fixed inputs.
 */
#include "ReaderRules.h"
#include "WebViewController.h"
#include "WikiContent.h"

#include <QtTest>

using namespace qv;

namespace {
// The configured manual address that every manual, reload and return rule is checked against; its
// host docs.example.org and its path /viewer/web/viewer.html decide which stored addresses count
// as the manual in manualURL_data.
const QUrl Manual(QStringLiteral("https://docs.example.org/viewer/web/viewer.html?file=kalo.pdf"));

// Keeps section ids in order, so a comparison also checks that filtering keeps the built-in order
// of the sections.
QStringList ids(const QList<WikiSection> &sections)
{
    QStringList out;
    for (const WikiSection &section : sections)
        out << section.id;
    return out;
}

// "id:count" per section, to compare which items a search kept.
QStringList idsWithCounts(const QList<WikiSection> &sections)
{
    QStringList out;
    // For the Kalo guide and the query "profile", a kept preflight section with one matching item
    // comes out as "preflight:1".
    for (const WikiSection &section : sections)
        out << QStringLiteral("%1:%2").arg(section.id).arg(section.items.size());
    return out;
}
} // namespace

class TestReaderRules : public QObject
{
    Q_OBJECT
private slots:
    void tabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("identifier");
        // In every row the identifier is the raw text lower-cased after "detail-tab-", with blanks
        // kept, so "Version Log" gives "detail-tab-version log".
        QTest::newRow("manual") << int(ReaderTab::manual) << "Manual" << "detail-tab-manual";
        QTest::newRow("wiki") << int(ReaderTab::wiki) << "Wiki" << "detail-tab-wiki";
        QTest::newRow("version log keeps its blank") << int(ReaderTab::versionLog) << "Version Log"
                                                     << "detail-tab-version log";
        QTest::newRow("waiting keeps its blank") << int(ReaderTab::waiting) << "Stress roulette"
                                                 << "detail-tab-stress roulette";
    }
    void tabs()
    {
        QFETCH(int, tab);
        QFETCH(QString, raw);
        QFETCH(QString, identifier);
        QCOMPARE(rawValue(ReaderTab(tab)), raw);
        QCOMPARE(readerTabIdentifier(ReaderTab(tab)), identifier);
        // Parsing the raw text must give back the same tab, so no two tabs may share a raw value.
        QCOMPARE(readerTabFromRawValue(raw), std::optional<ReaderTab>(ReaderTab(tab)));
    }

    void storedTabTexts_data()
    {
        QTest::addColumn<QString>("stored");
        // Each row differs from a raw value only by case, a trailing blank or the identifier
        // prefix, or is empty, and none of them may parse: matching is exact.
        QTest::newRow("lower case") << "wiki";
        QTest::newRow("upper case") << "VERSION LOG";
        QTest::newRow("trailing blank") << "Manual ";
        QTest::newRow("identifier") << "detail-tab-wiki";
        QTest::newRow("empty") << "";
    }
    void storedTabTexts()
    {
        QFETCH(QString, stored);
        QVERIFY(!readerTabFromRawValue(stored));
    }

    void manualURL_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // A stored address is kept only when it parses and has the manual's host and exactly its
        // path; query and fragment may differ, as the vorn.pdf#page=4 row shows. Every other row
        // falls back to Manual.
        const QString manual = Manual.toString();
        QTest::newRow("nothing stored") << "" << manual;
        QTest::newRow("does not parse") << "https://docs.example.org/vi ewer/%zz" << manual;
        QTest::newRow("blanks only") << "   " << manual;
        QTest::newRow("other query kept as stored")
            << "https://docs.example.org/viewer/web/viewer.html?file=vorn.pdf#page=4"
            << "https://docs.example.org/viewer/web/viewer.html?file=vorn.pdf#page=4";
        QTest::newRow("no query") << "https://docs.example.org/viewer/web/viewer.html"
                                  << "https://docs.example.org/viewer/web/viewer.html";
        // QUrl lower-cases the host when it parses, which is why the expected text shows the host
        // in lower case.
        QTest::newRow("host in capitals is the same host")
            << "https://DOCS.example.org/viewer/web/viewer.html?file=a.pdf"
            << "https://docs.example.org/viewer/web/viewer.html?file=a.pdf";
        QTest::newRow("other host") << "https://evil.example.net/viewer/web/viewer.html?file=kalo.pdf" << manual;
        QTest::newRow("other path") << "https://docs.example.org/viewer/other.html?file=kalo.pdf" << manual;
        // Unlike the host, the path is compared with case, so /Viewer does not match /viewer.
        QTest::newRow("path differs in case") << "https://docs.example.org/Viewer/web/viewer.html" << manual;
        // This row and the next have no host, so they never match the host of Manual.
        QTest::newRow("no host") << "/viewer/web/viewer.html" << manual;
        QTest::newRow("file scheme, no host") << "file:///viewer/web/viewer.html" << manual;
    }
    void manualURL()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(reader::manualURL(stored, Manual).toString(), expected);
    }

    void manualURLWithoutHosts()
    {
        // Two absent hosts are the same host; then the path decides.
        const QUrl local(QStringLiteral("file:///usr/share/doc/manual.html"));
        // Both are file URLs without a host and share the path, so the stored one is kept along
        // with its #p2 fragment.
        QCOMPARE(reader::manualURL(QStringLiteral("file:///usr/share/doc/manual.html#p2"), local).toString(),
                 QStringLiteral("file:///usr/share/doc/manual.html#p2"));
        // Same path, but with a host where the manual has none, so the configured local address
        // comes back instead.
        QCOMPARE(reader::manualURL(QStringLiteral("https://docs.example.org/usr/share/doc/manual.html"), local), local);
        // No manual address configured: nothing stored is shown either.
        QVERIFY(reader::manualURL(Manual.toString(), QUrl()).isEmpty());
    }

    void storesManualAddress_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("stored");
        // Only the host is checked: any page on the manual's host is worth storing, while no
        // address, or a host-less one such as about:blank, is not.
        QTest::newRow("the manual") << Manual.toString() << true;
        QTest::newRow("manual host, other path") << "https://docs.example.org/help/index.html" << true;
        QTest::newRow("other host") << "https://www.example.com/viewer/web/viewer.html" << false;
        QTest::newRow("none") << "" << false;
        QTest::newRow("no host") << "about:blank" << false;
    }
    void storesManualAddress()
    {
        QFETCH(QString, current);
        QFETCH(bool, stored);
        QCOMPARE(reader::storesManualAddress(QUrl(current), Manual), stored);
    }

    void reloadDecision_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("reload");
        // A reload is skipped only when the current address equals the manual exactly; an empty
        // view, another path, an added fragment or the http scheme each force one.
        QTest::newRow("shows nothing") << "" << true;
        QTest::newRow("same address") << Manual.toString() << false;
        QTest::newRow("followed a link") << "https://docs.example.org/help/index.html" << true;
        QTest::newRow("other fragment") << Manual.toString() + "#page=2" << true;
        QTest::newRow("redirected to http") << "http://docs.example.org/viewer/web/viewer.html?file=kalo.pdf" << true;
    }
    void reloadDecision()
    {
        QFETCH(QString, current);
        QFETCH(bool, reload);
        QCOMPARE(WebViewController::needsReload(QUrl(current), Manual), reload);
    }

    // The navigations the main frame set out on, in order ("=>" marks a server's redirect), and the
    // address shown after them: is the manual loaded again?
    void returnsAfterNavigation_data()
    {
        QTest::addColumn<QStringList>("navigations");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("returns");
        const QString manual = Manual.toString();
        const QString elsewhere = QStringLiteral("https://www.example.com/page.html");
        QTest::newRow("the manual shown") << QStringList{manual} << manual << false;
        QTest::newRow("link to another host") << QStringList{manual, elsewhere} << elsewhere << true;
        // Redirects that follow a link belong to that link, so the view still left the manual
        // through a link and the manual is loaded again, even after two hops.
        QTest::newRow("link redirected to another host")
            << QStringList{manual, QStringLiteral("https://docs.example.org/go"), "=>" + elsewhere} << elsewhere << true;
        QTest::newRow("link redirected twice")
            << QStringList{manual, QStringLiteral("https://docs.example.org/go"), QStringLiteral("=>https://a.example.com/"),
                           "=>" + elsewhere}
            << elsewhere << true;
        // Loading the manual again would be redirected again, for ever.
        QTest::newRow("the manual redirected") << QStringList{manual, "=>" + elsewhere} << elsewhere << false;
        QTest::newRow("a link after the manual's redirect")
            << QStringList{manual, "=>" + elsewhere, QStringLiteral("https://www.example.com/other.html")}
            << QStringLiteral("https://www.example.com/other.html") << true;
        // Ending on the manual leaves nothing to return from, whatever led there.
        QTest::newRow("redirected link back to the manual") << QStringList{elsewhere, "=>" + manual} << manual << false;
        // The manual's own load ending elsewhere with no redirect reported (the engine may report
        // a redirect as a navigation of its own): loading it again would end there again.
        QTest::newRow("the manual ended elsewhere unreported") << QStringList{manual} << elsewhere << false;
        // A second start for the manual is handled like the manual's own redirect, so the view
        // does not return.
        QTest::newRow("the manual's redirect reported as a navigation")
            << QStringList{manual, manual} << elsewhere << false;
        // After the view went back once, the return's own end stays.
        QTest::newRow("the return itself redirected")
            << QStringList{manual, QStringLiteral("https://docs.example.org/go"), "=>" + elsewhere, manual,
                           "=>" + QStringLiteral("https://mirror.example.net/manual.html")}
            << QStringLiteral("https://mirror.example.net/manual.html") << false;
        // With no navigations and nothing shown, the manual has to be loaded.
        QTest::newRow("nothing shown") << QStringList{} << QString() << true;
    }
    void returnsAfterNavigation()
    {
        QFETCH(QStringList, navigations);
        QFETCH(QString, shown);
        QFETCH(bool, returns);
        WebViewController controller;
        for (const QString &step : navigations) {
            // A step marked "=>" is passed without its marker and flagged as a redirect, so the
            // controller sees the steps in the order listed.
            const bool redirect = step.startsWith(QLatin1String("=>"));
            controller.navigationStarted(QUrl(redirect ? step.mid(2) : step), redirect);
        }
        QCOMPARE(controller.returnsTo(QUrl(shown), Manual), returns);
    }

    void navigationSafety_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        // Only the https address with a host and the http loopback address expect true; other
        // schemes, a host-less https address, a relative path and an empty address are all
        // refused.
        QTest::newRow("https") << "https://docs.example.org/a" << true;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/page.html" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("custom scheme") << "qorview-updater://install" << false;
        QTest::newRow("ftp") << "ftp://files.example.org/fw.bin" << false;
        QTest::newRow("https without host") << "https:///path" << false;
        QTest::newRow("relative") << "/firmware/fw.bin" << false;
        QTest::newRow("empty") << "" << false;
    }
    void navigationSafety()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(WebViewController::allowsNavigation(QUrl(address)), allowed);
    }

    void wikiSectionsPerProfile()
    {
        const auto &all = wiki::builtInSections();
        // Eight built-in sections. Each profile sees seven: the six shared ones, in their places,
        // plus its own operation notes, kalo-ops or eda-ops.
        QCOMPARE(all.size(), 8);
        QCOMPARE(ids(wiki::filteredSections(all, WikiProfile::kalo, QString())),
                 QStringList({"preflight", "start-flow", "during-recording", "kalo-ops", "stop-flow", "recovery",
                              "operator-tips"}));
        QCOMPARE(ids(wiki::filteredSections(all, WikiProfile::edaVorn, QString())),
                 QStringList({"preflight", "start-flow", "during-recording", "eda-ops", "stop-flow", "recovery",
                              "operator-tips"}));
        QCOMPARE(all[4].title, QStringLiteral("EDA Vorn Operation Notes"));
        QCOMPARE(all[4].icon, QStringLiteral("sensor.tag.radiowaves.forward"));
        QCOMPARE(all[4].items.size(), 4);
        QCOMPARE(all[6].items.last(), QStringLiteral("After profile switch, verify active profile chip before continuing."));
    }

    void wikiFilter_data()
    {
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("open");
        const int kalo = int(WikiProfile::kalo);
        const int vorn = int(WikiProfile::edaVorn);
        const QStringList allKalo{"preflight:3", "start-flow:3", "during-recording:3", "kalo-ops:3", "stop-flow:2",
                                  "recovery:3", "operator-tips:2"};
        // The query is trimmed of blanks, tabs and line breaks first. Left empty, it filters
        // nothing and opens only preflight and start-flow.
        QTest::newRow("blanks and line breaks filter nothing")
            << kalo << " \n\t \r\n" << allKalo << QStringList{"preflight", "start-flow"};
        // The padded "stop" still matches, and stop-flow keeps both of its items.
        QTest::newRow("stop with blanks: title match keeps both items")
            << kalo << "  stop \n" << QStringList{"stop-flow:2"} << QStringList{"stop-flow"};
        // Only matching items stay otherwise: "profile" keeps one item of preflight, two of
        // start-flow and one of recovery, and every kept section is opened.
        QTest::newRow("profile") << kalo << "profile"
                                 << QStringList{"preflight:1", "start-flow:2", "recovery:1"}
                                 << QStringList{"preflight", "start-flow", "recovery"};
        // Matching ignores case.
        QTest::newRow("START in capitals")
            << kalo << "START" << QStringList{"preflight:2", "start-flow:3", "kalo-ops:1", "recovery:1"}
            << QStringList{"preflight", "start-flow", "kalo-ops", "recovery"};
        // The EDA Vorn notes are not part of the Kalo guide, so "eda" finds nothing there.
        QTest::newRow("eda with the Kalo guide") << kalo << "eda" << QStringList{} << QStringList{};
        QTest::newRow("eda with the EDA Vorn guide")
            << vorn << "eda" << QStringList{"eda-ops:4"} << QStringList{"eda-ops"};
        // Neither ids nor icon names ever match a query.
        QTest::newRow("ids are not searched") << kalo << "kalo-ops" << QStringList{} << QStringList{};
        QTest::newRow("icons are not searched") << kalo << "shield" << QStringList{} << QStringList{};
    }
    void wikiFilter()
    {
        QFETCH(int, profile);
        QFETCH(QString, query);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, open);
        const auto filtered = wiki::filteredSections(wiki::builtInSections(), WikiProfile(profile), query);
        QCOMPARE(idsWithCounts(filtered), kept);
        QCOMPARE(wiki::openCardsAfterQuery(filtered, query), open);
    }

    void wikiKeptItemsKeepTheirOrder()
    {
        const auto filtered = wiki::filteredSections(wiki::builtInSections(), WikiProfile::kalo, QStringLiteral("START"));
        // Kept items stay in their built-in order. Index 2 is kalo-ops, the third of the four
        // sections the START row keeps, and its single item matches through "restarting".
        QCOMPARE(filtered[0].items,
                 QStringList({"Verify battery, storage, and connection quality before session start.",
                              "Check electrode fit and cable placement before pressing Start."}));
        QCOMPARE(filtered[2].items, QStringList({"After reconnect, verify metadata/session values before restarting."}));
    }

    void wikiProfiles_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("toggled");
        QTest::addColumn<QString>("label");
        // Only the exact texts "Kalo" and "EDA Vorn" are read as themselves. Any other text shows
        // the Kalo guide, yet toggles to "Kalo" with the label "Switch to Kalo" rather than to EDA
        // Vorn.
        QTest::newRow("Kalo") << "Kalo" << int(WikiProfile::kalo) << "EDA Vorn" << "Switch to Eda Vorn";
        QTest::newRow("EDA Vorn") << "EDA Vorn" << int(WikiProfile::edaVorn) << "Kalo" << "Switch to Kalo";
        QTest::newRow("unknown text reads as Kalo") << "Vorn" << int(WikiProfile::kalo) << "Kalo" << "Switch to Kalo";
        QTest::newRow("other case") << "eda vorn" << int(WikiProfile::kalo) << "Kalo" << "Switch to Kalo";
        QTest::newRow("empty") << "" << int(WikiProfile::kalo) << "Kalo" << "Switch to Kalo";
    }
    void wikiProfiles()
    {
        QFETCH(QString, stored);
        QFETCH(int, shown);
        QFETCH(QString, toggled);
        QFETCH(QString, label);
        QCOMPARE(wiki::shownProfile(stored), WikiProfile(shown));
        QCOMPARE(wiki::toggledProfileRaw(stored), toggled);
        QCOMPARE(wiki::switchLabel(stored), label);
    }

    void wikiDeviceTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("shownRaw");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("mismatch");
        const int connected = int(ConnectionStatus::connected);
        // Disconnected and connecting both read as "Not connected" with no mismatch text, whatever
        // the device profile.
        QTest::newRow("not connected") << int(ConnectionStatus::disconnected) << int(DeviceProfile::edaVorn)
                                       << "Kalo" << "Not connected" << "";
        QTest::newRow("connecting") << int(ConnectionStatus::connecting) << int(DeviceProfile::kalo) << "EDA Vorn"
                                    << "Not connected" << "";
        QTest::newRow("Kalo on the Kalo guide")
            << connected << int(DeviceProfile::kalo) << "Kalo" << "Connected to: Kalo" << "";
        QTest::newRow("EDA Vorn on the Kalo guide")
            << connected << int(DeviceProfile::edaVorn) << "Kalo" << "Connected to: EDA Vorn"
            << "Viewing Kalo guide while EDA Vorn device is active";
        // A connected device of unknown profile counts as Kalo, so viewing the EDA Vorn guide
        // reports a mismatch.
        QTest::newRow("unknown recorder counts as Kalo")
            << connected << int(DeviceProfile::unknown) << "EDA Vorn" << "Connected to: Kalo"
            << "Viewing EDA Vorn guide while Kalo device is active";
    }
    void wikiDeviceTexts()
    {
        QFETCH(int, status);
        QFETCH(int, profile);
        QFETCH(QString, shownRaw);
        QFETCH(QString, connection);
        QFETCH(QString, mismatch);
        // activeProfile folds status and device profile into one value, which feeds both texts;
        // the shown guide comes from the stored raw text, as in wikiProfiles.
        const auto active = wiki::activeProfile(ConnectionStatus(status), DeviceProfile(profile));
        QCOMPARE(wiki::connectionText(active), connection);
        QCOMPARE(wiki::mismatchText(wiki::shownProfile(shownRaw), active), mismatch);
    }

    void wikiProfileOnAppearance_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("raw");
        // The guide picked when a device appears: the QOR7 stream transport gives EDA Vorn even
        // for a Kalo or unknown profile, the legacy transport follows the profile, and nothing
        // known gives Kalo.
        QTest::newRow("nothing known") << int(DeviceTransport::unknown) << int(DeviceProfile::unknown) << "Kalo";
        QTest::newRow("legacy Kalo") << int(DeviceTransport::legacyQor) << int(DeviceProfile::kalo) << "Kalo";
        QTest::newRow("legacy EDA Vorn") << int(DeviceTransport::legacyQor) << int(DeviceProfile::edaVorn)
                                         << "EDA Vorn";
        QTest::newRow("QOR7 Kalo reads as EDA Vorn") << int(DeviceTransport::qor7Stream) << int(DeviceProfile::kalo)
                                                     << "EDA Vorn";
        QTest::newRow("QOR7 unknown") << int(DeviceTransport::qor7Stream) << int(DeviceProfile::unknown) << "EDA Vorn";
    }
    void wikiProfileOnAppearance()
    {
        QFETCH(int, transport);
        QFETCH(int, profile);
        QFETCH(QString, raw);
        QCOMPARE(wiki::profileRawOnAppearance(DeviceTransport(transport), DeviceProfile(profile)), raw);
    }
};

// QTEST_GUILESS_MAIN runs these tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestReaderRules)
#include "tst_readerrules.moc"
