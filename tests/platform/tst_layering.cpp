#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtTest>

#include <optional>

// Dependencies point one way: platform <- stream <- ui <- device <- the screens' folders <- app. A
// file may include headers of its own layer and of the layers below it, never above. Headers are
// included by file name (every folder is on the include path), so a name says where it lives. QML
// files below the screens keep the same order for the QML types they use: a type is named after its
// file (Foo.qml, or the C++ class of Foo.h), so the shared controls of ui/ use no screen's type.
namespace {

// The layer of a folder under src/, or nothing for a folder the rule does not know (a new folder
// must be placed in the order first).
std::optional<int> layerOf(const QString &folder)
{
    static const QHash<QString, int> layers{
        {QStringLiteral("platform"), 0},  {QStringLiteral("platform/ble"), 0}, {QStringLiteral("stream"), 1},
        {QStringLiteral("ui"), 2},        {QStringLiteral("device"), 3},       {QStringLiteral("charts"), 4},
        {QStringLiteral("charts/kit"), 4}, {QStringLiteral("recording"), 4},   {QStringLiteral("markers"), 4},
        {QStringLiteral("eda"), 4},       {QStringLiteral("reference"), 4},    {QStringLiteral("app"), 5},
    };
    const auto it = layers.constFind(folder);
    if (it == layers.constEnd())
        return std::nullopt;
    return *it;
}

QString folderOf(const QString &path) { return path.section(QLatin1Char('/'), 0, -2); }

// path (relative to src/) -> file text.
using Tree = QHash<QString, QString>;

// The QML type names a QML file uses: capitalised words outside comments and strings.
QStringList qmlTypeWords(QString text)
{
    static const QRegularExpression noise(QStringLiteral("//[^\n]*|/\\*.*?\\*/|\"(?:[^\"\\\\\\n]|\\\\.)*\"|'(?:[^'\\\\\\n]|\\\\.)*'"),
                                          QRegularExpression::DotMatchesEverythingOption);
    text.remove(noise);
    static const QRegularExpression word(QStringLiteral("\\b[A-Z][A-Za-z0-9_]*\\b"));
    QStringList out;
    auto matches = word.globalMatch(text);
    while (matches.hasNext())
        out << matches.next().captured(0);
    out.removeDuplicates();
    return out;
}

// "src/<includer> -> src/<included>" for every include (or QML type) that points up, and a line
// for every file in a folder outside the order.
QStringList layeringViolations(const Tree &tree)
{
    QHash<QString, QString> headerPaths; // file name -> path
    QHash<QString, QString> typePaths;   // QML type name (Foo.qml, Foo.h) -> path
    for (auto it = tree.constBegin(); it != tree.constEnd(); ++it) {
        const QString name = it.key().section(QLatin1Char('/'), -1);
        headerPaths.insert(name, it.key());
        if (name.endsWith(QLatin1String(".qml")) || name.endsWith(QLatin1String(".h")))
            typePaths.insert(name.section(QLatin1Char('.'), 0, 0), it.key());
    }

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
        // The screens' QML hosts other screens' views (the device list hosts the reader), which the
        // include rule does not see; below the screens, QML uses nothing above its own layer.
        if (path.endsWith(QLatin1String(".qml"))) {
            if (*from > *layerOf(QStringLiteral("ui")))
                continue;
            const QString self = path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
            for (const QString &type : qmlTypeWords(it.value())) {
                const QString target = typePaths.value(type);
                if (target.isEmpty() || type == self)
                    continue;
                const std::optional<int> to = layerOf(folderOf(target));
                if (to && *to > *from)
                    out << QStringLiteral("src/%1 -> src/%2").arg(path, target);
            }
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
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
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
        Tree qml = base;
        qml.insert(QStringLiteral("ui/AppButton.qml"), QStringLiteral("import QorView\nItem { Theme {} }\n"));
        qml.insert(QStringLiteral("ui/Theme.h"), QString());
        qml.insert(QStringLiteral("recording/SidebarThing.qml"), QStringLiteral("AppButton { }\n"));
        QTest::newRow("qml: screen uses a shared control") << qml << QStringList{};

        Tree qmlUp = qml;
        qmlUp.insert(QStringLiteral("ui/AppCard.qml"),
                     QStringLiteral("// not a SidebarThing in a comment\nItem {\n    property string t: \"SidebarThing\"\n    SidebarThing {}\n}\n"));
        QTest::newRow("qml: shared control uses a screen's type") << qmlUp
            << QStringList{QStringLiteral("src/ui/AppCard.qml -> src/recording/SidebarThing.qml")};

        Tree qmlCpp = qml;
        qmlCpp.insert(QStringLiteral("ui/AppRow.qml"), QStringLiteral("Item { BluetoothService {} }\n"));
        QTest::newRow("qml: shared control uses a device type") << qmlCpp
            << QStringList{QStringLiteral("src/ui/AppRow.qml -> src/device/BluetoothService.h")};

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
        const Tree tree = readTree(qv::test::sourceDir());
        QVERIFY(tree.contains(QStringLiteral("device/BluetoothService.h")));
        const QStringList violations = layeringViolations(tree);
        QVERIFY2(violations.isEmpty(), qPrintable(QStringLiteral("includes against the layering:\n  ") + violations.join(QStringLiteral("\n  "))));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
