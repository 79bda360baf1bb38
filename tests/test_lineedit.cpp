/*
 * Checks that SetReadOnly and SetText repaint a line edit no more than its look requires, and that
 * what stays on the screen is still right. Each test shows a real window, settles the focus, then
 * changes one box while an event filter records its paint events. The window as it stands on the
 * screen is then compared with one drawn afresh, which uncovers a repaint that was wrongly left
 * out.
 */
#include "platform/lineedit.h"

#include "platform/appstyle.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOption>
#include <QTest>

#include <memory>

namespace {

// Fusion, but a read-only box's panel is red.
class TRedReadOnlyStyle : public QProxyStyle {
public:
    TRedReadOnlyStyle() : QProxyStyle("fusion") {}
    // Under this style the read-only flag alone changes the pixels, so a box that skipped its
    // repaint would keep the old panel.
    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget) const override {
        if (Element == PE_PanelLineEdit && (Option->state & State_ReadOnly)) {
            Painter->fillRect(Option->rect, Qt::red);
            return;
        }
        QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
    }
};

// Counts the paints a widget gets from the window system's repaints, and what they cover.
class TPaints : public QObject {
public:
    // Counting starts here and ends with this object, since Qt drops a destroyed filter by itself.
    // A counter made inside a loop therefore starts each round at zero.
    explicit TPaints(QWidget* Box) : Box(Box) { Box->installEventFilter(this); }
    int Count = 0;
    QRegion Covered;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Watched == Box && Event->type() == QEvent::Paint) {
            ++Count;
            Covered += static_cast<QPaintEvent*>(Event)->region();
        }
        // False passes the event on, so the box still paints itself.
        return false;
    }

private:
    QWidget* Box;
};

// Box's part of Window's picture, whether grabbed from the screen or drawn afresh.
QImage BoxPart(const QImage& Window, QLineEdit* Box) {
    const qreal Ratio = Box->window()->devicePixelRatioF();
    // Widget positions are logical but the picture is in device pixels: at ratio 2 a box at 10, 10
    // of 60 x 24 is cut out at 20, 20 as 120 x 48. The common format keeps differences of alpha or
    // storage out of the comparison.
    return Window.copy(QRect(Box->mapTo(Box->window(), QPoint()) * Ratio, Box->size() * Ratio))
        .convertToFormat(QImage::Format_RGB32);
}

QImage OnScreen(QLineEdit* Box) {
    QWidget* Window = Box->window();
    // This reads the pixels already on the screen and asks for no paint, so a stale part stays
    // visible to the test.
    return BoxPart(Window->screen()->grabWindow(Window->winId()).toImage(), Box);
}

QImage Whole(QLineEdit* Box) {
    // The whole window is drawn, not the box alone, so the background around and behind the box is
    // the same as on the screen.
    return BoxPart(Box->window()->grab().toImage(), Box);
}

} // namespace

class TestLineEdit : public QObject {
    Q_OBJECT

private slots:
    void repaintsOnlyWhatChangesItsLook_data();
    void repaintsOnlyWhatChangesItsLook();
    void textRepaintsItsAreaOnly_data();
    void textRepaintsItsAreaOnly();
};

void TestLineEdit::repaintsOnlyWhatChangesItsLook_data() {
    QTest::addColumn<bool>("RedStyle");
    QTest::addColumn<bool>("Focused");
    QTest::addColumn<bool>("Repainted");
    // A repaint is expected as soon as either reason holds, focus or a style of its own; without
    // both, none may come.
    QTest::newRow("the same look") << false << false << false;
    QTest::newRow("focused: the caret comes and goes") << false << true << true;
    QTest::newRow("a style that draws read-only boxes apart") << true << false << true;
}

void TestLineEdit::repaintsOnlyWhatChangesItsLook() {
    QFETCH(bool, RedStyle);
    QFETCH(bool, Focused);
    QFETCH(bool, Repainted);
    QWidget Window;
    Window.resize(200, 80);
    std::unique_ptr<QStyle> Style;
    if (RedStyle) {
        Style = std::make_unique<TRedReadOnlyStyle>();
    }
    auto* Box = new QLineEdit("25", &Window);
    auto* Other = new QLineEdit("5", &Window);
    Box->setGeometry(10, 10, 60, 24);
    Other->setGeometry(10, 40, 60, 24);
    if (Style) {
        Box->setStyle(Style.get());
    }
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    (Focused ? Box : Other)->setFocus();
    // The first paints and those of the focus change must be over before counting starts.
    QTest::qWait(50);

    // Twice each way: the first change finds the style's look out, the second knows it.
    for (const bool ReadOnly : {true, false, true, false}) {
        TPaints Paints(Box);
        SetReadOnly(Box, ReadOnly);
        QCOMPARE(Box->isReadOnly(), ReadOnly);
        // Repaints asked for with update() arrive only in the event loop, so what is counted up to
        // here was drawn within the call, and what qWait adds is the real repaint.
        const int Drawn = Paints.Count; // finding the look out draws the box off screen
        QTest::qWait(50);
        QCOMPARE(Paints.Count > Drawn, Repainted);
        if (!Focused) { // a caret may be blinking
            QCOMPARE(OnScreen(Box), Whole(Box));
        }
    }
}

void TestLineEdit::textRepaintsItsAreaOnly_data() {
    QTest::addColumn<bool>("AppStyle");
    QTest::addColumn<bool>("Focused");
    QTest::newRow("Fusion") << false << false;
    QTest::newRow("the application's style") << true << false;
    QTest::newRow("focused: Qt's way") << true << true;
}

void TestLineEdit::textRepaintsItsAreaOnly() {
    QFETCH(bool, AppStyle);
    QFETCH(bool, Focused);
    QWidget Window;
    Window.resize(200, 80);
    TAppStyle App("fusion");
    auto* Box = new QLineEdit("25", &Window);
    auto* Other = new QLineEdit("5", &Window);
    Box->setGeometry(10, 10, 156, 31);
    Other->setGeometry(10, 45, 60, 24);
    if (AppStyle) {
        Box->setStyle(&App);
    }
    Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    (Focused ? Box : Other)->setFocus();
    QTest::qWait(50);

    // The repeated text must cause no paint, "7" must wipe out the longer text before it, and the
    // empty text must leave a clear box.
    for (const QString Text : {"Royal Flush", "Royal Flush", "7", "", "Wins 5 x 250"}) {
        // Worked out before SetText, while the box still holds the old text.
        const bool Changed = Box->text() != Text;
        TPaints Paints(Box);
        SetText(Box, Text);
        QCOMPARE(Box->text(), Text);
        QTest::qWait(50);
        if (Focused) {
            // A blinking caret may add paints, so only a lower bound is checked: a changed text
            // must have covered the whole box. The screen is not compared for the same reason.
            QVERIFY(!Changed || QRegion(Box->rect()).subtracted(Paints.Covered).isEmpty());
            continue;
        }
        // Equality works both ways: painting beyond the text area fails, and so does leaving part
        // of it out.
        QCOMPARE(Paints.Covered, Changed ? QRegion(TextArea(Box)) : QRegion());
        QCOMPARE(OnScreen(Box), Whole(Box));
    }
    // App was declared after Window and is destroyed first, so the box gives the style up before
    // that.
    Box->setStyle(nullptr);
}

QTEST_MAIN(TestLineEdit)
#include "test_lineedit.moc"
