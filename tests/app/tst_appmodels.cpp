/*
 * Tests Breathcontroller's four presets and change notifications, and ImageModel's participant
 * picture. presets checks each preset field by field on a freshly made controller, and
 * presetsCompareAllFields shows that Breaths equality covers duration and discription too.
 * writesNotifyOnlyOnChange checks that setCurrent and setBreaths signal only when the value
 * differs, and that both stay readable as QML properties. runPicture counts runPictureChanged over
 * sequences of image writes.
 */
#include "Breathcontroller.h"
#include "ImageModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qv;

class TestAppModels : public QObject
{
    Q_OBJECT
private slots:
    void presets_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("discription");
        QTest::addColumn<double>("tIn");
        QTest::addColumn<double>("tUit");
        QTest::addColumn<double>("tInPause");
        QTest::addColumn<double>("tUitPause");
        QTest::addColumn<uint>("duration");
        // Oefen has Normal's times but half its duration, 30 against 60.
        QTest::newRow("Oefen") << 0 << "Oefen" << 2.0 << 2.4 << 0.2 << 0.4 << 30u;
        QTest::newRow("Slow") << 1 << "Slow" << 3.0 << 3.6 << 0.3 << 0.6 << 60u;
        QTest::newRow("Normal") << 2 << "Normal" << 2.0 << 2.4 << 0.2 << 0.4 << 60u;
        QTest::newRow("Fast") << 3 << "Fast" << 1.4 << 1.4 << 0.1 << 0.1 << 60u;
    }
    void presets()
    {
        QFETCH(int, index);
        QFETCH(QString, discription);
        QFETCH(double, tIn);
        QFETCH(double, tUit);
        QFETCH(double, tInPause);
        QFETCH(double, tUitPause);
        QFETCH(uint, duration);
        const Breathcontroller controller;
        // A default controller holds all four presets, selects index 0 and starts br at 0.0.
        QCOMPARE(controller.breaths().size(), 4);
        QCOMPARE(controller.current(), 0);
        QCOMPARE(controller.br, 0.0);
        const Breaths b = controller.breaths().at(index);
        QCOMPARE(b.discription, discription);
        QCOMPARE(b.t_in, tIn);
        QCOMPARE(b.t_uit, tUit);
        QCOMPARE(b.t_inPause, tInPause);
        QCOMPARE(b.t_uitPause, tUitPause);
        QCOMPARE(b.duration, duration);
    }

    // "Oefen" has the times of "Normal" but runs half as long: the two are different presets.
    void presetsCompareAllFields()
    {
        const QList<Breaths> p = Breathcontroller::presets();
        // These differ only in duration and discription; once those two match, the presets compare
        // equal, so operator== must weigh every field.
        QVERIFY(p[0] != p[2]);
        Breaths normal = p[2];
        normal.duration = 30;
        normal.discription = QStringLiteral("Oefen");
        QVERIFY(normal == p[0]);
    }

    void writesNotifyOnlyOnChange()
    {
        Breathcontroller controller;
        QSignalSpy current(&controller, &Breathcontroller::currentChanged);
        QSignalSpy breaths(&controller, &Breathcontroller::breathsChanged);
        // Index 0 is already current, so only the move to 2 counts, and the repeated 2 does not.
        controller.setCurrent(0);
        controller.setCurrent(2);
        controller.setCurrent(2);
        QCOMPARE(current.count(), 1);
        // A freshly built preset list is equal to the stored one, so it is no change.
        controller.setBreaths(Breathcontroller::presets()); // an equal list
        QCOMPARE(breaths.count(), 0);
        QList<Breaths> changed = Breathcontroller::presets();
        // A single field of a single preset differs, and that already counts as a change.
        changed[3].t_uitPause = 0.2;
        controller.setBreaths(changed);
        QCOMPARE(breaths.count(), 1);
        // Dropping the last preset shrinks the list, which gives the second notification.
        controller.setBreaths(changed.mid(0, 3));
        QCOMPARE(breaths.count(), 2);
        // QML reads the list and the chosen index.
        QCOMPARE(controller.property("current").toInt(), 2);
        QCOMPARE(controller.property("breaths").value<QList<Breaths>>().size(), 3);
    }

    // The participant picture tells its observers only when another picture is set: pictures are
    // compared by identity, never pixel by pixel.
    void runPicture_data()
    {
        QTest::addColumn<QStringList>("writes"); // "a", "a copy", "a pixels", "a edited", "b", "none"
        QTest::addColumn<int>("notifications");
        // Clearing a model that holds no picture is no change.
        QTest::newRow("clear empty") << QStringList{"none"} << 0;
        QTest::newRow("same twice") << QStringList{"a", "a"} << 1;
        // "a copy" is the same shared QImage as a, so it counts as the same picture.
        QTest::newRow("shared copy") << QStringList{"a", "a copy"} << 1;
        QTest::newRow("equal pixels, another picture") << QStringList{"a", "a pixels"} << 2;
        // setPixel detaches the shared copy from a, so the edited image is another picture.
        QTest::newRow("edited copy") << QStringList{"a", "a edited"} << 2;
        QTest::newRow("another") << QStringList{"a", "b"} << 2;
        // The second clear finds no picture and stays silent.
        QTest::newRow("clear twice") << QStringList{"a", "none", "none"} << 2;
    }
    void runPicture()
    {
        QFETCH(QStringList, writes);
        QFETCH(int, notifications);
        QImage a(8, 8, QImage::Format_RGB32);
        a.fill(Qt::red);
        QImage b(8, 8, QImage::Format_RGB32);
        b.fill(Qt::blue);
        ImageModel model;
        QSignalSpy changed(&model, &ImageModel::runPictureChanged);
        for (const QString &w : writes) {
            // A default QImage is null, so "none" writes a null image, which clears the picture.
            QImage picture;
            if (w == QLatin1String("a") || w == QLatin1String("a copy"))
                picture = a;
            else if (w == QLatin1String("a pixels"))
                picture = a.copy();
            else if (w == QLatin1String("a edited")) {
                picture = a;
                picture.setPixel(0, 0, qRgb(0, 0, 0));
            } else if (w == QLatin1String("b"))
                picture = b;
            model.setRunPicture(picture);
            QCOMPARE(model.hasRunPicture(), !picture.isNull());
        }
        QCOMPARE(changed.count(), notifications);
        // The spare slot beside it is not the participant picture.
        model.setImage(b);
        QCOMPARE(changed.count(), notifications);
    }
};

QTEST_GUILESS_MAIN(TestAppModels)
#include "tst_appmodels.moc"
