#include "QmlWarnings.h"
#include "WholeApp.h"

#include <QQmlExtensionPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

// The moves a user makes between screens, run on the whole app (its entry and QML, the simulated
// recorders, a manual clock) in both layouts: any QML warning on the way fails the row. A new
// screen adds its rows.
class TestGuiTransitions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("MESA_SHADER_CACHE_DISABLE", "true"); }
    void init() { qv::test::failOnQmlWarnings(); }

    void moves_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QStringList>("steps");
        const QString kalo = QStringLiteral("connect V2-0417");
        const QString vorn = QStringLiteral("connect V7-1205");
        const QString record = QStringLiteral("record");
        auto click = [](const char *name) { return QStringLiteral("click ") + QLatin1String(name); };
        for (bool phone : {false, true}) {
            const QString idiom = phone ? QStringLiteral("phone") : QStringLiteral("tablet");
            auto row = [&](const char *name, const QStringList &steps) {
                QTest::newRow(qPrintable(idiom + QLatin1Char('-') + QLatin1String(name))) << phone << steps;
            };
            row("start and stop", {kalo, record, QStringLiteral("stop")});
            row("to raw and to processed", {kalo, record, QStringLiteral("raw"), QStringLiteral("processed"),
                                            QStringLiteral("raw")});
            row("settings open and closed", {kalo, click("settingsButton"), QStringLiteral("escape")});
            row("marker pop-up", {kalo, click("editMarkersButton"), QStringLiteral("escape")});
            row("timer closed while preparing", {kalo, click("timerButton"), QStringLiteral("escape")});
            row("timer closed while counting", {kalo, click("timerButton"), click("timerActionButton"),
                                                QStringLiteral("advance 5"), QStringLiteral("escape")});
            row("questionnaire closed", {kalo, click("timerButton"), click("skipButton"), QStringLiteral("escape")});
            row("banners", {QStringLiteral("banners"), QStringLiteral("escape"), QStringLiteral("escape")});
            row("connect and disconnect", {kalo, QStringLiteral("disconnect")});
            row("disconnect while recording", {kalo, record, QStringLiteral("disconnect")});
            row("log out idle", {kalo, click("settingsButton"), click("logOutButton")});
            row("switch off", {kalo, record, QStringLiteral("stop"), click("switchOffButton")});
            // A phone opens the reader from the device list.
            QStringList reader = {click("detail-tab-wiki"), click("detail-tab-manual"), click("detail-tab-wiki"),
                                  kalo, QStringLiteral("disconnect")};
            if (phone)
                reader.prepend(click("bookButton"));
            row("reader tabs then connect", reader);
            // Recording hides a tablet's sidebar, which holds the settings.
            if (phone)
                row("log out recording", {kalo, record, click("settingsButton"), click("logOutButton")});
            else
                row("log out recording", {kalo, record, click("reopenButton"), click("settingsButton"),
                                          click("logOutButton")});
            if (phone) {
                row("live panel of a Kalo", {kalo, record, click("phoneLiveDataButton"), click("liveBackButton")});
                row("live panel of an EDA Vorn", {vorn, record, QStringLiteral("processed"),
                                                  click("phoneLiveDataButton"), click("liveBackButton")});
            } else {
                row("EDA screen shown and left", {vorn, record, QStringLiteral("processed"), QStringLiteral("raw"),
                                                  QStringLiteral("stop"), QStringLiteral("disconnect")});
                row("live pane of a Kalo closed", {kalo, record, click("liveCloseButton"),
                                                   click("showLiveDataButton")});
                row("live pane of an EDA Vorn closed", {vorn, record, QStringLiteral("processed"),
                                                        click("liveCloseButton")});
                row("resized across one column", {kalo, QStringLiteral("size 500 820"), QStringLiteral("size 1180 820"),
                                                  QStringLiteral("size 600 700"), QStringLiteral("size 1180 820")});
            }
        }
    }
    void moves()
    {
        QFETCH(bool, phone);
        QFETCH(QStringList, steps);
        test::WholeApp app(phone, true);
        test::showAndDrive(app, steps);
    }
};

QTEST_MAIN(TestGuiTransitions)
#include "tst_gui_transitions.moc"
