#pragma once

#include <QColor>
#include <QWidget>

// A rectangle shape: filled with its brush colour and outlined with its pen colour.
class TShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ BrushColor WRITE SetBrushColor)
    Q_PROPERTY(QColor penColor READ PenColor WRITE SetPenColor)

public:
    explicit TShape(QWidget* Parent = nullptr);

    QColor BrushColor() const { return Brush; }
    QColor PenColor() const { return Pen; }
    void SetBrushColor(const QColor& Color);
    void SetPenColor(const QColor& Color);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

private:
    QColor Brush = Qt::white;
    QColor Pen = Qt::black;
};
