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

    // "sidebar.left" is a panel whose left column is marked: across its middle, a thick stroke on
    // the left (the frame and the column), the empty main area, a thin frame on the right. (Bars
    // side by side, a menu sign, have no empty area.)
    void sidebarIsAPanelWithItsLeftColumnMarked()
    {
        const QImage image = draw(QStringLiteral("sidebar.left"));
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ink |= QRect(x, y, 1, 1);
        QVERIFY(ink.width() > 30 && ink.height() > 30);
        // Runs of ink and of paper along the middle line, left to right.
        QList<std::pair<bool, int>> runs;
        const int y = ink.center().y();
        for (int x = ink.left(); x <= ink.right(); ++x) {
            const bool dark = qGray(image.pixel(x, y)) < 128;
            if (runs.isEmpty() || runs.last().first != dark)
                runs.append({dark, 0});
            ++runs.last().second;
        }
        QString shape;
        for (const auto &[dark, length] : runs)
            shape += QStringLiteral("%1%2 ").arg(dark ? QLatin1Char('#') : QLatin1Char('.')).arg(length);
        QVERIFY2(runs.size() == 3 && runs[0].first && !runs[1].first && runs[2].first, qPrintable(shape));
        QVERIFY2(runs[1].second >= ink.width() / 2, qPrintable(shape));
        QVERIFY2(runs[0].second >= 2 * runs[2].second, qPrintable(shape));
        // Framed: ink along the top and the bottom across the whole panel.
        for (int x = ink.left() + ink.width() / 4; x <= ink.right() - ink.width() / 4; ++x) {
            QVERIFY(qGray(image.pixel(x, ink.top() + 1)) < 128);
            QVERIFY(qGray(image.pixel(x, ink.bottom() - 1)) < 128);
        }
    }
};

QTEST_MAIN(TestGuiSymbolImage)
#include "tst_gui_symbolimage.moc"
