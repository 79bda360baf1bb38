/*
 * Follows the application's keyboard focus and lays a hollow frame over the focused target. Each
 * focus change runs through Follow(), which moves, raises and shows the ring or hides it.
 */
#include "widgets/focusring.h"

#include <QApplication>
#include <QPainter>

TFocusRing::TFocusRing(QWidget* Parent, std::initializer_list<QWidget*> Targets)
    : QWidget(Parent), Targets(Targets) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* Focus) { Follow(Focus); });
    // The signal reports later changes only, so the present focus is applied here.
    Follow(QApplication::focusWidget());
}

void TFocusRing::Follow(QWidget* Focus) {
    // A null Focus is no target, so isVisible() is not reached.
    if (!Targets.contains(Focus) || !Focus->isVisible()) {
        hide();
        return;
    }
    setGeometry(Focus->geometry().adjusted(-Width, -Width, Width, Width));
    raise();
    show();
}

void TFocusRing::paintEvent(QPaintEvent*) {
    QPainter Painter(this);
    const QColor Ring = QColor::fromRgba(Colour);
    const QRect All = rect();
    Painter.fillRect(All.left(), All.top(), All.width(), Width, Ring);
    // bottom() is the last row inside: at height 46 the band covers rows 43 to 45.
    Painter.fillRect(All.left(), All.bottom() - Width + 1, All.width(), Width, Ring);
    Painter.fillRect(All.left(), All.top(), Width, All.height(), Ring);
    Painter.fillRect(All.right() - Width + 1, All.top(), Width, All.height(), Ring);
}
