#pragma once

#include <QWidget>

#include <initializer_list>

// A ring drawn around whichever of its targets has the keyboard focus, outside the target's
// own edge, so the focus shows plainly against any colour the target and its surroundings
// have. It takes no clicks and is hidden while none of its targets has the focus.
class TFocusRing : public QWidget {
    Q_OBJECT

public:
    static constexpr int Width = 3;
    static constexpr QRgb Colour = 0xFF000000;

    // The targets must be children of Parent.
    TFocusRing(QWidget* Parent, std::initializer_list<QWidget*> Targets);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    void Follow(QWidget* Focus);

    QList<QWidget*> Targets;
};
