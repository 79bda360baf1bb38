#pragma once

#include <QLabel>
#include <QPointer>

// An image control: shows its picture at the top-left, unscaled, and reports left clicks.
// To assistive technology it is a check box named by its place and what its picture shows,
// checked while its card is marked.
class TCardImage : public QLabel {
    Q_OBJECT

public:
    explicit TCardImage(QWidget* Parent = nullptr);

    // The picture together with what it shows, in words ("queen of suit 1").
    void ShowPicture(const QPixmap& Picture, const QString& What);
    // No picture at all: the slot reads "empty".
    void ShowNothing();
    // Where the slot lies ("Hand 2, card 3"), the start of its name.
    void SetPlace(const QString& Where);
    // The bar whose being shown marks the card.
    void SetBar(QWidget* NewBar);

    QString SpokenName() const;
    // What the slot shows, the end of its name ("queen of suit 1", "face down").
    const QString& Showing() const { return Shows; }
    bool Marked() const;
    // What a left click does; a key or a screen reader clicks through here too.
    void Click();

signals:
    void clicked();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;

private:
    void SetShows(const QString& Text);

    bool Pressed = false;
    QString Place;
    QString Shows = "empty";
    QPointer<QWidget> Bar;
};
