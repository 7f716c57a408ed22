/*
 * Pins down the fast and slow signal tables row by row: position, default visibility, colour,
 * group, optional name and unit, and how a raw sample is scaled. It then checks SignalTableModel,
 * the list model that exposes one table to QML and writes visibility edits back to the
 * BluetoothService. It also checks the service's two model properties. The last slots cover the
 * raw-value string round trips of the device enums and the decoding of the QOR7 heart-rate status.
 * Colours are named in the data rows and mapped by colorNamed, and invalid QVariants mark a name
 * or unit the table leaves empty.
 */
#include "DeviceTypes.h"
#include "Qor7Types.h"
#include "ServiceRig.h"
#include "SignalTableModel.h"
#include "SignalTables.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// Any name other than red, yellow or blue maps to green. A misspelled colour in a row therefore
// only fails when the table's colour is not green.
QColor colorNamed(const QString &name)
{
    if (name == "red")
        return SignalColors::red();
    if (name == "yellow")
        return SignalColors::yellow();
    if (name == "blue")
        return SignalColors::blue();
    return SignalColors::green();
}

// Builds a QString from UTF-8 bytes. It is used for rows whose key, name or unit contains a
// non-ASCII symbol.
QString u(const char *text) { return QString::fromUtf8(text); }

} // namespace

class TestSignalTables : public QObject
{
    Q_OBJECT
private slots:
    void rows_data()
    {
        QTest::addColumn<bool>("fast");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("unit");
        QTest::addColumn<double>("raw");
        QTest::addColumn<double>("scaled");

        // Each fast row is named "fast <key>". Its position is checked through indexOf, so the
        // rows must stay in the table's order.
        auto fast = [](int pos, const QString &key, bool visible, const char *color, const char *group,
                       const QVariant &name, const QVariant &unit, double raw, double scaled) {
            QTest::addRow("fast %s", qPrintable(key))
                << true << pos << key << visible << QString(color) << QString(group) << name << unit << raw << scaled;
        };
        // Scale probes worked out by hand from the unit conversions.
        fast(0, "ECG1", true, "red", "ECG/ICG", "ECG-II", "[mV]", 12345, 1.2345);
        fast(1, "ECG2", false, "blue", "ECG/ICG", "ECG-avF", "[mV]", -20000, -2.0);
        // The Z0, Z0_Filtered and Respiration probes all fit (raw − 5700) / 234930: 5700 → 0,
        // 240630 → 1, and 5700 − 234930 → -1.
        fast(2, "Z0", true, "blue", "ECG/ICG", "Thorax Impedance", u("[\u2126]"), 5700, 0.0);
        fast(3, "Z0_Filtered", false, "green", "ECG/ICG", "Thorax Impedance Filtered", u("[\u2126]"), 240630, 1.0);
        fast(4, "Respiration", false, "yellow", "xAdvanced", "Respiration", u("[\u2126]"), 5700 - 234930, -1.0);
        fast(5, "V_source", false, "blue", "xAdvanced", "Voltage Source", "[mV]", 812, 812);
        // The fast SCL row maps -1092 to 0, so that raw value is its zero point.
        fast(6, "SCL", false, "blue", "xAdvanced", "Skin conductance", u("[\u00B5S]"), -1092, 0.0);
        fast(7, "T_Pressure", false, "red", "xAdvanced", "Temperature Pressure Sensor", u("[\u00B0C]"), 21.5, 21.5);
        fast(8, "T_ADC", false, "green", "xAdvanced", "Temperature A/D Converter", u("[\u00B0C]"), 30, 30);
        fast(9, "T_Motility", false, "blue", "xAdvanced", "Temperature AD Converter", u("[\u00B0C]"), -4, -4);
        // Air pressure divides by 100: 101325 → 1013.25.
        fast(10, "P_Air", false, "blue", "xAdvanced", "Air Pressure", "[hPa]", 101325, 1013.25);
        // The same raw 2048 scales to -1 for ax and ay but +1 for az, so the first two axes are
        // sign-inverted.
        fast(11, "ax", true, "red", "Motility", "Up Acceleration", "[g]", 2048, -1.0);
        fast(12, "ay", false, "green", "Motility", "Right Acceleration", "[g]", 2048, -1.0);
        fast(13, "az", false, "blue", "Motility", "Forward Acceleration", "[g]", 2048, 1.0);
        fast(14, u("\u03C6x"), false, "red", "Motility1", u("Roll Rotation d\u03C6/dt"), u("[\u00B0/s]"), -32768, -32768);
        fast(15, u("\u03C6y"), false, "green", "Motility1", u("Pitch Rotation d\u03C6/dt"), u("[\u00B0/s]"), 5, 5);
        fast(16, u("\u03C6z"), false, "blue", "Motility1", u("Yaw Rotation d\u03C6/dt"), u("[\u00B0/s]"), 5, 5);
        // The magnetic axes divide by 2048: 1024 → 0.5 and 4096 → 2.0.
        fast(17, "Gx", false, "red", "Motility2", "Up Magnetic Field", "[Gauss]", 1024, 0.5);
        fast(18, "Gy", false, "green", "Motility2", "Right Magnetic Field", "[Gauss]", -2048, -1.0);
        fast(19, "Gz", false, "blue", "Motility2", "Forward Magnetic Field", "[Gauss]", 4096, 2.0);
        fast(20, "Elevation", false, "red", "Motility", "Relative Altitude", "[m]", 12.5, 12.5);
        fast(21, "Battery", false, "blue", "xAdvanced", "Battery Voltage", "[V]", 1024, 1.0);
        // Tickdiff_ADC has neither a name nor a unit, so both columns are invalid QVariants.
        fast(22, "Tickdiff_ADC", false, "yellow", "xAdvanced", QVariant(), QVariant(), 4, 4);

        // Every slow row has the fixed group "ECG/ICG". Keys must match the table exactly as
        // spelled here.
        auto slow = [](int pos, const QString &key, bool visible, const char *color, const QVariant &name,
                       const QVariant &unit, double raw, double scaled) {
            QTest::addRow("slow %s", qPrintable(key))
                << false << pos << key << visible << QString(color) << QString("ECG/ICG") << name << unit << raw << scaled;
        };
        slow(0, "ECG", true, "red", "ECG", "[mV]", 12345, 1.2345);
        slow(1, "IBI", false, "yellow", "IBI", "[s]", 8000, 0.8);
        slow(2, "R_PeakHight", false, "blue", "R Peak Height", "[mV]", 25000, 2.5);
        slow(3, "Breating", true, "blue", "Breathing", u("[\u2126]"), 5700, 0.0);
        // Slow SCL maps raw 0 to a non-zero value, so its scale has an offset. The expected value
        // is the hand-computed probe.
        slow(4, "SCL", false, "blue", "Skin Conductance", u("[\u00B5S]"), 0, 0.03142813688212928);
        slow(5, "HeartRate", true, "red", "Heart Rate", "[bpm]", 72, 72);
        slow(6, "HRV", false, "blue", "Heart Rate Variability (rmssd)", "[ms]", 41.5, 41.5);
    }

    void rows()
    {
        QFETCH(bool, fast);
        QFETCH(int, position);
        QFETCH(QString, key);
        QFETCH(bool, visible);
        QFETCH(QString, color);
        QFETCH(QString, group);
        QFETCH(QVariant, name);
        QFETCH(QVariant, unit);
        QFETCH(double, raw);
        QFETCH(double, scaled);

        // A fresh table is built for every row, so nothing from one row carries into the next.
        const SignalTable table = fast ? makeFastSignalTable() : makeSlowSignalTable();
        QCOMPARE(table.size(), fast ? 23 : 7);
        QCOMPARE(table.indexOf(key), position);
        const Signal *signal = table.find(key);
        QVERIFY(signal);
        QCOMPARE(signal->visible, visible);
        QCOMPARE(signal->color, colorNamed(color));
        QCOMPARE(signal->group, group);
        // Checks presence first, so an empty string in the table cannot pass for an absent name,
        // or the reverse.
        QCOMPARE(signal->name.has_value(), name.isValid());
        if (name.isValid())
            QCOMPARE(*signal->name, name.toString());
        QCOMPARE(signal->unit.has_value(), unit.isValid());
        if (unit.isValid())
            QCOMPARE(*signal->unit, unit.toString());
        // QCOMPARE on doubles compares fuzzily rather than bit for bit, so the hand-worked
        // fractions only need to match within that tolerance.
        QCOMPARE(signal->scale(raw), scaled);
    }

    void tickdiffHasNoNameRatherThanAnEmptyOne()
    {
        const SignalTable table = makeFastSignalTable();
        // find() is dereferenced directly, so this relies on the row being present. The name and
        // unit are empty optionals, not empty strings.
        QVERIFY(!table.find(QStringLiteral("Tickdiff_ADC"))->name);
        QVERIFY(!table.find(QStringLiteral("Tickdiff_ADC"))->unit);
        // Asking about an unknown key yields false rather than failing.
        QVERIFY(!table.isVisible(QStringLiteral("no such row")));
        // Keys are matched literally; a spelled-out transliteration of a symbol key does not find
        // the row.
        QVERIFY(!table.contains(QStringLiteral("phix"))); // the key carries the Greek letter
    }

    void modelListsRowsAndEditsTheService()
    {
        ServiceRig rig;
        BluetoothService &s = *rig.service;
        // Two models share one service; the Table selector chooses which of the service's tables
        // each model reads and edits.
        SignalTableModel fast(s, SignalTableModel::Table::fast);
        SignalTableModel slow(s, SignalTableModel::Table::slow);
        QCOMPARE(fast.rowCount(), 23);
        QCOMPARE(slow.rowCount(), 7);
        const QModelIndex first = fast.index(0);
        QCOMPARE(fast.data(first, SignalTableModel::KeyRole).toString(), QStringLiteral("ECG1"));
        QCOMPARE(fast.data(first, SignalTableModel::NameRole).toString(), QStringLiteral("ECG-II"));
        QCOMPARE(fast.data(first, SignalTableModel::UnitRole).toString(), QStringLiteral("[mV]"));
        QCOMPARE(fast.data(first, SignalTableModel::GroupRole).toString(), QStringLiteral("ECG/ICG"));
        QCOMPARE(fast.data(first, SignalTableModel::ColorRole).value<QColor>(), SignalColors::red());
        // An absent name reaches QML as an invalid QVariant, not an empty string.
        QVERIFY(!fast.data(fast.index(22), SignalTableModel::NameRole).isValid());
        // The role names are what QML delegates bind to, such as "visible" for VisibleRole.
        QCOMPARE(fast.roleNames().value(SignalTableModel::VisibleRole), QByteArray("visible"));

        // The service signal tracks edits to the fast selection, and dataChanged tracks the
        // model's own rows.
        QSignalSpy table(&s, &BluetoothService::plotSelectionChanged);
        QSignalSpy rows(&fast, &QAbstractItemModel::dataChanged);
        // Row 1 is ECG2, hidden by default. One edit emits one service signal and one dataChanged,
        // and it updates the service's selection as well as the model's view of it.
        fast.setVisible(1, true);
        QCOMPARE(table.count(), 1);
        QCOMPARE(rows.count(), 1);
        QVERIFY(s.plotSelection().isVisible(QStringLiteral("ECG2")));
        QVERIFY(fast.data(fast.index(1), SignalTableModel::VisibleRole).toBool());

        // An out-of-range row or an unknown key is ignored and emits nothing.
        fast.setVisible(99, true); // out of range: nothing
        slow.setVisibleByKey(QStringLiteral("nope"), true);
        QCOMPARE(table.count(), 1);
        // Editing the slow table does not emit plotSelectionChanged, because it changes the
        // separate slow selection.
        slow.setVisibleByKey(QStringLiteral("HRV"), true);
        QVERIFY(slow.isVisible(QStringLiteral("HRV")));
        QCOMPARE(table.count(), 1); // the slow table is a table of its own
    }

    void serviceOffersBothTablesToQml()
    {
        ServiceRig rig;
        // The models are fetched through the Qt property system as QAbstractListModel pointers,
        // the way QML sees them.
        auto *fast = rig.service->property("plotSelectionModel").value<QAbstractListModel *>();
        auto *slow = rig.service->property("plotSelectionSlowModel").value<QAbstractListModel *>();
        QVERIFY(fast && slow);
        QCOMPARE(fast->rowCount(), 23);
        QCOMPARE(slow->rowCount(), 7);
        // invokeMethod only succeeds if setVisible is invokable through the meta-object. Row 6 of
        // the slow table is HRV.
        QVERIFY(QMetaObject::invokeMethod(slow, "setVisible", Q_ARG(int, 6), Q_ARG(bool, true)));
        QVERIFY(rig.service->plotSelectionSlow().isVisible(QStringLiteral("HRV")));
    }

    void rawValues()
    {
        // Raw values are the enumerator names, matched case-sensitively. A wrong case or an empty
        // string gives nullopt.
        QCOMPARE(rawValue(ConnectionStatus::connecting), QStringLiteral("connecting"));
        QCOMPARE(connectionStatusFromRawValue(QStringLiteral("error")), std::optional(ConnectionStatus::error));
        QVERIFY(!connectionStatusFromRawValue(QStringLiteral("Connected")));
        QVERIFY(!connectionStatusFromRawValue(QString()));
        QCOMPARE(rawValue(DeviceProfile::edaVorn), QStringLiteral("edaVorn"));
        QCOMPARE(deviceProfileFromRawValue(QStringLiteral("kalo")), std::optional(DeviceProfile::kalo));
        QVERIFY(!deviceProfileFromRawValue(QStringLiteral("Kalo")));
        QCOMPARE(rawValue(DeviceTransport::qor7Stream), QStringLiteral("qor7Stream"));
        QCOMPARE(deviceTransportFromRawValue(QStringLiteral("legacyQor")), std::optional(DeviceTransport::legacyQor));
        QVERIFY(!deviceTransportFromRawValue(QStringLiteral("qor7")));
        QCOMPARE(caseName(CommandRouteResult::missingPeripheral), QStringLiteral("missingPeripheral"));
        QCOMPARE(logText(std::optional(DiscoveryScanMode::qor7Only)), QStringLiteral("qor7Only"));
        // An absent scan mode is logged as "unknown".
        QCOMPARE(logText(std::optional<DiscoveryScanMode>()), QStringLiteral("unknown"));
    }

    void hrStatusFromRawValue()
    {
        // Raw statuses 0 to 5 decode; 6 and anything above it give no status.
        QCOMPARE(QOR7Vitals::statusFromRawValue(0), std::optional(QOR7Vitals::HRStatus::noSignal));
        QCOMPARE(QOR7Vitals::statusFromRawValue(5), std::optional(QOR7Vitals::HRStatus::locking));
        QVERIFY(!QOR7Vitals::statusFromRawValue(6));
        QVERIFY(!QOR7Vitals::statusFromRawValue(255));
    }
};

QTEST_GUILESS_MAIN(TestSignalTables)
#include "tst_signaltables.moc"
