/*
 * Qt test cases cover version-text ordering, the firmware-newer check, reading the bundle version
 * from a property-list manifest, parsing a firmware version file, building an app install link and
 * the web-link check and opener. Each test slot has a matching _data slot that builds named rows
 * of inputs and expected results. The test slot fetches one row at a time and compares the real
 * result with it. The two helpers in the anonymous namespace build manifest bodies, so each row
 * changes only the part it tests.
 */
#include "UpdateVersions.h"
#include "WebLink.h"

#include <QtTest>

using namespace qv;
using namespace qv::updates;

namespace {
// Places itemsValue as the value of the items key inside a top-level plist dictionary. Callers
// pass an array for a well-formed manifest, or another element to test a wrongly shaped items
// value.
QByteArray manifest(const QByteArray &itemsValue)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>\n"
           "  <key>items</key>\n" + itemsValue + "\n"
           "</dict></plist>\n";
}
// Builds one item dictionary with an assets array and a metadata dictionary holding the given key
// and value entries, so rows differ only in what metadata holds.
QByteArray item(const QByteArray &metadataEntries)
{
    return "<dict><key>assets</key><array><dict><key>kind</key><string>software-package</string></dict></array>"
           "<key>metadata</key><dict>" + metadataEntries + "</dict></dict>";
}
} // namespace

// QTEST_GUILESS_MAIN below runs these private slots as tests, and it feeds each one the rows from
// its _data companion.
class TestUpdateVersions : public QObject
{
    Q_OBJECT
private slots:
    void comparison_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("1.10 after 1.9") << "1.10" << "1.9" << 1;
        QTest::newRow("2.0 after 1.99") << "2.0" << "1.99" << 1;
        // A trailing zero group still counts, so 1.2.0 ranks above 1.2. In contrast, 1.00 equals
        // 1.0, because there each group is read as a number.
        QTest::newRow("1.2.0 after 1.2") << "1.2.0" << "1.2" << 1;
        QTest::newRow("equal") << "1.4.2" << "1.4.2" << 0;
        // Digit runs are compared by value, so 01 and 1 are equal.
        QTest::newRow("leading zeros count for nothing") << "1.01" << "1.1" << 0;
        QTest::newRow("zero run") << "1.00" << "1.0" << 0;
        QTest::newRow("lower") << "1.3" << "1.4" << -1;
        // Thirty digits are more than a 64-bit integer can hold, so these rows expect an ordering
        // that still works past integer range. The longer run ranks higher when both runs lack
        // leading zeros.
        QTest::newRow("30-digit runs") << "1.123456789012345678901234567891" << "1.123456789012345678901234567890" << 1;
        QTest::newRow("longer run is larger") << "100000000000000000000000000000" << "99999999999999999999999999999" << 1;
        QTest::newRow("against zero") << "0.1" << "0" << 1;
        // Letters are ordered by character code, and a letter ranks above a digit at the same
        // place.
        QTest::newRow("letters by code") << "1.2b" << "1.2a" << 1;
        QTest::newRow("digit against letter") << "1.a" << "1.1" << 1;
        QTest::newRow("no digits") << "beta" << "alpha" << 1;
        // Empty text ranks below any non-empty version, and two empty texts are equal.
        QTest::newRow("empty first") << "" << "1" << -1;
        QTest::newRow("both empty") << "" << "" << 0;
    }
    // Each row is checked in both directions. Swapping the arguments must negate the result, which
    // must be exactly -1, 0 or 1, and isOrderedAfter must be true only when the order is positive.
    void comparison()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(compareVersionText(a, b), order);
        QCOMPARE(compareVersionText(b, a), -order);
        QCOMPARE(isOrderedAfter(a, b), order > 0);
    }

    void newerFirmware_data()
    {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("newer");
        QTest::newRow("1.10 against 1.9") << "1.10" << "1.9" << true;
        // Only the first number.number group is compared. The trailing .3 and .1 are ignored, so
        // 1.10 against 1.10 is not newer.
        QTest::newRow("only the first group counts") << "1.10.3" << "1.10.1" << false;
        // The device revision may have words around it, and its 1.9 group is still found.
        QTest::newRow("revision with words around") << "1.11" << "QOR7 fw 1.9 (release)" << true;
        QTest::newRow("equal") << "1.10" << "1.10" << false;
        QTest::newRow("older") << "1.9" << "1.10" << false;
        // When either side has no number.number group, as with a bare word or a plain 2, the
        // result is false, never true.
        QTest::newRow("bare word revision") << "1.10" << "firmware" << false;
        QTest::newRow("bare word version") << "latest" << "1.9" << false;
        QTest::newRow("number without point") << "2" << "1.9" << false;
        QTest::newRow("long runs") << "1.123456789012345678901234567891" << "1.123456789012345678901234567890" << true;
    }
    void newerFirmware()
    {
        QFETCH(QString, latest);
        QFETCH(QString, device);
        QFETCH(bool, newer);
        QCOMPARE(isNewerFirmware(latest, device), newer);
    }

    void manifestVersion_data()
    {
        // A null expected version means no value at all, which differs from the empty string in
        // the empty version text row.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("version"); // null: nothing read
        QTest::newRow("manifest") << manifest("<array>" + item("<key>bundle-identifier</key><string>org.example.qor</string>"
                                                               "<key>bundle-version</key><string>1.10</string>") + "</array>")
                                  << "1.10";
        // XML entities in the string text are decoded, so 2&amp;3 reads as 2&3.
        QTest::newRow("entity in text") << manifest("<array>" + item("<key>bundle-version</key><string>2&amp;3</string>") + "</array>")
                                        << "2&3";
        QTest::newRow("empty version text") << manifest("<array>" + item("<key>bundle-version</key><string/>") + "</array>")
                                            << "";
        // The version comes from the first item, even when a later item holds another version.
        QTest::newRow("only the first item") << manifest("<array>" + item("<key>bundle-version</key><string>1.1</string>")
                                                         + item("<key>bundle-version</key><string>9.9</string>") + "</array>")
                                             << "1.1";
        QTest::newRow("not a property list") << QByteArray("bundle-version: 2.0") << QString();
        QTest::newRow("html error page") << QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>") << QString();
        QTest::newRow("empty body") << QByteArray() << QString();
        // Keeping 300 bytes cuts the body before the document closes, so malformed XML gives no
        // value and not part of one.
        QTest::newRow("truncated xml") << manifest("<array>" + item("<key>bundle-version</key><string>2.0</string>") + "</array>").left(300)
                                       << QString();
        // Anything after the root element makes the whole body unreadable.
        QTest::newRow("content after the root") << manifest("<array>" + item("<key>bundle-version</key><string>2.0</string>") + "</array>") + "<plist/>"
                                                << QString();
        QTest::newRow("items empty") << manifest("<array/>") << QString();
        QTest::newRow("items not a list") << manifest(item("<key>bundle-version</key><string>2.0</string>")) << QString();
        // A single item that is not a dictionary makes the read fail, even though the first item
        // is well formed.
        QTest::newRow("an item not a dictionary") << manifest("<array>" + item("<key>bundle-version</key><string>2.0</string>") + "<string>x</string></array>")
                                                  << QString();
        QTest::newRow("no metadata") << manifest("<array><dict><key>assets</key><array/></dict></array>") << QString();
        QTest::newRow("metadata not a dictionary") << manifest("<array><dict><key>metadata</key><string>2.0</string></dict></array>")
                                                   << QString();
        QTest::newRow("no bundle-version") << manifest("<array>" + item("<key>title</key><string>QorView</string>") + "</array>")
                                           << QString();
        // The version must be a string element. An integer, an unknown element or a key with no
        // value gives nothing.
        QTest::newRow("bundle-version a number") << manifest("<array>" + item("<key>bundle-version</key><integer>2</integer>") + "</array>")
                                                 << QString();
        QTest::newRow("unknown element") << manifest("<array>" + item("<key>bundle-version</key><version>2</version>") + "</array>")
                                         << QString();
        QTest::newRow("key without value") << manifest("<array>" + item("<key>bundle-version</key>") + "</array>") << QString();
        QTest::newRow("top level a list") << QByteArray("<plist><array><string>2.0</string></array></plist>") << QString();
        // Ten thousand unclosed nested arrays test that very deep nesting ends in no value.
        QByteArray deep = "<plist>";
        for (int i = 0; i < 10000; ++i)
            deep += "<array>";
        QTest::newRow("deep nesting") << deep << QString();
    }
    void manifestVersion()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, version);
        const std::optional<QString> read = manifestBundleVersion(body);
        // The presence of a value must match whether the row expects one. The text is compared
        // only when both sides hold a value.
        QCOMPARE(read.has_value(), !version.isNull());
        if (read)
            QCOMPARE(*read, version);
    }

    void versionFile_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("link");
        QTest::newRow("plain") << QByteArray("latest firmware version: 1.11\nlink: https://fw.example.org/v1.11/qor7.bin\n")
                               << true << "1.11" << "https://fw.example.org/v1.11/qor7.bin";
        QTest::newRow("crlf") << QByteArray("Latest firmware version: 1.11\r\nLink: https://fw.example.org/a.bin\r\n")
                              << true << "1.11" << "https://fw.example.org/a.bin";
        // Labels match whatever their case. The value is trimmed of blanks and tabs, but its case
        // and inner spaces are kept.
        QTest::newRow("labels in capitals, value kept as written")
            << QByteArray("LATEST FIRMWARE VERSION:  V1.11 Beta \nLINK:\thttps://fw.example.org/B.bin") << true << "V1.11 Beta"
            << "https://fw.example.org/B.bin";
        // Only the first colon splits the label from the value, so the colons in the port and the
        // path stay in the link.
        QTest::newRow("link with its own colons") << QByteArray("latest firmware version: 1.11\nlink: https://fw.example.org:8443/a:b.bin")
                                                  << true << "1.11" << "https://fw.example.org:8443/a:b.bin";
        // When a label repeats, its first line counts.
        QTest::newRow("first line of a label counts") << QByteArray("latest firmware version: 1.11\nlatest firmware version: 9.9\nlink: a\nlink: b")
                                                      << true << "1.11" << "a";
        // A line matches only if it starts with a known label. Here the leading space and the
        // shorter version label are skipped, and a missing link gives an empty string.
        QTest::newRow("other lines ignored") << QByteArray("# notes\nversion: 7.0\n latest firmware version: 8.0\nlatest firmware version: 1.2")
                                             << true << "1.2" << "";
        // A lone carriage return and the Unicode line separator both end a line, so the link is
        // just x.
        QTest::newRow("old mac and unicode breaks") << QByteArray("latest firmware version: 1.3\rlink: x\xe2\x80\xa8rest") << true << "1.3" << "x";
        QTest::newRow("empty version") << QByteArray("latest firmware version:\nlink: https://fw.example.org/a.bin") << true << ""
                                       << "https://fw.example.org/a.bin";
        // Missing labels still give a readable file, with empty fields.
        QTest::newRow("no version line") << QByteArray("link: https://fw.example.org/a.bin") << true << "" << "https://fw.example.org/a.bin";
        QTest::newRow("empty body") << QByteArray() << true << "" << "";
        // Bytes that are not valid UTF-8, or a sequence cut off at the end, make the whole file
        // unreadable, so no fields are returned.
        QTest::newRow("invalid utf-8") << QByteArray("latest firmware version: 1.11\xff\nlink: a") << false << "" << "";
        QTest::newRow("truncated utf-8") << QByteArray("latest firmware version: 1.11\xc3") << false << "" << "";
    }
    void versionFile()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, readable);
        QFETCH(QString, version);
        QFETCH(QString, link);
        const std::optional<FirmwareVersionFile> file = parseFirmwareVersionFile(body);
        QCOMPARE(file.has_value(), readable);
        if (file) {
            QCOMPARE(file->version, version);
            QCOMPARE(file->link, link);
        }
    }

    void installLink_data()
    {
        QTest::addColumn<QString>("manifest");
        QTest::addColumn<QString>("link");
        // Colons and slashes are allowed in a query and stay.
        QTest::newRow("manifest address") << "https://updates.example.org/appstore/QorAppPlist_mine.plist"
                                          << "itms-services://?action=download-manifest&url=https://updates.example.org/appstore/QorAppPlist_mine.plist";
        QTest::newRow("port") << "https://updates.example.org:8443/appstore/QorAppPlist_mine.plist"
                              << "itms-services://?action=download-manifest&url=https://updates.example.org:8443/appstore/QorAppPlist_mine.plist";
        // A blank and a percent sign in the manifest address are percent-encoded, so they stay
        // part of the url value.
        QTest::newRow("blank and percent") << "https://h.example.org/a b%.plist"
                                           << "itms-services://?action=download-manifest&url=https://h.example.org/a%20b%25.plist";
        // # and brackets are encoded, so the hash cannot start a fragment and the brackets stay
        // inside the query value.
        QTest::newRow("hash and brackets") << "https://h.example.org/a#b[c]"
                                           << "itms-services://?action=download-manifest&url=https://h.example.org/a%23b%5Bc%5D";
    }
    void installLink()
    {
        QFETCH(QString, manifest);
        QFETCH(QString, link);
        const QUrl url = appInstallLink(manifest);
        QVERIFY(url.isValid());
        // FullyEncoded prints the percent escapes, so the expected text must show them exactly.
        QCOMPARE(url.toString(QUrl::FullyEncoded), link);
    }

    // Only absolute http or https links with a host and no blanks are expected to be openable. The
    // scheme may be written in any case.
    void webLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://fw.example.org/v1.11/qor7.bin" << true;
        QTest::newRow("http with port") << "http://fw.example.org:8080/a.bin" << true;
        QTest::newRow("capital scheme") << "HTTPS://fw.example.org/a.bin" << true;
        // The file, custom and javascript schemes are refused, even when the rest of the text is
        // well formed.
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("custom scheme") << "itms-services://?action=download-manifest" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "https:///a.bin" << false;
        QTest::newRow("relative") << "/firmware/a.bin" << false;
        QTest::newRow("word") << "firmware" << false;
        QTest::newRow("empty") << "" << false;
        // A blank inside the link is refused rather than encoded.
        QTest::newRow("blank inside") << "https://fw.example.org/a b.bin" << false;
    }
    void webLink()
    {
        QFETCH(QString, text);
        QFETCH(bool, openable);
        QCOMPARE(WebLink::isOpenable(text), openable);
        QList<QUrl> opened;
        // The launcher callback records each URL it receives and reports success. For an openable
        // link it must be called once, and otherwise not at all, and open's result must match
        // openable.
        const bool result = WebLink::open(text, [&](const QUrl &url) {
            opened << url;
            return true;
        });
        QCOMPARE(result, openable);
        QCOMPARE(opened.size(), openable ? 1 : 0);
        // A refusing desktop is reported.
        QVERIFY(!WebLink::open(text, [](const QUrl &) { return false; }));
    }
};

// Builds main without a GUI application. The moc include after it is needed because a Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestUpdateVersions)
#include "tst_updateversions.moc"
