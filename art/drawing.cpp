/*
 * Paints the card faces, the card back and the program icon as vector shapes, into images that
 * start fully transparent. A card begins with NewCard and StartCard, which scale the painter so
 * that later coordinates are in card units at either pixel size; the middle comes next and, on a
 * face, the corner indexes last. Icons use a 64-unit square of their own. Suit signs are unit
 * paths built once and shared by cards and icons. Ranks are outlines taken from a font, so a
 * QGuiApplication must exist before one is drawn.
 */
#include "art/drawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

const QColor Red(196, 18, 32);
const QColor Black(22, 22, 26);
const QColor Outline(70, 70, 76);
const QColor Paper(255, 255, 255);
const QColor Gold(226, 178, 46);
const QColor Skin(246, 212, 172);
const QColor Blue(38, 74, 168);
const QColor Cream(252, 244, 214);
const QColor Green(34, 122, 66);
const QColor Hair(150, 100, 36);
const QColor Wood(130, 86, 40);

// Divided as a double: the card is 71 wide, so its middle is 35.5, and an integer division would
// put it half a unit to the left.
constexpr double MidX = CardWidth / 2.0;
constexpr double MidY = CardHeight / 2.0;

bool IsRed(int Suit) {
    return Suit == 1 || Suit == 2;
}
QColor SuitColor(int Suit) {
    return IsRed(Suit) ? Red : Black;
}

// The foot shared by the club and the spade: 0.12 wide where it starts under the sign, 0.48 wide
// at the bottom edge of the unit box.
QPainterPath Stem() {
    QPainterPath P;
    P.moveTo(-0.06, 0.1);
    P.quadTo(-0.05, 0.4, -0.24, 0.5);
    P.lineTo(0.24, 0.5);
    P.quadTo(0.05, 0.4, 0.06, 0.1);
    P.closeSubpath();
    return P;
}

// Suit signs in a unit box (-0.5..0.5 both ways, y down), filled with the winding rule.
QPainterPath MakeSuitPath(int Suit) {
    QPainterPath P;
    switch (Suit) {
    case 0: {
        // With this radius the circles touch the top, left and right edges of the box. The two
        // side circles, centred at x -0.255 and 0.255, stay 0.02 apart, and the triangle Core
        // bridges that gap above the stem.
        constexpr double R = 0.245;
        P.addEllipse(QPointF(0, -0.5 + R), R, R);
        P.addEllipse(QPointF(-0.5 + R, 0.08), R, R);
        P.addEllipse(QPointF(0.5 - R, 0.08), R, R);
        QPainterPath Core;
        Core.addPolygon(QPolygonF({{0, -0.2}, {-0.2, 0.1}, {0.2, 0.1}}));
        P = P.united(Core).united(Stem());
        break;
    }
    case 1:
        // The control points lie inside the straight edges, so the sides bow inwards: the middle
        // of a side is at 0.225, 0.225 instead of 0.25, 0.25.
        P.moveTo(0, -0.5);
        P.quadTo(0.2, -0.2, 0.5, 0);
        P.quadTo(0.2, 0.2, 0, 0.5);
        P.quadTo(-0.2, 0.2, -0.5, 0);
        P.quadTo(-0.2, -0.2, 0, -0.5);
        break;
    case 2:
        P.moveTo(0, 0.5);
        P.cubicTo(-0.14, 0.3, -0.5, 0.1, -0.5, -0.2);
        P.cubicTo(-0.5, -0.4, -0.37, -0.5, -0.25, -0.5);
        P.cubicTo(-0.12, -0.5, -0.03, -0.42, 0, -0.3);
        P.cubicTo(0.03, -0.42, 0.12, -0.5, 0.25, -0.5);
        P.cubicTo(0.37, -0.5, 0.5, -0.4, 0.5, -0.2);
        P.cubicTo(0.5, 0.1, 0.14, 0.3, 0, 0.5);
        break;
    default: {
        // The body ends at y 0.36 and its notch rises to 0.2. The stem starts higher, at 0.1, so
        // it overlaps the body and carries the sign down to 0.5.
        P.moveTo(0, -0.5);
        P.cubicTo(-0.14, -0.3, -0.5, -0.12, -0.5, 0.12);
        P.cubicTo(-0.5, 0.28, -0.38, 0.36, -0.26, 0.36);
        P.cubicTo(-0.14, 0.36, -0.05, 0.3, 0, 0.2);
        P.cubicTo(0.05, 0.3, 0.14, 0.36, 0.26, 0.36);
        P.cubicTo(0.38, 0.36, 0.5, 0.28, 0.5, 0.12);
        P.cubicTo(0.5, -0.12, 0.14, -0.3, 0, -0.5);
        P = P.united(Stem());
        break;
    }
    }
    return P;
}

// The paths are built at the first call and kept, since every pip asks for one. Suit indexes the
// array unchecked and must be 0 to 3.
const QPainterPath& SuitPath(int Suit) {
    static const std::array<QPainterPath, 4> Paths = {MakeSuitPath(0), MakeSuitPath(1),
                                                      MakeSuitPath(2), MakeSuitPath(3)};
    return Paths[size_t(Suit)];
}

// Diamonds are drawn narrower than their box, as on printed cards.
double SuitWidthFactor(int Suit) {
    return Suit == 1 ? 0.82 : 1.0;
}

// Draws a sign W by H units large around Center. The painter applies the last transform first: the
// unit path is turned about its own middle, then stretched, then moved into place. The save and
// restore also give the caller its pen and brush back, which DrawBack relies on between its
// medallion signs.
void DrawSuit(QPainter& P, int Suit, QPointF Center, double W, double H, bool Flipped,
              const QColor& Color) {
    P.save();
    P.translate(Center);
    P.scale(W * SuitWidthFactor(Suit), H);
    if (Flipped) {
        P.rotate(180);
    }
    P.setPen(Qt::NoPen);
    P.setBrush(Color);
    P.drawPath(SuitPath(Suit));
    P.restore();
}

// Unhinted outlines of the rank glyphs, scaled so the cap height is a whole number of pixels.
QPainterPath RankPath(int Value, double CapHeight) {
    // Indexed by Value - 2, so 2 gives "2" and 14 gives "A"; a Value outside 2 to 14 would read
    // past the table.
    static const char* const Names[] = {"2", "3",  "4", "5", "6", "7", "8",
                                        "9", "10", "J", "Q", "K", "A"};
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setBold(true);
    // A working size that does not reach the result: Scale brings the outlines to CapHeight.
    // Taking them large keeps font rounding small.
    Font.setPixelSize(200);
    Font.setHintingPreference(QFont::PreferNoHinting);
    const double Scale = CapHeight / QFontMetricsF(Font).capHeight();
    const QString Text = QString::fromLatin1(Names[Value - 2]);

    // Glyphs are set by their ink, one pixel apart, so "10" fits the narrow corner.
    QPainterPath Result;
    double X = 0;
    for (const QChar C : Text) {
        QPainterPath Glyph;
        Glyph.addText(0, 0, Font, QString(C));
        const QRectF Ink = Glyph.boundingRect();
        // Read from the last call up: the glyph's left ink edge goes to 0, the glyph shrinks to
        // its final size, then it moves to X. The result therefore starts at x 0 with its baseline
        // at y 0, which DrawIndexOnce and DrawIcon count on.
        QTransform T;
        T.translate(X, 0);
        T.scale(Scale, Scale);
        T.translate(-Ink.left(), 0);
        Result.addPath(T.map(Glyph));
        X += Ink.width() * Scale + 1.0;
    }
    return Result;
}

// The outline runs half a unit inside the picture, so its pen, one unit wide, covers exactly the
// outermost unit and is not cut off at the edge.
QPainterPath CardShape() {
    QPainterPath P;
    P.addRoundedRect(QRectF(0.5, 0.5, CardWidth - 1, CardHeight - 1), 4.5, 4.5);
    return P;
}

// Everything is drawn in the 71 x 96 card space; Scale only sets how many pixels that is.
QImage NewCard(int Scale) {
    QImage Image(CardWidth * Scale, CardHeight * Scale, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    return Image;
}

// Leaves the scale and the smoothing set on the painter for all that follows; the functions that
// draw on top work in card units and set their own pen and brush.
void StartCard(QPainter& P, int Scale) {
    P.setRenderHint(QPainter::Antialiasing);
    P.scale(Scale, Scale);
    P.setPen(QPen(Outline, 1.0));
    P.setBrush(Paper);
    P.drawPath(CardShape());
}

// Centre of the corner column; the index keeps clear of the pip columns.
constexpr double IndexX = 9.5;
constexpr double RankTop = 6;
constexpr double RankCap = 9;
// A rank this wide, centred on IndexX, spans about 4.5 to 14.5 before its left edge is rounded.
// The left pips begin at 17.25 and the court panel at 16.5, so both stay clear of it.
constexpr double RankMaxWidth = 10;

void DrawIndexOnce(QPainter& P, int Suit, int Value) {
    QPainterPath Rank = RankPath(Value, RankCap);
    const QRectF Ink = Rank.boundingRect();
    // Wide ranks are narrowed but keep their height: ink 12.5 wide gets a factor of 0.8, and ink
    // of 10 or less is left as it is.
    const double Squeeze = Ink.width() > RankMaxWidth ? RankMaxWidth / Ink.width() : 1.0;
    const double Width = Ink.width() * Squeeze;
    QTransform T;
    // The left ink edge is rounded to a whole unit so that it falls on a pixel boundary: a width
    // of 7 gives 9.5 - 3.5 = 6. The baseline is at 6 + 9 = 15.
    T.translate(qRound(IndexX - Width / 2), RankTop + RankCap);
    T.scale(Squeeze, 1);
    P.setPen(Qt::NoPen);
    P.setBrush(SuitColor(Suit));
    P.drawPath(T.map(Rank));
    DrawSuit(P, Suit, QPointF(IndexX, RankTop + RankCap + 6), 7, 7.5, false, SuitColor(Suit));
}

// The second index is the first one under a half turn about the card's centre: the translation and
// rotation send x, y to 71 - x, 96 - y, from the top left corner to the bottom right.
void DrawIndex(QPainter& P, int Suit, int Value) {
    DrawIndexOnce(P, Suit, Value);
    P.save();
    P.translate(CardWidth, CardHeight);
    P.rotate(180);
    DrawIndexOnce(P, Suit, Value);
    P.restore();
}

struct TPip {
    int Column; // -1, 0, 1
    double Row; // 0 top .. 1 bottom
};

// Rows mirror about the middle except in the seven, whose single centre pip sits in the upper
// half. The default is the ten; DrawFace sends higher values elsewhere.
std::vector<TPip> PipLayout(int Value) {
    switch (Value) {
    case 2:
        return {{0, 0}, {0, 1}};
    case 3:
        return {{0, 0}, {0, 0.5}, {0, 1}};
    case 4:
        return {{-1, 0}, {1, 0}, {-1, 1}, {1, 1}};
    case 5:
        return {{-1, 0}, {1, 0}, {0, 0.5}, {-1, 1}, {1, 1}};
    case 6:
        return {{-1, 0}, {1, 0}, {-1, 0.5}, {1, 0.5}, {-1, 1}, {1, 1}};
    case 7:
        return {{-1, 0}, {1, 0}, {0, 0.25}, {-1, 0.5}, {1, 0.5}, {-1, 1}, {1, 1}};
    case 8:
        return {{-1, 0}, {1, 0}, {0, 0.25}, {-1, 0.5}, {1, 0.5}, {0, 0.75}, {-1, 1}, {1, 1}};
    case 9:
        return {{-1, 0},       {1, 0},       {-1, 1.0 / 3}, {1, 1.0 / 3}, {0, 0.5},
                {-1, 2.0 / 3}, {1, 2.0 / 3}, {-1, 1},       {1, 1}};
    default:
        return {{-1, 0},       {1, 0},       {0, 1.0 / 6}, {-1, 1.0 / 3}, {1, 1.0 / 3},
                {-1, 2.0 / 3}, {1, 2.0 / 3}, {0, 5.0 / 6}, {-1, 1},       {1, 1}};
    }
}

constexpr double PipColumnStep = 12.5;
// These are centres of the first and last rows, 17 and 79, so a pip reaches 6.25 units beyond
// them.
constexpr double PipTop = 17;
constexpr double PipBottom = CardHeight - PipTop;
constexpr double PipW = 11.5;
constexpr double PipH = 12.5;

// Rows are snapped to whole pixels and mirrored, so both halves of a card rasterise alike.
double PipY(double Row) {
    // Rounding each row by itself could break the mirror: 0.25 gives 32.5, rounded to 33, and 0.75
    // would give 63.5, rounded to 64, where its mirror is 96 - 33 = 63. The lower row is therefore
    // taken from the upper one. The call nests once, as 1 - Row is below 0.5.
    if (Row > 0.5) {
        return CardHeight - PipY(1 - Row);
    }
    return qRound(PipTop + Row * (PipBottom - PipTop));
}

void DrawPips(QPainter& P, int Suit, int Value) {
    for (const TPip& Pip : PipLayout(Value)) {
        const QPointF C(MidX + Pip.Column * PipColumnStep, PipY(Pip.Row));
        // Pips below the middle are drawn upside down; those at exactly 0.5 stay upright.
        DrawSuit(P, Suit, C, PipW, PipH, Pip.Row > 0.5, SuitColor(Suit));
    }
}

void DrawAce(QPainter& P, int Suit) {
    const QPointF C(MidX, MidY);
    if (Suit == 3) {
        // The spade ace carries the pack's ornament: a ringed sign.
        P.setPen(QPen(Black, 1.0));
        P.setBrush(Qt::NoBrush);
        P.drawEllipse(C, 22.5, 22.5);
        P.setPen(QPen(Black, 0.6));
        P.drawEllipse(C, 20.5, 20.5);
        // Reaches 16 units above and below the centre, which keeps it within the inner ring of
        // radius 20.5.
        DrawSuit(P, Suit, C, 29, 32, false, Black);
        return;
    }
    DrawSuit(P, Suit, C, 30, 33, false, SuitColor(Suit));
}

// The court panel sits between the two index columns.
const QRectF Panel(16.5, 7.5, 38, 81);

// One half of the double-ended figure, drawn in the top half of the panel.
void DrawFigureHalf(QPainter& P, int Suit, int Value) {
    // Shapes are painted from back to front, so their order matters: robe, collar, hair, face,
    // headgear and emblem, hand. Coordinates are those of the whole card, and DrawCourt clips the
    // figure at the middle and turns it for the lower half.
    const QPen Line(QColor(40, 30, 20), 0.8);
    const QColor Tunic = Value == 13 ? Gold : Value == 12 ? Green : Blue;

    QPainterPath Robe;
    // The hem is at y 49, one unit below the middle of the card, so the clip cuts its outline away
    // and no line shows where the halves meet.
    Robe.moveTo(19.5, 49);
    Robe.cubicTo(19.5, 40, 24, 34, 30, 33);
    Robe.lineTo(41, 33);
    Robe.cubicTo(47, 34, 51.5, 40, 51.5, 49);
    Robe.closeSubpath();
    P.setPen(Line);
    P.setBrush(SuitColor(Suit));
    P.drawPath(Robe);

    P.save();
    // Intersecting keeps the clip set by DrawCourt in force. Replacing it would let the tunic and
    // sash, which reach down to about 50, spill into the other half.
    P.setClipPath(Robe, Qt::IntersectClip);
    P.setBrush(Tunic);
    P.drawPolygon(QPolygonF({{31, 32}, {40, 32}, {38.5, 50}, {32.5, 50}}));
    // The sashes of both halves meet as one belt across the middle.
    P.setBrush(Gold);
    // The clip ends this at y 48, so each half shows 2.5 units of it and the belt is 5 high.
    P.drawRect(QRectF(18, 45.5, 36, 4));
    P.restore();

    QPainterPath Collar;
    Collar.moveTo(28.5, 32.5);
    Collar.lineTo(42.5, 32.5);
    Collar.lineTo(35.5, 37);
    Collar.closeSubpath();
    P.setBrush(Paper);
    P.drawPath(Collar);

    // Hair goes under the face, which covers all but its rim; the king gets none.
    if (Value == 12) {
        P.setBrush(Hair);
        P.drawRoundedRect(QRectF(28.5, 17.5, 14, 15), 5, 5);
    } else if (Value == 11) {
        P.setBrush(Hair);
        P.drawEllipse(QPointF(35.5, 23.5), 5.8, 5.8);
    }
    P.setBrush(Skin);
    P.drawEllipse(QPointF(35.5, 24.5), 4.8, 5.3);
    P.setPen(Qt::NoPen);
    P.setBrush(Line.color());
    P.drawEllipse(QPointF(33.6, 24), 0.7, 0.7);
    P.drawEllipse(QPointF(37.4, 24), 0.7, 0.7);
    // The eyes were filled without a pen; the headgear and emblem below need the outline again.
    P.setPen(Line);

    // Each figure holds its emblem upright in the right hand.
    const QColor Steel(206, 210, 220);
    switch (Value) {
    case 13: {
        QPainterPath Beard;
        Beard.moveTo(31, 26.5);
        Beard.quadTo(35.5, 28.5, 40, 26.5);
        Beard.quadTo(39, 32, 35.5, 33.5);
        Beard.quadTo(32, 32, 31, 26.5);
        P.setBrush(QColor(236, 236, 240));
        P.drawPath(Beard);
        QPainterPath Crown;
        Crown.moveTo(29.5, 20);
        Crown.lineTo(29, 12);
        Crown.lineTo(32.5, 15.5);
        Crown.lineTo(35.5, 10.5);
        Crown.lineTo(38.5, 15.5);
        Crown.lineTo(42, 12);
        Crown.lineTo(41.5, 20);
        Crown.closeSubpath();
        P.setBrush(Gold);
        P.drawPath(Crown);
        P.setBrush(Blue);
        P.drawEllipse(QPointF(35.5, 17.5), 1.2, 1.2);
        P.setBrush(Steel);
        // The blade is a strip 3 units wide with its point at y 10; the guard below it ends just
        // above the hand.
        P.drawPolygon(QPolygonF({{45.5, 10}, {47, 12}, {47, 33}, {44, 33}, {44, 12}}));
        P.setBrush(Gold);
        P.drawRect(QRectF(42, 33, 7, 1.6));
        break;
    }
    case 12: {
        QPainterPath Tiara;
        Tiara.moveTo(30.5, 20);
        Tiara.lineTo(30.5, 15.5);
        Tiara.quadTo(33, 17, 35.5, 13);
        Tiara.quadTo(38, 17, 40.5, 15.5);
        Tiara.lineTo(40.5, 20);
        Tiara.closeSubpath();
        P.setBrush(Gold);
        P.drawPath(Tiara);
        P.setBrush(Paper);
        P.drawEllipse(QPointF(35.5, 13), 1.1, 1.1);
        P.drawLine(QPointF(45.5, 35), QPointF(45.5, 19));
        P.setBrush(Paper);
        for (int Petal = 0; Petal < 5; ++Petal) {
            // Petals stand 72 degrees apart on a circle of radius 2 around 45.5, 17. The angle
            // runs clockwise from straight up, so petal 0 is at 45.5, 15.
            const double A = Petal * 2 * std::numbers::pi / 5;
            P.drawEllipse(QPointF(45.5 + 2 * std::sin(A), 17 - 2 * std::cos(A)), 1.4, 1.4);
        }
        P.setBrush(Gold);
        P.drawEllipse(QPointF(45.5, 17), 1.1, 1.1);
        break;
    }
    default: {
        QPainterPath Cap;
        Cap.moveTo(28, 20.5);
        Cap.cubicTo(28, 14, 43, 14, 43, 20.5);
        Cap.closeSubpath();
        P.setBrush(Blue);
        P.drawPath(Cap);
        P.setBrush(Gold);
        P.drawRect(QRectF(27.5, 19.5, 16, 2));
        QPainterPath Feather;
        Feather.moveTo(33, 16);
        Feather.cubicTo(31, 12, 30, 10, 27, 8.5);
        Feather.cubicTo(29, 12, 30, 14, 33, 16);
        P.setBrush(Paper);
        P.drawPath(Feather);
        P.setBrush(Wood);
        P.drawRect(QRectF(45, 15, 1.6, 21));
        QPainterPath Blade;
        Blade.moveTo(46.6, 15.5);
        Blade.quadTo(51.5, 15, 51.5, 11);
        Blade.quadTo(49, 13, 46.6, 11.5);
        Blade.closeSubpath();
        // Starts a second closed shape in the same path, so the side blade and the point on top of
        // the shaft are filled and outlined together.
        Blade.moveTo(45.8, 9.5);
        Blade.lineTo(46.6, 15);
        Blade.lineTo(45, 15);
        Blade.closeSubpath();
        P.setBrush(Steel);
        P.drawPath(Blade);
        break;
    }
    }
    P.setBrush(Skin);
    // Drawn after the emblem so that the hand covers the lower end of its shaft or stem.
    P.drawEllipse(QPointF(45.8, 36.5), 2, 2);

    DrawSuit(P, Suit, QPointF(22.5, 14), 6.5, 7, false, SuitColor(Suit));
}

void DrawCourt(QPainter& P, int Suit, int Value) {
    P.setPen(QPen(SuitColor(Suit), 1.0));
    P.setBrush(Cream);
    P.drawRect(Panel);
    // Half a unit inside the panel, past the inner half of its border, so the figure does not
    // paint over the frame. It covers x 17 to 54 and y 8 to 48.
    const QRectF TopHalf(Panel.left() + 0.5, Panel.top() + 0.5, Panel.width() - 1,
                         MidY - Panel.top() - 0.5);
    for (int Half = 0; Half < 2; ++Half) {
        P.save();
        if (Half == 1) {
            // The turn comes before the clip is set, so the clip turns as well and the second half
            // is confined to y 48 to 88.
            P.translate(CardWidth, CardHeight);
            P.rotate(180);
        }
        P.setClipRect(TopHalf);
        DrawFigureHalf(P, Suit, Value);
        P.restore();
    }
}

} // namespace

QImage DrawFace(const TCard& Card, int Scale) {
    QImage Image = NewCard(Scale);
    QPainter P(&Image);
    StartCard(P, Scale);
    // The ace has to be tested first, since 14 is also above 10 and would be drawn as a court
    // card.
    if (Card.Value == 14) {
        DrawAce(P, Card.Suit);
    } else if (Card.Value > 10) {
        DrawCourt(P, Card.Suit, Card.Value);
    } else {
        DrawPips(P, Card.Suit, Card.Value);
    }
    // Comes last, so the indexes lie on top of whatever the middle of the card has drawn.
    DrawIndex(P, Card.Suit, Card.Value);
    return Image;
}

QImage DrawBack(int Scale) {
    QImage Image = NewCard(Scale);
    QPainter P(&Image);
    StartCard(P, Scale);
    const QRectF Field(5, 5, CardWidth - 10, CardHeight - 10);
    QPainterPath FieldShape;
    FieldShape.addRoundedRect(Field, 2.5, 2.5);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(28, 58, 140));
    P.drawPath(FieldShape);

    // A lattice of threads one card pixel wide across each row, drawn without smoothing so
    // they stay sharp: one pixel a row on the small picture, two on its twin.
    P.save();
    P.setClipPath(FieldShape);
    P.setRenderHint(QPainter::Antialiasing, false);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(118, 156, 228));
    constexpr double H = CardHeight;
    constexpr int Step = 8;
    // Start is the x of a thread at one edge of the card; over the height it shifts by 96, so
    // threads run at 45 degrees, one set leaning each way. Beginning 96 units left of the card
    // lets the pattern fill the corners too; the clip removes the excess.
    for (int Start = -CardHeight; Start < CardWidth + CardHeight; Start += Step) {
        P.drawPolygon(QPolygonF(
            {{Start - 0.5, 0}, {Start + 0.5, 0}, {Start + 0.5 + H, H}, {Start - 0.5 + H, H}}));
        P.drawPolygon(QPolygonF(
            {{Start - 0.5 + H, 0}, {Start + 0.5 + H, 0}, {Start + 0.5, H}, {Start - 0.5, H}}));
    }
    // Ends the clip and brings smoothing back for the frame and the medallion.
    P.restore();

    P.setPen(QPen(Paper, 1.0));
    P.setBrush(Qt::NoBrush);
    // The line's centre falls on half units, 7.5 from the left edge, so the one-unit pen fills
    // whole pixels.
    P.drawRoundedRect(Field.adjusted(2.5, 2.5, -2.5, -2.5), 1.5, 1.5);

    // Centre medallion with the four suit signs.
    P.setBrush(QColor(20, 42, 108));
    P.drawEllipse(QPointF(MidX, MidY), 13, 17);
    // Indexed by suit: clubs above the centre, diamonds to the right, hearts below, spades to the
    // left.
    const QPointF Spots[] = {{0, -8}, {7, 0}, {0, 8}, {-7, 0}};
    for (int Suit = 0; Suit < 4; ++Suit) {
        DrawSuit(P, Suit, QPointF(MidX, MidY) + Spots[Suit], 6, 6.5, false, Paper);
    }
    return Image;
}

QImage DrawIcon(int Size) {
    QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::transparent);
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    // From here one unit is Size / 64 pixels, so the same coordinates serve each size.
    P.scale(Size / 64.0, Size / 64.0);
    const bool Small = Size < 32;

    P.setPen(Qt::NoPen);
    P.setBrush(QColor(20, 110, 56));
    P.drawEllipse(QPointF(32, 32), 31.5, 31.5);
    P.setBrush(QColor(30, 140, 72));
    P.drawEllipse(QPointF(32, 32), 27.5, 27.5);

    if (Small) {
        // At the smallest size one upright card with a big heart reads best.
        P.setBrush(Paper);
        P.drawRoundedRect(QRectF(16, 8, 32, 48), 4, 4);
        P.setBrush(Red);
        // The unit heart is scaled to 24 by 26 first and then moved to the centre of the icon.
        P.drawPath(QTransform::fromTranslate(32, 32).scale(24, 26).map(SuitPath(2)));
        return Image;
    }

    // Centred on the origin, so each rotation below turns a card about its own middle after the
    // translation has placed it.
    const QRectF Card(-13, -18, 26, 36);
    const double Radius = 3;
    // One pixel wide whatever the size: at 128 the pen is 0.5 units and each unit is 2 pixels.
    const QPen Edge(Outline, 64.0 / Size);
    P.save();
    P.translate(27, 33);
    P.rotate(-16);
    P.setPen(Edge);
    P.setBrush(Paper);
    P.drawRoundedRect(Card, Radius, Radius);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(28, 58, 140));
    P.drawRoundedRect(Card.adjusted(2.5, 2.5, -2.5, -2.5), 1.5, 1.5);
    P.restore();

    P.save();
    P.translate(36, 32);
    P.rotate(10);
    P.setPen(Edge);
    P.setBrush(Paper);
    P.drawRoundedRect(Card, Radius, Radius);
    P.setPen(Qt::NoPen);
    P.setBrush(Red);
    P.drawPath(QTransform::fromTranslate(0, 2).scale(17, 19).map(SuitPath(2)));
    // The letter is 7 x 0.8 = 5.6 units high, which is 4.2 pixels at size 48 but would be just 2.8
    // at 32.
    if (Size >= 48) {
        P.drawPath(QTransform::fromTranslate(-10.5, -8.5).scale(0.8, 0.8).map(RankPath(14, 7)));
    }
    P.restore();
    return Image;
}
