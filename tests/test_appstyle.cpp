/*
 * Checks that TAppStyle hands out standard icons that ask the base style for their pictures only
 * once something needs them, and that the pictures then equal the base style's own. A counting
 * Fusion style shows when the asking happens, a table of icons, scales and modes compares the
 * results with a plain Fusion proxy, and the last test destroys the style before its icon is read.
 */
#include "desktop/appstyle.h"

#include <QApplication>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOption>
#include <QTest>

#include <memory>

namespace {

// Fusion, counting the icons asked of it.
class TCountingStyle : public QProxyStyle {
public:
    TCountingStyle() : QProxyStyle("fusion") {}
    QIcon standardIcon(StandardPixmap Which, const QStyleOption* Option,
                       const QWidget* Widget) const override {
        ++Asked;
        return QProxyStyle::standardIcon(Which, Option, Widget);
    }
    // Mutable because standardIcon is const and still has to count.
    mutable int Asked = 0;
};

// Goes through QIcon::paint, where the tests otherwise ask for pixmaps. The fill comes first
// because a new QImage holds uninitialised memory, which would make equal drawings compare
// unequal.
QImage Drawn(const QIcon& Icon, QSize Size, QIcon::Mode Mode) {
    QImage Image(Size, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    Icon.paint(&Painter, Image.rect(), Qt::AlignCenter, Mode);
    return Image;
}

} // namespace

class TestAppStyle : public QObject {
    Q_OBJECT

private slots:
    void readOnlyOnceWanted();
    void sameAsTheStyles_data();
    void sameAsTheStyles();
    void styleGoneFirst();
};

void TestAppStyle::readOnlyOnceWanted() {
    auto* Base = new TCountingStyle;
    TAppStyle Style(Base);
    // A menu bar makes its extension button's icon as it is made and again as its style
    // changes; neither is read while the button stays hidden.
    QMenuBar Bar;
    Bar.setStyle(&Style);
    Bar.addMenu("Game");
    Bar.resize(300, 30);
    // grab paints the bar without showing it, so a picture read during painting would be counted.
    Bar.grab();
    QCOMPARE(Base->Asked, 0);

    const QIcon Icon = Style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // Copied before either icon is read, so the count of 1 below shows that reading one also
    // serves the other, even at another size.
    const QIcon Copy = Icon;
    QCOMPARE(Base->Asked, 0);
    QVERIFY(!Icon.pixmap(16).isNull());
    QVERIFY(!Copy.pixmap(32).isNull());
    QCOMPARE(Base->Asked, 1); // a copy shares what was read

    // An option lives only for the call: such an icon is read at once.
    QStyleOption Option;
    Style.standardIcon(QStyle::SP_ArrowUp, &Option);
    QCOMPARE(Base->Asked, 2);
}

void TestAppStyle::sameAsTheStyles_data() {
    QTest::addColumn<int>("Which");
    QTest::addColumn<qreal>("Scale");
    QTest::addColumn<int>("Mode");
    // Three icons, two scales and two modes make 12 rows. The enums travel as int and are cast
    // back in sameAsTheStyles.
    for (const auto& [Name, Which] :
         {std::pair{"menu bar extension", QStyle::SP_ToolBarHorizontalExtensionButton},
          std::pair{"message box warning", QStyle::SP_MessageBoxWarning},
          std::pair{"arrow", QStyle::SP_ArrowRight}}) {
        for (const qreal Scale : {1.0, 2.0}) {
            for (const QIcon::Mode Mode : {QIcon::Normal, QIcon::Disabled}) {
                QTest::addRow("%s, x%g, %s", Name, Scale,
                              Mode == QIcon::Normal ? "normal" : "disabled")
                    << int(Which) << Scale << int(Mode);
            }
        }
    }
}

void TestAppStyle::sameAsTheStyles() {
    QFETCH(int, Which);
    QFETCH(qreal, Scale);
    QFETCH(int, Mode);
    const auto Pixmap = QStyle::StandardPixmap(Which);
    const auto IconMode = QIcon::Mode(Mode);
    TAppStyle Lazy(new QProxyStyle("fusion"));
    std::unique_ptr<QStyle> Plain(new QProxyStyle("fusion"));
    const QIcon Late = Lazy.standardIcon(Pixmap);
    const QIcon Early = Plain->standardIcon(Pixmap);

    // Late has not been drawn yet, so isNull must itself give the answer of an icon already read.
    QCOMPARE(Late.isNull(), Early.isNull());
    QCOMPARE(Late.availableSizes(IconMode), Early.availableSizes(IconMode));
    for (const int Size : {8, 16, 20, 32, 48}) {
        const QSize Asked(Size, Size);
        QCOMPARE(Late.actualSize(Asked, IconMode), Early.actualSize(Asked, IconMode));
        const QPixmap Got = Late.pixmap(Asked, Scale, IconMode);
        const QPixmap Want = Early.pixmap(Asked, Scale, IconMode);
        QCOMPARE(Got.devicePixelRatio(), Want.devicePixelRatio());
        QCOMPARE(Got.toImage(), Want.toImage());
        QCOMPARE(Drawn(Late, Asked, IconMode), Drawn(Early, Asked, IconMode));
    }
}

// An unread icon outlives its style: with nothing left to ask, it must turn out null instead of
// reaching into the destroyed style.
void TestAppStyle::styleGoneFirst() {
    auto Style = std::make_unique<TAppStyle>(new QProxyStyle("fusion"));
    const QIcon Icon = Style->standardIcon(QStyle::SP_ArrowLeft);
    Style.reset();
    QVERIFY(Icon.pixmap(16).isNull());
    QVERIFY(Icon.isNull());
}

QTEST_MAIN(TestAppStyle)
#include "test_appstyle.moc"
