#include "QmlWarnings.h"
#include "Symbols.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(QorViewPlugin)

using namespace qv;

class TestGuiSymbolImage : public QObject
{
    Q_OBJECT
    std::unique_ptr<Symbols> m_symbols;

    QImage draw(const QString &name)
    {
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setColor(Qt::white);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(96, 96);
        QQmlComponent component(view.engine());
        component.setData(QStringLiteral("import QtQuick\nimport QorView\nSymbolImage { name: \"%1\"; color: \"black\"; font.pixelSize: 64 }")
                              .arg(name).toUtf8(), QUrl());
        auto *item = qobject_cast<QQuickItem *>(component.create());
        if (!item)
            qFatal("%s", qPrintable(component.errorString()));
        item->setParentItem(view.contentItem());
        item->setSize(QSizeF(96, 96));
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("window not exposed");
        QImage image = view.grabWindow();
        delete item;
        return image;
    }

    static int darkPixels(const QImage &image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    }

private slots:
    void init() { qv::test::failOnQmlWarnings(); }

    void initTestCase()
    {
        m_symbols = std::make_unique<Symbols>();
        Symbols::setShared(m_symbols.get());
    }
    void cleanupTestCase() { Symbols::setShared(nullptr); }

    // Different names draw different shapes: the symbol font is in use (a missing font would draw
    // the same empty box for every name).
    void namesDrawTheirOwnGlyphs()
    {
        const QImage heart = draw(QStringLiteral("heart.fill"));
        const QImage cross = draw(QStringLiteral("xmark"));
        QVERIFY(darkPixels(heart) > 300);
        QVERIFY(darkPixels(cross) > 100);
        QVERIFY(heart != cross);
        // A filled heart covers much more than a thin cross.
        QVERIFY(darkPixels(heart) > darkPixels(cross) * 3 / 2);
    }
};

QTEST_MAIN(TestGuiSymbolImage)
#include "tst_gui_symbolimage.moc"
