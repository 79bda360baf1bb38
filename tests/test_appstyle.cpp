/*
 * Checks that the icons TAppStyle hands out are read from the style beneath it only when used,
 * look the same as that style's own, and turn null once the style is destroyed. It also checks
 * that a line edit repainted from a kept picture equals Fusion's drawing pixel for pixel. Two
 * counting styles give the evidence: one lies beneath TAppStyle and counts the icon requests that
 * reach it, the other derives from TAppStyle and counts the frames drawn. The tests read a counter
 * around a step, so the order of the steps is part of each check.
 */
#include "platform/appstyle.h"
#include "platform/lineedit.h"

#include <QApplication>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

#include <memory>

namespace {

// Fusion, counting the icons asked of it.
class TCountingStyle : public QProxyStyle {
public:
    // The string is a style key, from which QProxyStyle creates the base style itself.
    TCountingStyle() : QProxyStyle("fusion") {}
    QIcon standardIcon(StandardPixmap Which, const QStyleOption* Option,
                       const QWidget* Widget) const override {
        ++Asked;
        return QProxyStyle::standardIcon(Which, Option, Widget);
    }
    // Mutable because standardIcon() is const in QStyle's interface.
    mutable int Asked = 0;
};

// The application's style over Fusion, counting the frames of line edits it draws: a panel
// drawn from its kept picture draws none.
class TFrameCountingStyle : public TAppStyle {
public:
    TFrameCountingStyle() : TAppStyle(QStyleFactory::create("fusion")) {}
    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget) const override {
        // The comparison adds 1 for a line edit's frame and 0 for any other element.
        Frames += Element == PE_FrameLineEdit;
        TAppStyle::drawPrimitive(Element, Option, Painter, Widget);
    }
    mutable int Frames = 0;
};

// Paints the icon itself instead of asking it for a pixmap, so the other way of using an icon is
// covered too. A new QImage holds undefined pixels, so without the transparent fill two equal
// icons could compare as different.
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
    void keptPanelAsDrawn_data();
    void keptPanelAsDrawn();
};

void TestAppStyle::readOnlyOnceWanted() {
    // Kept as a plain pointer so that the counter can still be read once TAppStyle wraps the
    // style.
    auto* Base = new TCountingStyle;
    TAppStyle Style(Base);
    // A menu bar makes its extension button's icon as it is made and again as its style
    // changes; neither is read while the button stays hidden.
    QMenuBar Bar;
    // setStyle() does not take ownership. Bar is declared after Style and so destroyed before it,
    // which keeps the bar from outliving its style.
    Bar.setStyle(&Style);
    Bar.addMenu("Game");
    Bar.resize(300, 30);
    // Renders the bar without showing it, so the zero below covers painting as well as
    // construction and the style change.
    Bar.grab();
    QCOMPARE(Base->Asked, 0);

    const QIcon Icon = Style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // Copied before either icon is used: the single request counted below then shows that the two
    // share one later reading, even at different sizes.
    const QIcon Copy = Icon;
    QCOMPARE(Base->Asked, 0);
    QVERIFY(!Icon.pixmap(16).isNull());
    QVERIFY(!Copy.pixmap(32).isNull());
    QCOMPARE(Base->Asked, 1); // a copy shares what was read

    // An option lives only for the call: such an icon is read at once.
    QStyleOption Option;
    Style.standardIcon(QStyle::SP_ArrowUp, &Option);
    // The count rises from 1 to 2 although the returned icon is dropped without being painted.
    QCOMPARE(Base->Asked, 2);
}

// Three icons, two scales and two modes make 12 rows, such as "arrow, x2, disabled". The enums
// travel as int and are cast back in the test.
void TestAppStyle::sameAsTheStyles_data() {
    QTest::addColumn<int>("Which");
    QTest::addColumn<qreal>("Scale");
    QTest::addColumn<int>("Mode");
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
    // A second Fusion of its own, asked directly, gives the reference for each comparison.
    std::unique_ptr<QStyle> Plain(new QProxyStyle("fusion"));
    const QIcon Late = Lazy.standardIcon(Pixmap);
    const QIcon Early = Plain->standardIcon(Pixmap);

    // Asked before any pixmap, so the late icon has to answer correctly as its very first use.
    QCOMPARE(Late.isNull(), Early.isNull());
    QCOMPARE(Late.availableSizes(IconMode), Early.availableSizes(IconMode));
    for (const int Size : {8, 16, 20, 32, 48}) {
        const QSize Asked(Size, Size);
        QCOMPARE(Late.actualSize(Asked, IconMode), Early.actualSize(Asked, IconMode));
        // The size is in device-independent pixels: 16 at scale 2 asks for up to 32 pixels a side.
        const QPixmap Got = Late.pixmap(Asked, Scale, IconMode);
        const QPixmap Want = Early.pixmap(Asked, Scale, IconMode);
        QCOMPARE(Got.devicePixelRatio(), Want.devicePixelRatio());
        QCOMPARE(Got.toImage(), Want.toImage());
        QCOMPARE(Drawn(Late, Asked, IconMode), Drawn(Early, Asked, IconMode));
    }
}

void TestAppStyle::styleGoneFirst() {
    auto Style = std::make_unique<TAppStyle>(new QProxyStyle("fusion"));
    const QIcon Icon = Style->standardIcon(QStyle::SP_ArrowLeft);
    // The icon has not been used yet, so its first reading comes when there is no style left to
    // ask. It must give a null pixmap rather than reach for the destroyed style.
    Style.reset();
    QVERIFY(Icon.pixmap(16).isNull());
    QVERIFY(Icon.isNull());
}

void TestAppStyle::keptPanelAsDrawn_data() {
    QTest::addColumn<QString>("Look");
    QTest::addColumn<qreal>("Scale");
    QTest::addColumn<int>("Format");
    QTest::addColumn<bool>("Kept");
    // Whether a second, equal repaint of the text area is expected to draw no frame.
    for (const auto& [Look, Kept] :
         {std::pair{"editable", true}, std::pair{"read-only", true}, std::pair{"disabled", true},
          std::pair{"focused", true}, std::pair{"see-through base", false}}) {
        for (const qreal Scale : {1.0, 2.0}) {
            for (const auto Format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
                QTest::addRow("%s, x%g, %s", Look, Scale,
                              Format == QImage::Format_RGB32 ? "RGB32" : "ARGB32P")
                    << QString(Look) << Scale << int(Format) << Kept;
            }
        }
    }
}

// A box repainted in its text area, and then whole, shows what Fusion itself draws, over a
// background that differs from pixel to pixel; only the text area's repaint is drawn from
// the kept picture, which a see-through base never is.
void TestAppStyle::keptPanelAsDrawn() {
    QFETCH(QString, Look);
    QFETCH(qreal, Scale);
    QFETCH(int, Format);
    QFETCH(bool, Kept);
    TFrameCountingStyle App;
    std::unique_ptr<QStyle> Fusion(QStyleFactory::create("fusion"));
    QWidget Window;
    Window.resize(200, 60);
    auto* Box = new QLineEdit("Royal Flush", &Window);
    Box->setGeometry(10, 10, 156, 31);
    // Takes the focus in all looks but "focused", so that Box is drawn without it.
    auto* Other = new QLineEdit(&Window);
    Other->setGeometry(10, 45, 50, 10);
    Box->setReadOnly(Look == "read-only");
    Box->setEnabled(Look != "disabled");
    if (Look == "see-through base") {
        QPalette Palette = Box->palette();
        Palette.setColor(QPalette::Base, QColor(0, 0, 255, 128));
        Box->setPalette(Palette);
    }
    Window.show();
    // A widget has the focus only while its window is active, so the check of hasFocus() below
    // depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&Window));
    (Look == "focused" ? Box : Other)->setFocus();
    QCOMPARE(Box->hasFocus(), Look == "focused");

    // Draws Part of the box over a gradient that fills the whole image, so pixels outside Part are
    // defined and compared too. At scale 2 the image has 312 x 62 pixels while painting still uses
    // 156 x 31 coordinates. The empty flags keep render() from painting a window background over
    // the gradient.
    const auto Render = [&](QStyle* Style, const QRegion& Part) {
        Box->setStyle(Style);
        QImage Image(Box->size() * Scale, QImage::Format(Format));
        Image.setDevicePixelRatio(Scale);
        QPainter Painter(&Image);
        QLinearGradient Ground(0, 0, Box->width(), Box->height());
        Ground.setColorAt(0, Qt::darkGreen);
        Ground.setColorAt(1, Qt::yellow);
        Painter.fillRect(Box->rect(), Ground);
        Box->render(&Painter, {}, Part, QWidget::RenderFlags());
        Painter.end();
        return Image;
    };
    const QRegion Text(TextArea(Box));
    const QImage Want = Render(Fusion.get(), Text);
    QCOMPARE(Render(&App, Text), Want); // the picture is made
    // Read after the first repaint, which may draw a frame to make the picture, so that only the
    // second one counts.
    const int Made = App.Frames;
    QCOMPARE(Render(&App, Text), Want); // and kept
    // Checks both ways: a kept panel adds no frame, a see-through one must add some.
    QCOMPARE(App.Frames == Made, Kept);
    QCOMPARE(Render(&App, QRegion(Box->rect())), Render(Fusion.get(), QRegion(Box->rect())));
    QCOMPARE(App.Frames > Made, true); // a whole box is drawn by the style itself
    // Takes off whichever test style the last comparison left on the box.
    Box->setStyle(nullptr);
}

// The .moc file is included below because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestAppStyle)
#include "test_appstyle.moc"
