/*
 * Paints a TShape on a white parent, grabs the parent as an image and samples pixels on the
 * outline, inside it and just outside the rectangle. Each row gives a fill and an outline colour
 * with the colours expected after blending.
 */
#include "widgets/shape.h"

#include <QApplication>
#include <QImage>
#include <QTest>

class TestShape : public QObject {
    Q_OBJECT

private slots:
    void paints_data();
    void paints();
};

void TestShape::paints_data() {
    QTest::addColumn<QColor>("brush");
    QTest::addColumn<QColor>("pen");
    QTest::addColumn<QColor>("edge");
    QTest::addColumn<QColor>("inside");
    const QColor Green(0, 255, 0);
    const QColor Red(255, 0, 0);
    const QColor White(255, 255, 255);
    QTest::newRow("outline in the fill's colour") << Green << Green << Green << Green;
    QTest::newRow("outline in another colour") << Green << Red << Red << Green;
    // Half-transparent green over white, the outline twice over it.
    QTest::newRow("translucent, the same colour")
        << QColor(0, 255, 0, 128) << QColor(0, 255, 0, 128) << QColor(64, 255, 64)
        << QColor(127, 255, 127);
    QTest::newRow("translucent fill, opaque outline")
        << QColor(0, 255, 0, 128) << Red << Red << QColor(127, 255, 127);
    // The fill must reach under the outline, or white would show at the edge.
    QTest::newRow("opaque fill, translucent outline")
        << Green << QColor(255, 0, 0, 0) << Green << Green;
    QTest::newRow("white on white") << White << White << White << White;
}

void TestShape::paints() {
    QFETCH(QColor, brush);
    QFETCH(QColor, pen);
    QFETCH(QColor, edge);
    QFETCH(QColor, inside);
    QWidget Parent;
    // Without this the parent would not paint its own white, which the blended colours rely on.
    Parent.setAutoFillBackground(true);
    Parent.setPalette(QPalette(Qt::white));
    Parent.resize(20, 20);
    // The parent owns the shape and deletes it.
    auto* Shape = new TShape(&Parent);
    Shape->setGeometry(2, 2, 10, 8);
    Shape->SetBrushColor(brush);
    Shape->SetPenColor(pen);
    const QImage Image = Parent.grab().toImage();
    // One step a channel allows for rounding in the blending.
    const auto Near = [](QColor Got, QColor Want) {
        return qAbs(Got.red() - Want.red()) <= 1 && qAbs(Got.green() - Want.green()) <= 1 &&
               qAbs(Got.blue() - Want.blue()) <= 1;
    };
    // The shape covers x 2 to 11 and y 2 to 9; the inside points start one pixel further in, so
    // the outline must be one pixel wide.
    for (const QPoint Edge : {QPoint(2, 2), QPoint(11, 9), QPoint(6, 2), QPoint(2, 5)}) {
        QVERIFY2(Near(Image.pixelColor(Edge), edge),
                 qPrintable(Image.pixelColor(Edge).name() + " at the edge"));
    }
    for (const QPoint Inside : {QPoint(3, 3), QPoint(10, 8), QPoint(6, 5)}) {
        QVERIFY2(Near(Image.pixelColor(Inside), inside),
                 qPrintable(Image.pixelColor(Inside).name() + " inside"));
    }
    QCOMPARE(Image.pixelColor(1, 1), QColor(Qt::white)); // nothing beyond its rectangle
}

QTEST_MAIN(TestShape)
#include "test_shape.moc"
