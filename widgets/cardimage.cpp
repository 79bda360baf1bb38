/*
 * Shows a card picture in a label, turns a left press and release into clicked(), and presents the
 * label to assistive technology as a check box. The accessible adapter keeps no state of its own:
 * it asks the widget for name and mark on each query, and its toggle action goes through the same
 * Click() as the mouse. The mark is not stored either but read from the bar's visibility, so a
 * slot without a bar counts as unmarked.
 */
#include "widgets/cardimage.h"

#include "desktop/reader.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>

namespace {

class TAccessibleCardImage : public QAccessibleWidget {
public:
    explicit TAccessibleCardImage(TCardImage* Image)
        : QAccessibleWidget(Image, QAccessible::CheckBox) {}

    QString text(QAccessible::Text Kind) const override {
        return Kind == QAccessible::Name ? Image()->SpokenName() : QAccessibleWidget::text(Kind);
    }

    QAccessible::State state() const override {
        QAccessible::State State = QAccessibleWidget::state();
        State.checkable = true;
        State.checked = Image()->Marked();
        return State;
    }

    // A click is the only thing to do with a card; it takes no focus.
    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& Action) override {
        if (Action == toggleAction()) {
            Image()->Click();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The cast holds because the constructor takes nothing but a TCardImage.
    TCardImage* Image() const { return static_cast<TCardImage*>(widget()); }
};

QAccessibleInterface* CardImageInterface(const QString& ClassName, QObject* Object) {
    auto* Image = qobject_cast<TCardImage*>(Object);
    // Qt asks again with each base class's name, so a subclass still gets this interface on a
    // later call.
    if (Image == nullptr || ClassName != TCardImage::staticMetaObject.className()) {
        return nullptr;
    }
    return new TAccessibleCardImage(Image);
}

} // namespace

TCardImage::TCardImage(QWidget* Parent) : QLabel(Parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setScaledContents(false);
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(CardImageInterface);
}

void TCardImage::ShowPicture(const QPixmap& Picture, const QString& What) {
    setPixmap(Picture);
    SetShows(What);
}

void TCardImage::ShowNothing() {
    clear();
    SetShows("empty");
}

void TCardImage::SetPlace(const QString& Where) {
    Place = Where;
    QAccessibleEvent Event(this, QAccessible::NameChanged);
    SendToReader(Event);
}

void TCardImage::SetBar(QWidget* NewBar) {
    if (Bar != nullptr) {
        Bar->removeEventFilter(this);
    }
    Bar = NewBar;
    Bar->installEventFilter(this);
}

QString TCardImage::SpokenName() const {
    return Place + ": " + Shows;
}

// isHidden() looks at the bar's own flag, so a marked card stays marked while a parent is hidden.
bool TCardImage::Marked() const {
    return Bar != nullptr && !Bar->isHidden();
}

void TCardImage::Click() {
    emit clicked();
}

void TCardImage::SetShows(const QString& Text) {
    // An unchanged text raises no event: ShowNothing() on a new slot finds "empty" already there
    // and stays silent.
    if (Text == Shows) {
        return;
    }
    Shows = Text;
    QAccessibleEvent Event(this, QAccessible::NameChanged);
    SendToReader(Event);
}

// The bar is shown and hidden by whoever marks or clears the card; each change is the
// card's checked state changing.
bool TCardImage::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == Bar &&
        (Event->type() == QEvent::ShowToParent || Event->type() == QEvent::HideToParent)) {
        QAccessible::State Changed;
        // The flag names which state changed, not its new value; that comes from state().
        Changed.checked = true;
        QAccessibleStateChangeEvent Change(this, Changed);
        SendToReader(Change);
    }
    return QLabel::eventFilter(Watched, Event);
}

void TCardImage::mousePressEvent(QMouseEvent* Event) {
    Pressed = Event->button() == Qt::LeftButton;
    Event->accept();
}

void TCardImage::mouseReleaseEvent(QMouseEvent* Event) {
    // A left press that is released outside the label, or followed by a press of another button,
    // gives no click.
    const bool IsClick = Pressed && Event->button() == Qt::LeftButton &&
                         rect().contains(Event->position().toPoint());
    Pressed = false;
    Event->accept();
    if (IsClick) {
        Click();
    }
}
