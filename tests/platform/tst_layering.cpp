#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtTest>

#include <optional>

// Dependencies point one way: platform <- stream <- device <- the screens' folders <- app. A file
// may include headers of its own layer and of the layers below it, never above. Headers are
// included by file name (every folder is on the include path), so a name says where it lives.
namespace {

// The layer of a folder under src/, or nothing for a folder the rule does not know (a new folder
// must be placed in the order first).
std::optional<int> layerOf(const QString &folder)
{
    static const QHash<QString, int> layers{
        {QStringLiteral("platform"), 0},  {QStringLiteral("platform/ble"), 0}, {QStringLiteral("stream"), 1},
        {QStringLiteral("device"), 2},    {QStringLiteral("charts"), 3},       {QStringLiteral("charts/kit"), 3},
        {QStringLiteral("recording"), 3}, {QStringLiteral("markers"), 3},      {QStringLiteral("eda"), 3},
        {QStringLiteral("reference"), 3}, {QStringLiteral("app"), 4},
    };
    const auto it = layers.constFind(folder);
    if (it == layers.constEnd())
        return std::nullopt;
    return *it;
}

QString folderOf(const QString &path) { return path.section(QLatin1Char('/'), 0, -2); }

// path (relative to src/) -> file text.
using Tree = QHash<QString, QString>;

// "src/<includer> -> src/<included>" for every include that points up, and a line for every file
// in a folder outside the order.
QStringList layeringViolations(const Tree &tree)
{
    QHash<QString, QString> headerPaths; // file name -> path
    for (auto it = tree.constBegin(); it != tree.constEnd(); ++it)
        headerPaths.insert(it.key().section(QLatin1Char('/'), -1), it.key());

    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList out;
    for (auto it = tree.constBegin(); it != tree.constEnd(); ++it) {
        const QString &path = it.key();
        const std::optional<int> from = layerOf(folderOf(path));
        if (!from) {
            out << QStringLiteral("src/%1: folder %2 has no place in the layer order").arg(path, folderOf(path));
            continue;
        }
        auto matches = include.globalMatch(it.value());
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1).section(QLatin1Char('/'), -1);
            const QString target = headerPaths.value(name);
            if (target.isEmpty())
                continue; // generated or outside src/
            const std::optional<int> to = layerOf(folderOf(target));
            if (to && *to > *from)
                out << QStringLiteral("src/%1 -> src/%2").arg(path, target);
        }
    }
    out.sort();
    return out;
}

Tree readTree(const QString &root)
{
    Tree tree;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            tree.insert(base.relativeFilePath(file), QString::fromUtf8(f.readAll()));
    }
    return tree;
}

} // namespace

class TestLayering : public QObject
{
    Q_OBJECT
private slots:
    void rule_data()
    {
        QTest::addColumn<Tree>("tree");
        QTest::addColumn<QStringList>("violations");
        const Tree base{
            {QStringLiteral("platform/Scheduler.h"), QString()},
            {QStringLiteral("platform/ble/BleUuid.h"), QString()},
            {QStringLiteral("stream/Records.h"), QStringLiteral("#include \"Scheduler.h\"\n#include \"BleUuid.h\"\n")},
            {QStringLiteral("device/BluetoothService.h"), QStringLiteral("#include \"Records.h\"\n#include <QObject>\n")},
            {QStringLiteral("charts/UniversalChart.h"), QStringLiteral("#include \"BluetoothService.h\"\n")},
            {QStringLiteral("recording/Sidebar.cpp"), QStringLiteral("#include \"UniversalChart.h\"\n")},
            {QStringLiteral("app/AppEntry.cpp"), QStringLiteral("#include \"Sidebar.h\"\n#include \"BluetoothService.h\"\n")},
        };
        QTest::newRow("downwards and sideways") << base << QStringList{};

        Tree wrong = base;
        wrong.insert(QStringLiteral("stream/StreamThing.h"), QStringLiteral("// decodes\n  #  include \"BluetoothService.h\"\n"));
        QTest::newRow("stream includes device") << wrong << QStringList{QStringLiteral("src/stream/StreamThing.h -> src/device/BluetoothService.h")};

        Tree fromApp = base;
        fromApp.insert(QStringLiteral("app/AppLook.h"), QString());
        fromApp.insert(QStringLiteral("device/Settings.cpp"), QStringLiteral("#include \"AppLook.h\"\n"));
        QTest::newRow("device includes app") << fromApp << QStringList{QStringLiteral("src/device/Settings.cpp -> src/app/AppLook.h")};

        Tree platformUp = base;
        platformUp.insert(QStringLiteral("platform/ble/Sim.cpp"), QStringLiteral("#include \"Records.h\"\n"));
        QTest::newRow("platform includes stream") << platformUp << QStringList{QStringLiteral("src/platform/ble/Sim.cpp -> src/stream/Records.h")};

        Tree unknown = base;
        unknown.insert(QStringLiteral("widgets/Thing.h"), QString());
        QTest::newRow("folder outside the order") << unknown
                                                  << QStringList{QStringLiteral("src/widgets/Thing.h: folder widgets has no place in the layer order")};
    }
    void rule()
    {
        QFETCH(Tree, tree);
        QFETCH(QStringList, violations);
        QCOMPARE(layeringViolations(tree), violations);
    }

    // Every file under src/ keeps to the order.
    void sources()
    {
        const Tree tree = readTree(QStringLiteral(QORVIEW_SOURCE_DIR));
        QVERIFY(tree.contains(QStringLiteral("device/BluetoothService.h")));
        const QStringList violations = layeringViolations(tree);
        QVERIFY2(violations.isEmpty(), qPrintable(QStringLiteral("includes against the layering:\n  ") + violations.join(QStringLiteral("\n  "))));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
