#pragma once

#include <QLabel>

// An image control: shows its picture at the top-left, unscaled, and reports left clicks.
class TCardImage : public QLabel {
    Q_OBJECT

public:
    explicit TCardImage(QWidget* Parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    bool Pressed = false;
};
