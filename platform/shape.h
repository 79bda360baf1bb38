#pragma once

#include <QColor>
#include <QWidget>

// A rectangle shape: filled with its brush colour and outlined with its pen colour.
class TShape : public QWidget {
    Q_OBJECT

public:
    explicit TShape(QWidget* parent = nullptr);

    QColor BrushColor() const { return Brush; }
    QColor PenColor() const { return Pen; }
    void SetBrushColor(const QColor& Color);
    void SetPenColor(const QColor& Color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor Brush = Qt::white;
    QColor Pen = Qt::black;
};
